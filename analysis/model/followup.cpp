/*
 * Supports the follow-up control. It compares symptom states across questioning grids, keeps the
 * diary in one stored string, handles the potency mode codes and the rubric groups expected after
 * them, and builds the rows of the control tables. Grids are read into per-section line lists by
 * counting head rows and written back through fillGrid in state mode, where a state follows the
 * symptom text as "/name/". Diary entries and the fourth control's choice are stored as
 * separator-joined strings, which the decode and encode functions mirror.
 */
#include "followup.h"

#include "fixedsections.h"
#include "quesgrid.h"

#include <algorithm>

namespace FollowUp {

namespace {

// Indexed by state number; index 0 is the undefined state, which StateText and StateColour leave
// blank.
const char16_t *const kStates[StateCount] = {u"Не определено", u"Появился", u"Исчез",   u"Усилился",
                                             u"Уменьшился",    u"Изменился", u"Остался"};

// The lines of section k of a grid: text and state of every symptom row
// with text.
struct Line
{
    QString Text;
    int State = 0;
};

QList<QList<Line>> sectionLines(const TQuesGrid &grid)
{
    QList<QList<Line>> out(FixedSections::Count);
    // Sections are found by counting head rows, not by their titles, so the heads must come in
    // fixed-section order. Rows before the first head and past the last section are dropped.
    int section = -1;
    for (int r = 0; r < grid.RowCount(); ++r) {
        if (grid.IsHead(r)) {
            ++section;
            continue;
        }
        const QString text = grid.Cell(TQuesGrid::ColText, r);
        if (section >= 0 && section < FixedSections::Count && !text.isEmpty())
            out[section] << Line{text, StateOf(grid.Cell(TQuesGrid::ColCode, r))};
    }
    return out;
}

// Builds a tag-0 grid's rows from lines per section (state mode).
void fillGrid(TQuesGrid &grid, const QList<QList<Line>> &sections)
{
    TDinArray texts;
    for (const QList<Line> &lines : sections) {
        QStringList l;
        for (const Line &line : lines)
            l << (line.State ? line.Text + u'/' + StateText(line.State) + u'/' : line.Text);
        texts << l.join(QStringLiteral("\r\n"));
    }
    // The fixed template is set before SectionsToGrid, which receives one text per section, in
    // order.
    grid.SetTemplate(TQuesGrid::FixedTemplate());
    grid.SectionsToGrid(texts, true);
}

const char16_t *const kModeCodes[2][6] = {{u"Lп", u"Lf", u"Sп", u"Sf", u"Tп", u"Tf"},
                                          {u"Lf", u"Lп", u"Sf", u"Sп", u"Tf", u"Tп"}};
const char16_t *const kGroups[] = {u"руб 1", u"руб 2А", u"руб 2Б", u"руб 2В",
                                   u"руб 2Г", u"руб 2Д", u"Ш руб",  u"1У руб"};

} // namespace

QString StateName(int state)
{
    return state >= 0 && state < StateCount ? QString::fromUtf16(kStates[state]) : QString();
}

QString StateText(int state)
{
    return state > 0 && state < StateCount ? StateName(state) : QString();
}

int StateOf(const QString &text)
{
    // Starts at 1, so text matching no name, and the undefined name itself, both give Undefined.
    for (int s = 1; s < StateCount; ++s)
        if (text == QString::fromUtf16(kStates[s]))
            return s;
    return Undefined;
}

QColor StateColour(int state)
{
    static const QColor colours[StateCount] = {QColor(),
                                               QColor(255, 127, 127),
                                               QColor(127, 255, 127),
                                               QColor(255, 255, 127),
                                               QColor(255, 127, 255),
                                               QColor(127, 127, 255),
                                               QColor(127, 127, 127)};
    return state > 0 && state < StateCount ? colours[state] : QColor();
}

void ComparePrimaryReaction(const TQuesGrid &day1, const TQuesGrid &day2, TQuesGrid &out)
{
    const QList<QList<Line>> a = sectionLines(day1);
    const QList<QList<Line>> b = sectionLines(day2);
    QList<QList<Line>> result(FixedSections::Count);
    for (int k = 0; k < FixedSections::Count; ++k) {
        QList<Line> listA = a[k];
        QList<Line> listB = b[k];
        // The states read from the grids are overwritten: at first every day-1 line counts as
        // vanished and every day-2 line as appeared.
        for (Line &l : listA)
            l.State = Vanished;
        for (Line &l : listB)
            l.State = Appeared;
        for (Line &l : listA) {
            for (Line &m : listB) {
                // Undefined marks a matched pair. Each day-2 line pairs with at most one day-1
                // line, ignoring case: day 1 "x", "x" against day 2 "X" gives one remained line
                // and one vanished line.
                if (m.State == Appeared && l.Text.compare(m.Text, Qt::CaseInsensitive) == 0) {
                    l.State = Undefined;
                    m.State = Undefined;
                    break;
                }
            }
        }
        for (const Line &l : listA)
            result[k] << Line{l.Text, l.State == Undefined ? Remained : Vanished};
        for (const Line &m : listB)
            if (m.State == Appeared)
                result[k] << m;
    }
    fillGrid(out, result);
}

void KeepVanished(TQuesGrid &grid)
{
    QList<QList<Line>> sections = sectionLines(grid);
    for (QList<Line> &lines : sections)
        lines.removeIf([](const Line &l) { return l.State != Vanished; });
    fillGrid(grid, sections);
}

QList<TDiaryEntry> DecodeDailyInfo(const QString &stored)
{
    QList<TDiaryEntry> out;
    if (stored.isEmpty())
        return out;
    const QStringList items = stored.split(u';');
    for (const QString &item : items) {
        // The cap counts stored entries; empty items between separators do not use it up.
        if (out.size() >= MaxDiaryEntries)
            break;
        if (item.isEmpty())
            continue;
        TDiaryEntry e;
        e.Date = item.section(u'*', 0, 0);
        e.Note = UnescapeLineBreaks(item.section(u'*', 1, 1));
        // The complaints take the rest of the item, so they may contain '*' themselves.
        e.Complaints = item.section(u'*', 2);
        out << e;
    }
    return out;
}

QString EncodeDailyInfo(const QList<TDiaryEntry> &entries)
{
    QStringList items;
    for (const TDiaryEntry &e : entries) {
        // The separators of the field cannot stand in a date or a note.
        QString date = e.Date;
        QString note = EscapeLineBreaks(e.Note);
        // Date and note must stay single fields, so ';' becomes ',' and '*' becomes a space. The
        // complaints keep '*' because decoding gives them the remainder.
        for (QString *s : {&date, &note}) {
            s->replace(u';', u',');
            s->replace(u'*', u' ');
        }
        QString complaints = e.Complaints;
        complaints.replace(u';', u',');
        // Also collapses "|//" to "|".
        complaints.replace(QStringLiteral("|//"), QStringLiteral("|"));
        items << date + u'*' + note + u'*' + complaints;
    }
    return items.join(u';');
}

QDate DiaryDate(const QString &text)
{
    // Only the dd.MM.yyyy form, after trimming, gives a valid date.
    return QDate::fromString(text.trimmed(), QStringLiteral("dd.MM.yyyy"));
}

int DaysSince(const QDate &date, const QDate &reception)
{
    // An invalid date gives 0, the same value as the reception day itself.
    if (!date.isValid() || !reception.isValid())
        return 0;
    // Absolute, so a date 3 days before or 3 days after the reception both give 3.
    return int(qAbs(reception.daysTo(date)));
}

QStringList RubricGroups()
{
    QStringList out;
    for (const char16_t *g : kGroups)
        out << QString::fromUtf16(g);
    return out;
}

QString SectionGroup(const QString &title)
{
    const int k = FixedSectionIndex(title);
    return k >= 0 ? FixedSections::Group(k) : QString();
}

QStringList ModeCodes(int mode)
{
    QStringList out;
    // Only modes 0 and 1 have codes, and mode 1 swaps each pair of mode 0.
    if (mode == 0 || mode == 1)
        for (const char16_t *c : kModeCodes[mode])
            out << QString::fromUtf16(c);
    return out;
}

QString ModeName(int mode)
{
    // Any mode other than 0 gets the second name and label.
    return mode == 0 ? QStringLiteral("режим 1") : QStringLiteral("режим 2");
}

QString ModeLabel(int mode)
{
    return mode == 0 ? QStringLiteral("(все потенции, кроме с/в)") : QStringLiteral("(10 000) (сверхвысокие)");
}

int CodePosition(int mode, const QString &code)
{
    // Counts from 1; an unknown code has indexOf -1 and so gives 0.
    return int(ModeCodes(mode).indexOf(code)) + 1;
}

QString NextCode(int mode, const QString &code)
{
    const QStringList codes = ModeCodes(mode);
    // An empty code starts the sequence; after the sixth code or an unknown one the result is
    // empty. In mode 0, "Lf" (position 2) is followed by "Sп".
    if (code.isEmpty())
        return codes.value(0);
    const int p = CodePosition(mode, code);
    return p > 0 && p < codes.size() ? codes[p] : QString();
}

QString ExpectedGroup(int position)
{
    // Positions 1 to 6 take the first six groups, so the last two groups are never expected.
    return position >= 1 && position <= 6 ? QString::fromUtf16(kGroups[position - 1]) : QString();
}

QStringList ExpectedLines(int mode, const QString &code)
{
    QStringList out;
    const int a = CodePosition(mode, code);
    if (a <= 0)
        return out;
    const QStringList codes = ModeCodes(mode);
    // Lists the positions after the given code: in mode 0, "Sf" (position 4) gives "Tп - руб 2Г"
    // and "Tf - руб 2Д".
    for (int i = a + 1; i <= 6; ++i)
        out << codes[i - 1] + QStringLiteral(" - ") + ExpectedGroup(i);
    return out;
}

QList<TControlRow> ControlRows(const TQuesGrid &grid, const QStringList &groups, int state)
{
    QList<TControlRow> out;
    QString title;
    QString group;
    for (int r = 0; r < grid.RowCount(); ++r) {
        if (grid.IsHead(r)) {
            title = grid.Cell(TQuesGrid::ColText, r);
            group = SectionGroup(title);
            continue;
        }
        const QString text = grid.Cell(TQuesGrid::ColText, r);
        // An empty group list lets every section through. Symptom rows before the first head have
        // an empty title and group.
        if (text.isEmpty() || (!groups.isEmpty() && !groups.contains(group)))
            continue;
        // A negative state turns the state filter off.
        if (state >= 0 && StateOf(grid.Cell(TQuesGrid::ColCode, r)) != state)
            continue;
        TControlRow row;
        row.Section = title;
        row.Symptom = text;
        row.GridRow = r;
        out << row;
    }
    return out;
}

namespace {

// Each dated diary entry's complaints as a grid (state mode).
template<typename F>
void forEachComplaint(const QList<TDiaryEntry> &diary, F f)
{
    // One grid is reused and loaded with each entry's complaints in turn.
    TQuesGrid grid;
    for (const TDiaryEntry &e : diary) {
        const QDate d = DiaryDate(e.Date);
        // Entries whose date does not parse are skipped.
        if (!d.isValid())
            continue;
        grid.LoadField(e.Complaints, true);
        QString title;
        for (int r = 0; r < grid.RowCount(); ++r) {
            if (grid.IsHead(r))
                title = grid.Cell(TQuesGrid::ColText, r);
            else if (!grid.Cell(TQuesGrid::ColText, r).isEmpty())
                f(d, title, grid.Cell(TQuesGrid::ColText, r));
        }
    }
}

} // namespace

void FillDays(QList<TControlRow> &rows, const QList<TDiaryEntry> &diary, const QDate &reception)
{
    forEachComplaint(diary, [&](const QDate &d, const QString &title, const QString &text) {
        for (TControlRow &row : rows)
            if (row.Section == title && row.Symptom == text)
                row.Days = QString::number(DaysSince(d, reception));
    });
}

QList<TControlRow> DiaryComplaints(const QList<TDiaryEntry> &diary, const QString &group, const QDate &reception)
{
    QList<TControlRow> out;
    // An empty group would match every title SectionGroup does not know, as well as the last fixed
    // section, so nothing is returned.
    if (group.isEmpty())
        return out;
    forEachComplaint(diary, [&](const QDate &d, const QString &title, const QString &text) {
        if (SectionGroup(title) == group)
            out << TControlRow{title, text, QString::number(DaysSince(d, reception)), -1};
    });
    return out;
}

void SortByDays(QList<TControlRow> &rows)
{
    const auto key = [](const TControlRow &r) {
        bool ok = false;
        const int d = r.Days.toInt(&ok);
        // Rows without a number in Days sort after all numbered ones, and the stable sort keeps
        // rows with equal keys in their order.
        return ok ? d : 99999;
    };
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const TControlRow &a, const TControlRow &b) { return key(a) < key(b); });
}

TControl4 DecodeControl4(const QString &stored)
{
    TControl4 c;
    c.Remedy = stored.section(u'/', 0, 0);
    const QStringList groups = RubricGroups();
    // The groups after the first '/' are kept only when known, once each, in stored order. Any
    // further '/' stays inside that part.
    for (const QString &g : stored.section(u'/', 1).split(u','))
        if (groups.contains(g) && !c.Groups.contains(g))
            c.Groups << g;
    return c;
}

QString EncodeControl4(const TControl4 &c)
{
    QString remedy = c.Remedy;
    // A '/' in the remedy would cut it short on decoding, so it becomes a space.
    remedy.replace(u'/', u' ');
    return remedy + u'/' + c.Groups.join(u',');
}

} // namespace FollowUp
