/*
 * Turns list state into enabled flags for the card and calendar commands, and supplies the small
 * helpers the main window uses for the patient search, reselection after a removal, category-name
 * checks and the calendar day label. Each function reads only its arguments, apart from the
 * NoCategory name and the Cp1251 check, so every rule can be exercised alone.
 */
#include "cardcommands.h"

#include "cardfile/model/categories.h"
#include "cardfile/model/receptionitem.h"

#include "common/model/cp1251.h"

// New keeps its default of true; Edit, Delete and Print follow the selection, while Find needs
// only a non-empty list.
TCardCommandState CardCommandState(bool cardSelected, int rowCount)
{
    TCardCommandState s;
    s.Edit = s.Delete = s.Print = cardSelected;
    s.Find = rowCount > 0;
    return s;
}

// With no selection only AddPlanning (default true) and Print can be on. A planned entry can be
// deleted or given a date; a reception already held offers GetReception instead. Print depends on
// rowCount alone.
TCalendarCommandState CalendarCommandState(const TReceptionItem *selected, int rowCount)
{
    TCalendarCommandState s;
    if (selected) {
        s.GotoList = true;
        s.DelPlanning = s.SetDate = selected->Planned;
        s.GetReception = !selected->Planned;
    }
    s.Print = rowCount > 0;
    return s;
}

int FindCardByFirstWord(const QStringList &names, int from, const QString &text)
{
    const QString needle = text.toLower();
    // An empty search text matches nothing rather than every row.
    if (needle.isEmpty())
        return -1;
    // A negative from starts at row 0, and a from past the end gives -1. Example: for the name
    // "Иванов Петр", the text "ван" matches, but "петр" does not, since only the word before the
    // first blank is searched.
    for (int i = qMax(0, from); i < names.size(); ++i) {
        const QString name = names[i].toLower();
        const qsizetype blank = name.indexOf(u' ');
        const QStringView word = blank < 0 ? QStringView(name) : QStringView(name).left(blank);
        if (word.contains(needle))
            return i;
    }
    return -1;
}

int RowAfterRemoval(int removedRow, int rowCountAfter)
{
    if (rowCountAfter <= 0)
        return -1;
    // Example: removing row 4 of 5 leaves rows 0 to 3, so row 3 is chosen; removing row 1 of 5
    // chooses row 1, the card that moved up into its place.
    return qMin(qMax(removedRow, 0), rowCountAfter - 1);
}

QString TrimCategoryName(const QString &name)
{
    return name.trimmed();
}

bool CategoryExists(const QStringList &categories, const QString &name)
{
    return categories.contains(name, Qt::CaseInsensitive);
}

QStringList MoveTargets(const QStringList &categories, const QString &current)
{
    QStringList out;
    // The comparison with current is exact, so a name differing only in case stays in the list.
    for (const QString &c : categories)
        if (c != current)
            out.append(c);
    return out;
}

QStringList DeletableCategories(const QStringList &categories)
{
    QStringList out;
    for (const QString &c : categories)
        if (c != NoCategory())
            out.append(c);
    return out;
}

QString DayLabelText(int day, const QString &genitiveMonth, int year)
{
    return QString::number(day) + u' ' + genitiveMonth + u' ' + QString::number(year) + QStringLiteral(" г.");
}

QStringList UnstorableCharacters(const QString &name)
{
    QStringList out;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (Cp1251::representable(name[i]))
            continue;
        // A character beyond the first plane is a pair of halves: named whole.
        const qsizetype n = name[i].isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate() ? 2 : 1;
        const QString c = name.mid(i, n);
        if (!out.contains(c))
            out.append(c);
        // Skips the low half already taken, so it is not tested again on its own.
        i += n - 1;
    }
    return out;
}

QString UnstorableCategoryText(const QStringList &characters)
{
    QStringList quoted;
    for (const QString &c : characters)
        quoted.append(u'"' + c + u'"');
    return QStringLiteral("Название категории содержит знаки, которые не могут быть сохранены: ") +
           quoted.join(QStringLiteral(", ")) + QStringLiteral(".\rВведите другое название.");
}
