/*
 * Holds the state of one remedy comparison in one open book. Open sets the base remedy and the
 * caller's list of remedies to compare, and closes any book. LoadBook or LoadBookBytes then reads
 * a book and calls listBook to fill Items: greyed entries come first, in file order, followed by
 * either every other entry or only those matched to a compare remedy. Ticks pick the entries shown
 * in the comparison views; SetTicked enforces the view limit, and RemoveEntry edits the caller's
 * list. Matches must be set before a load, or no entry is greyed or matched.
 */
#include "couplingmodel.h"

#include "common/model/cp1251.h"
#include "common/model/datamodules.h"
#include "readers/model/encyclopedia.h"

#include <QDir>
#include <QFileInfo>

// Built once, as a function-local static. Each module number is an index into DataModules when
// LoadBook opens the book.
const QList<TCouplingModel::BookGroup> &TCouplingModel::BookTree()
{
    static const QList<BookGroup> tree = {
        {u"Материа медика:",
         {{u"Сетвика", 0},
          {u"Орвела", 1},
          {u"Ашло", 2},
          {u"Квенби", 3},
          {u"Бранта", 4},
          {u"Холвана", 13},
          {u"Даммера:Клиника", 14}}},
        {u"Таблицы:", {{u"Велмара-Кестрина", 5}, {u"Квенби Лорна", 6}, {u"Даммера", 7}, {u"Concordances", 12}}},
        {u"Таблицы модальностей:", {{u"ВРЕМЯ", 8}, {u"УХУДШЕНИЕ И УЛУЧШЕНИЕ", 9}}},
    };
    return tree;
}

bool TCouplingModel::IsSectionTable(int module)
{
    return module == 5 || module == 8 || module == 9;
}

QString TCouplingModel::IndexPathOf(const QString &bookPath)
{
    return TEncyclopedia::sectionsPathOf(bookPath);
}

QString TCouplingModel::LimitText()
{
    return QStringLiteral("Кол-во препаратов для сравнения ограничено ") + QString::number(MaxViews);
}

QString TCouplingModel::FixedEntryText()
{
    return QStringLiteral("Препарат закреплен как базовый, его нельзя удалить.");
}

// Example: "abc'" becomes "ABC". Only one trailing apostrophe is removed.
QString TCouplingModel::MatchName(const QString &remedy)
{
    QString name = Cp1251::upper(remedy);
    if (name.endsWith(u'\''))
        name.chop(1);
    return name;
}

TCouplingModel::TCouplingModel() = default;
TCouplingModel::~TCouplingModel() = default;

// Only the pointer is stored, so the caller's list must outlive its use here. Clearing TickedNames
// means the next listBook auto-ticks entries afresh.
void TCouplingModel::Open(const QString &baseRemedy, QStringList *compareRemedies)
{
    CloseBook();
    BaseRemedy = Cp1251::upper(baseRemedy);
    CompareRemedies = compareRemedies;
    ShowAll = compareRemedies == nullptr;
    TickedNames.clear();
}

void TCouplingModel::CloseBook()
{
    m_book.reset();
    m_module = -1;
    Items.clear();
}

// Items and m_module stay as they are, but BookOpen turns false and ReadArticle fails until a
// reload.
void TCouplingModel::CloseFiles()
{
    m_book.reset();
}

bool TCouplingModel::BookOpen() const
{
    return m_book && m_book->canShowArticles();
}

// Call this before the reload that follows a mode switch. listBook reads TickedNames, and Open
// clears them.
void TCouplingModel::RememberTicks()
{
    TickedNames.clear();
    for (const TItem &item : std::as_const(Items))
        if (item.Ticked && !item.Greyed)
            TickedNames.append(item.Name);
}

// A module out of range leaves the model closed: m_module is -1 and Items is empty.
void TCouplingModel::LoadBook(const QString &dataDir, int module)
{
    CloseBook();
    if (module < 0 || module >= DataModuleCount)
        return;
    m_module = module;
    // The book is taken from the data folder by name, whatever the current directory.
    const QString path = QDir(dataDir).filePath(QString::fromUtf16(DataModules[size_t(module)].file));
    m_book = std::make_unique<TEncyclopedia>();
    m_book->setStopAtEnd(true);
    m_book->load(path, IndexPathOf(path));
    listBook();
}

void TCouplingModel::LoadBookBytes(int module, const QByteArray &data, const QByteArray *index)
{
    CloseBook();
    if (module < 0 || module >= DataModuleCount)
        return;
    m_module = module;
    m_book = std::make_unique<TEncyclopedia>();
    m_book->setStopAtEnd(true);
    m_book->loadBytes(data, index);
    listBook();
}

void TCouplingModel::listBook()
{
    const bool sections = IsSectionTable(m_module);
    const QString base = MatchName(BaseRemedy);
    // The base remedy is left out of the compare list, so its own article is only ever shown
    // greyed.
    QStringList compare;
    if (!ShowAll && CompareRemedies)
        for (const QString &r : std::as_const(*CompareRemedies)) {
            const QString name = MatchName(r);
            if (name != base)
                compare.append(name);
        }

    const TReaderTree &tree = m_book->tree();
    const QList<int> &entries = tree.topLevel();
    // top counts the greyed entries inserted so far. Inserting each one at that position keeps
    // them in file order ahead of all the others.
    int top = 0;  // the greyed entries lead the list, in file order
    int autoTicked = 0;
    // The loop stops at the shorter of the tree's top level and the entry table, so entry(i) and
    // topLevel()[i] always refer to the same index.
    for (int i = 0; i < entries.size() && i < m_book->entryCount(); ++i) {
        TItem item;
        item.Name = Cp1251::upper(tree.node(entries[i]).text);
        item.Offset = m_book->entry(i).article;
        item.IndexOffset = m_book->entry(i).sections;
        item.Entry = i;
        // In a section table every entry is greyed. Without Matches, the base remedy is never
        // recognised.
        if (sections || (Matches && Matches(base, item.Name))) {
            item.Greyed = true;
            Items.insert(top++, item);
            continue;
        }
        if (ShowAll) {
            item.Ticked = TickedNames.contains(item.Name);
            Items.append(item);
            continue;
        }
        // The first compare remedy that matches wins. An entry left without a remedy is dropped in
        // "избранные" mode.
        for (const QString &r : std::as_const(compare))
            if (Matches && Matches(r, item.Name)) {
                item.Remedy = r;
                break;
            }
        if (item.Remedy.isEmpty())
            continue;
        // After a switch the practitioner's ticks come back; on a fresh load
        // the first entries are ticked for them.
        item.Ticked = TickedNames.isEmpty() ? autoTicked < AutoTicked : TickedNames.contains(item.Name);
        if (item.Ticked)
            ++autoTicked;
        Items.append(item);
    }
}

bool TCouplingModel::ReadArticle(int item, QByteArray *rtf, QString *error) const
{
    // An invalid item clears both outputs and returns false, with no error text.
    if (!m_book || item < 0 || item >= Items.size()) {
        rtf->clear();
        error->clear();
        return false;
    }
    return m_book->readArticle(Items[item].Entry, rtf, error);
}

QStringList TCouplingModel::SubSections(int item) const
{
    QStringList out;
    if (!m_book || item < 0 || item >= Items.size())
        return out;
    const TReaderTree &tree = m_book->tree();
    const int entry = Items[item].Entry;
    // Entry indexes topLevel, so it is checked again before use.
    if (entry < 0 || entry >= tree.topLevel().size())
        return out;
    for (int child : tree.node(tree.topLevel()[entry]).children) {
        const QString &text = tree.node(child).text;
        if (!text.isEmpty() && text != u"-")
            out.append(text);
    }
    return out;
}

// The check counts the main view plus the views already ticked. With 9 entries ticked, 1 + 9 < 11
// gives Done; with 10 ticked it gives Limit. Unticking, or ticking an entry that is already
// ticked, never hits the limit.
TCouplingModel::TickResult TCouplingModel::SetTicked(int item, bool ticked)
{
    if (item < 0 || item >= Items.size() || Items[item].Greyed)
        return TickResult::Greyed;
    if (ticked && !Items[item].Ticked && 1 + PanelItems().size() >= MaxViews)
        return TickResult::Limit;
    Items[item].Ticked = ticked;
    return TickResult::Done;
}

QList<int> TCouplingModel::PanelItems() const
{
    QList<int> out;
    // Capped at MaxViews - 1 entries, one for each comparison view.
    for (int i = 0; i < Items.size() && out.size() < MaxViews - 1; ++i)
        if (Items[i].Ticked && !Items[i].Greyed)
            out.append(i);
    return out;
}

// Every list element whose MatchName equals the remedy is removed, duplicates included. Indexes of
// later items shift down by one.
bool TCouplingModel::RemoveEntry(int item)
{
    if (item < 0 || item >= Items.size() || Items[item].Greyed)
        return false;
    const QString remedy = Items[item].Remedy;
    Items.removeAt(item);
    if (!remedy.isEmpty() && CompareRemedies)
        CompareRemedies->removeIf([&](const QString &r) { return MatchName(r) == remedy; });
    return true;
}

int TCouplingModel::FindEntry(const QString &typed, int from) const
{
    if (typed.isEmpty())
        return -1;
    // A negative from counts as 0. The search does not wrap past the end.
    for (int i = qMax(0, from); i < Items.size(); ++i)
        if (Items[i].Name.size() >= typed.size()
            && Cp1251::equalsNoCase(QStringView(Items[i].Name).left(typed.size()), typed))
            return i;
    return -1;
}
