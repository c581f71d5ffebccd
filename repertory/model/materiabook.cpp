/*
 * Opens a book file for reading outside the comparison and answers lookups on its entries.
 * TMatMedixArgs parses the four launch arguments. Open reads the entry table and keeps the
 * top-level names, which FindEntry, FindName and FindRemedy search. Articles are read as RTF and
 * then turned into a QTextDocument or plain text. Search builds a word index on its first call,
 * through IndexInput and BuildIndex, and keeps it until Close.
 */
#include "materiabook.h"

#include "repertory/model/couplingmodel.h"

#include "readers/model/encyclopedia.h"

#include "common/model/cp1251.h"
#include "common/model/rtfreader.h"

#include <QFile>
#include <QFileInfo>
#include <QTextDocument>

#include <algorithm>

// Anything other than exactly four arguments, or a blank first or second argument, gives Valid
// false. Example: {"T", "dir\\book", "0", "-"} gives an empty Remedy. The backslash becomes a
// slash only when the path as given does not exist.
TMatMedixArgs TMatMedixArgs::Parse(const QStringList &args)
{
    TMatMedixArgs a;
    if (args.size() != 4 || args[0].trimmed().isEmpty() || args[1].trimmed().isEmpty())
        return a;
    a.Title = args[0];
    a.BookPath = args[1];
    // The data folder and the file are joined by a backslash; here the
    // folders are separated by slashes.
    if (a.BookPath.contains(u'\\') && !QFileInfo::exists(a.BookPath))
        a.BookPath.replace(u'\\', u'/');
    a.Remedy = args[2].trimmed() == u"0" ? QString() : args[2].trimmed();
    a.Valid = true;
    return a;
}

QString TMatMedixArgs::UsageText()
{
    return QStringLiteral("Программа открывается из реперториума командами \"ММ\" и \"Таблицы\".\r"
                          "Запуск: matmedix \"Название модуля\" \"Папка\\файл модуля\" \"препарат или 0\" \"-\"");
}

TMateriaBook::TMateriaBook() = default;
TMateriaBook::~TMateriaBook() = default;

QString TMateriaBook::MissingText(const QString &title, const QString &path)
{
    return QStringLiteral("Модуль \"") + title + QStringLiteral("\" не установлен: нет файла \"") + path
           + QStringLiteral("\".");
}

// On failure the error holds only the path, and nothing is loaded. The names are kept untrimmed.
bool TMateriaBook::Open(const QString &path, QString *error)
{
    Close();
    error->clear();
    if (!QFileInfo(path).isFile()) {
        *error = path;
        return false;
    }
    m_path = path;
    m_book = std::make_unique<TEncyclopedia>();
    // A book cut short keeps what was read, as the comparison reads it.
    m_book->setStopAtEnd(true);
    m_book->load(path, TCouplingModel::IndexPathOf(path));
    const TReaderTree &tree = m_book->tree();
    for (int i = 0; i < tree.topLevel().size() && i < m_book->entryCount(); ++i)
        m_names.append(tree.node(tree.topLevel()[i]).text);
    return true;
}

void TMateriaBook::Close()
{
    m_book.reset();
    m_path.clear();
    m_names.clear();
    m_index.reset();
}

QString TMateriaBook::EntryName(int entry) const
{
    return entry >= 0 && entry < m_names.size() ? m_names[entry] : QString();
}

// The search wraps around the end. Example with n = 5 and from = 3: entries 3, 4, 0, 1, 2 are
// checked. A from equal to n starts at 0.
int TMateriaBook::FindEntry(const QString &typed, int from) const
{
    const int n = EntryCount();
    if (typed.isEmpty() || n == 0)
        return -1;
    from = qBound(0, from, n);
    for (int k = 0; k < n; ++k) {
        const int i = (from + k) % n;
        if (m_names[i].size() >= typed.size() && Cp1251::equalsNoCase(QStringView(m_names[i]).left(typed.size()), typed))
            return i;
    }
    return -1;
}

// First tries a whole-name match that ignores case and surrounding spaces. Failing that, it takes
// the first entry whose name begins with the name.
int TMateriaBook::FindName(const QString &name) const
{
    const QString wanted = name.trimmed();
    for (int i = 0; i < EntryCount(); ++i)
        if (Cp1251::equalsNoCase(m_names[i].trimmed(), wanted))
            return i;
    return FindEntry(wanted);
}

// The matches test is tried over all entries before the exact comparison. It receives the
// upper-cased entry name untrimmed, while the fallback trims it.
int TMateriaBook::FindRemedy(const QString &remedy,
                             const std::function<bool(const QString &, const QString &)> &matches) const
{
    const QString name = TCouplingModel::MatchName(remedy.trimmed());
    if (name.isEmpty())
        return -1;
    if (matches)
        for (int i = 0; i < EntryCount(); ++i)
            if (matches(name, Cp1251::upper(m_names[i])))
                return i;
    for (int i = 0; i < EntryCount(); ++i)
        if (Cp1251::upper(m_names[i].trimmed()) == name)
            return i;
    return -1;
}

bool TMateriaBook::ReadArticle(int entry, QByteArray *rtf, QString *error) const
{
    // An invalid entry sets the RTF reader's not-RTF message as the error.
    if (!m_book || entry < 0 || entry >= EntryCount()) {
        rtf->clear();
        *error = TRtfReader::notRtfText();
        return false;
    }
    return m_book->readArticle(entry, rtf, error);
}

QStringList TMateriaBook::SubSections(int entry) const
{
    QStringList out;
    if (!m_book || entry < 0 || entry >= EntryCount())
        return out;
    const TReaderTree &tree = m_book->tree();
    for (int child : tree.node(tree.topLevel()[entry]).children) {
        const QString &text = tree.node(child).text;
        if (!text.isEmpty() && text != u"-")
            out.append(text);
    }
    return out;
}

bool TMateriaBook::ArticleDocument(int entry, QTextDocument *document, QString *error) const
{
    QByteArray rtf;
    if (!ReadArticle(entry, &rtf, error))
        return false;
    return TRtfReader::read(rtf, document, error);
}

bool TMateriaBook::ArticleText(int entry, QString *text, QString *error) const
{
    QTextDocument doc;
    const bool ok = ArticleDocument(entry, &doc, error);
    *text = ok ? doc.toPlainText() : QString();
    return ok;
}

// Captures the path and the offsets, so BuildIndex needs nothing more from the book. Each
// article's text begins 4 bytes after its recorded offset.
TMateriaBook::IndexSource TMateriaBook::IndexInput() const
{
    IndexSource s;
    s.path = m_path;
    if (m_book)
        for (int i = 0; i < EntryCount(); ++i)
            s.offsets.append(qint64(m_book->entry(i).article) + 4);
    return s;
}

std::shared_ptr<const TBookWordIndex> TMateriaBook::BuildIndex(const IndexSource &source,
                                                               const std::atomic<bool> *cancel)
{
    auto index = std::make_shared<TBookWordIndex>();
    QFile file(source.path);
    QByteArray data;
    if (file.open(QIODevice::ReadOnly))
        data = file.readAll();
    // An article ends at its document's end, and never later than where the
    // next article begins: a damaged one does not make the build read the
    // rest of the book again for each entry.
    QList<qint64> starts = source.offsets;
    std::sort(starts.begin(), starts.end());
    QTextDocument doc;
    for (const qint64 at : source.offsets) {
        // Checked between articles. A cancelled build returns nullptr, and a relaxed load is
        // enough because only the flag itself is read.
        if (cancel && cancel->load(std::memory_order_relaxed))
            return nullptr;
        QString text;
        // An unreadable file or a bad offset gives empty text. AddArticle is still called, so
        // article numbers in the index stay equal to entry numbers.
        if (at >= 4 && at < data.size()) {
            const auto next = std::upper_bound(starts.cbegin(), starts.cend(), at);
            const qint64 end = next == starts.cend() ? data.size() : qMin<qint64>(*next - 4, data.size());
            if (end > at && TRtfReader::read(QByteArrayView(data).sliced(at, end - at), &doc))
                text = doc.toPlainText();
        }
        index->AddArticle(text);
    }
    index->Finish();
    return index;
}

QList<int> TMateriaBook::Search(const QString &query)
{
    // Built on the calling thread the first time, then reused until Close resets it.
    if (!m_index)
        m_index = BuildIndex(IndexInput());
    return m_index->Search(TWordQuery(query));
}
