#pragma once

#include "repertory/model/bookwordindex.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class TEncyclopedia;
class QTextDocument;

// The arguments the repertory passes to the materia-medica program: the
// module's title, its file (data folder, a backslash, the file), the remedy
// or "0", and "-".
struct TMatMedixArgs
{
    QString Title;
    QString BookPath;
    QString Remedy;  // empty for "0"
    bool Valid = false;

    static TMatMedixArgs Parse(const QStringList &args);
    static QString UsageText();
};

// One materia-medica book or table opened for reading: the entries of the
// book file, their articles (RTF) and sub-sections from the index file, read
// as the remedy comparison reads them, and the word index over all articles.
class TMateriaBook
{
public:
    TMateriaBook();
    ~TMateriaBook();

    // "Модуль ... не установлен: нет файла "<path>"."
    static QString MissingText(const QString &title, const QString &path);

    // Opens a book and its index. A missing file gives false and the message
    // in *error; a damaged one is reported as the comparison reports it and
    // keeps the entries that could be read.
    bool Open(const QString &path, QString *error);
    void Close();
    bool IsOpen() const { return m_book != nullptr; }
    QString Path() const { return m_path; }

    int EntryCount() const { return int(m_names.size()); }
    QString EntryName(int entry) const;
    const QStringList &EntryNames() const { return m_names; }

    // The first entry from `from` on (going round to the start) whose name
    // begins with typed, ignoring case; -1 when none or typed is empty.
    int FindEntry(const QString &typed, int from = 0) const;
    // The entry named exactly so (ignoring case), else the first one that
    // begins with it; -1 when none.
    int FindName(const QString &name) const;
    // The entry of a repertory remedy: the first whose name the
    // correspondence test accepts (as the comparison matches the base
    // remedy), else the one named as the remedy is; -1 when none.
    int FindRemedy(const QString &remedy,
                   const std::function<bool(const QString &remedy, const QString &bookName)> &matches) const;

    bool ReadArticle(int entry, QByteArray *rtf, QString *error) const;
    // The entry's sub-sections from the index file, "-" left out.
    QStringList SubSections(int entry) const;
    // The article in a document / as plain text; false with the reason.
    bool ArticleDocument(int entry, QTextDocument *document, QString *error) const;
    bool ArticleText(int entry, QString *text, QString *error) const;

    // The word index: built from the file apart from the open book (it may
    // run on another thread), then handed to the book.
    struct IndexSource
    {
        QString path;
        QList<qint64> offsets;  // per entry: where its article starts
    };
    IndexSource IndexInput() const;
    // With cancel set (from another thread) the build stops at the next article and gives nullptr.
    static std::shared_ptr<const TBookWordIndex> BuildIndex(const IndexSource &source,
                                                            const std::atomic<bool> *cancel = nullptr);
    void SetIndex(std::shared_ptr<const TBookWordIndex> index) { m_index = std::move(index); }
    const TBookWordIndex *Index() const { return m_index.get(); }
    // Entries whose article the query matches, in entry order (the index
    // built here first when there is none yet).
    QList<int> Search(const QString &query);

private:
    std::unique_ptr<TEncyclopedia> m_book;
    QString m_path;
    QStringList m_names;
    std::shared_ptr<const TBookWordIndex> m_index;
};
