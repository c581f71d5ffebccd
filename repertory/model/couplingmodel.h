#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TEncyclopedia;

// One entry of the comparison's entry list.
struct TItem
{
    QString Name;          // entry name, upper case
    QString Remedy;        // the comparison remedy it was matched to, or empty
    qint32 Offset = 0;     // article offset in the book file
    qint32 IndexOffset = 0;  // sub-section list offset in the index file, 0 when none
    int Entry = -1;        // the entry's number in the book file
    bool Greyed = false;   // a section, or the base remedy's own article: cannot be ticked or removed
    bool Ticked = false;
};

// The remedy comparison without its widgets: which book is open, the entries
// listed for the base remedy, which are ticked for comparison and what each
// view shows. The books are the materia-medica and table modules; their files
// are read with the readers' record-file reader.
class TCouplingModel
{
public:
    // The main view and at most ten comparison views.
    static constexpr int MaxViews = 11;
    // Entries ticked on their own when only the chosen remedies are listed.
    static constexpr int AutoTicked = 5;

    struct BookNode
    {
        const char16_t *caption;
        int module;
    };
    struct BookGroup
    {
        const char16_t *caption;
        QList<BookNode> books;
    };
    // The three groups of the book tree.
    static const QList<BookGroup> &BookTree();
    // The tables whose entries are sections rather than remedies (5, 8, 9).
    static bool IsSectionTable(int module);
    // The index file of a book: its name with the extension "ndx".
    static QString IndexPathOf(const QString &bookPath);
    // "Кол-во препаратов для сравнения ограничено 11".
    static QString LimitText();
    static QString FixedEntryText();
    // A remedy name as the entries are matched against it: upper case,
    // without a final apostrophe.
    static QString MatchName(const QString &remedy);

    TCouplingModel();
    ~TCouplingModel();

    // The correspondence test of the page that opened the comparison.
    std::function<bool(const QString &remedy, const QString &bookName)> Matches;

    // Sets the base remedy and the list of remedies to compare (the page's own
    // list, changed by RemoveEntry; nullptr for none) and closes the book.
    void Open(const QString &baseRemedy, QStringList *compareRemedies);
    QString BaseRemedy;
    QStringList *CompareRemedies = nullptr;
    // Entry names ticked before the last reload, to tick them again.
    QStringList TickedNames;
    // "все" (true) or "избранные" (false).
    bool ShowAll = true;

    // Reads the book of a module from the data folder: the entries, then the
    // index. Errors are shown as they occur; what could be read stays.
    void LoadBook(const QString &dataDir, int module);
    // The same from the book's bytes and its index's in memory (index null: none).
    void LoadBookBytes(int module, const QByteArray &data, const QByteArray *index);
    // Closes the files and forgets the entries.
    void CloseBook();
    // Closes the files; the entries stay listed, their articles unread.
    void CloseFiles();
    int Module() const { return m_module; }
    bool BookOpen() const;
    bool IsSectionBook() const { return IsSectionTable(m_module); }

    // Before a switch between "все" and "избранные": the ticked entries that
    // are not greyed.
    void RememberTicks();

    QList<TItem> Items;
    int ItemCount() const { return int(Items.size()); }

    // The article of an entry (RTF), read from its offset + 4.
    bool ReadArticle(int item, QByteArray *rtf, QString *error) const;
    // The entry's sub-sections from the index file, "-" left out.
    QStringList SubSections(int item) const;

    // Ticking an entry: false (and nothing changes) when it is greyed, or
    // when ticking would need more views than there are.
    enum class TickResult { Done, Greyed, Limit };
    TickResult SetTicked(int item, bool ticked);
    // The ticked entries in list order: the n-th (from 0) goes to view n + 2.
    QList<int> PanelItems() const;

    // "Удалить >": false when the entry is greyed (it stays); otherwise the
    // entry goes, and its matched remedy leaves the list of remedies to compare.
    bool RemoveEntry(int item);

    // The first entry from `from` on whose name begins with typed (ignoring
    // case); -1 when none or typed is empty.
    int FindEntry(const QString &typed, int from = 0) const;

private:
    // Lists the entries of the book just read.
    void listBook();

    std::unique_ptr<TEncyclopedia> m_book;
    int m_module = -1;
};
