#pragma once

#include "readers/model/readertree.h"

#include <QFile>
#include <QList>
#include <QString>

#include <memory>

// The materia-medica encyclopedia: entries from the data file, each with the
// offset of its RTF article, and their sections from the ".ndx" file.
class TEncyclopedia
{
public:
    struct EntryOffsets
    {
        qint32 article = 0;
        qint32 sections = 0;  // 0 until a sections record names the entry
    };

    // Caption of the loaders' error boxes.
    static QString errorCaption() { return QStringLiteral("Загрузка"); }
    // The sections file of a data file: the same name with the extension ".ndx".
    static QString sectionsPathOf(const QString &dataPath);

    TEncyclopedia();
    ~TEncyclopedia();

    TReaderTree &tree() { return m_tree; }
    const TReaderTree &tree() const { return m_tree; }

    // Loads the entries and, when sectionsPath names an existing file, their
    // sections; fills the tree. Errors are shown as they occur.
    void load(const QString &dataPath, const QString &sectionsPath);
    // The same from the files' bytes in memory (sections null: no sections file).
    void loadBytes(const QByteArray &data, const QByteArray *sections);

    // Whether a file that ends inside its records counts as complete: the
    // records read before the end are kept, the articles stay readable and
    // nothing is reported (the materia-medica books of the remedy comparison
    // are read so). Off by default: the encyclopedia reports such a file.
    void setStopAtEnd(bool stop) { m_stopAtEnd = stop; }

    int entryCount() const { return int(m_entries.size()); }
    const EntryOffsets &entry(int i) const { return m_entries.at(i); }
    // Whether articles can be read (the data file is open).
    bool canShowArticles() const { return m_stream != nullptr; }

    // The entry of a tree node: its own at the top level, its parent's for a
    // section; -1 for other nodes.
    int entryOfNode(int node) const;

    // The article of an entry: the first RTF document after its offset + 4.
    // Returns false with the reason when it cannot be read.
    bool readArticle(int entry, QByteArray *rtf, QString *error);

    // Name searches over the entries (sections are not searched): the first
    // entry node whose name starts with typed, and the next one after the
    // node selected (-1: from the first), with the question at the end.
    int findFirst(const QString &typed) const;
    int findNext(int selectedNode, const QString &typed) const;

private:
    // A file to read: its bytes when data is given, otherwise the file at path.
    struct Source
    {
        QString path;
        const QByteArray *data = nullptr;
    };
    void loadFrom(const Source &data, const Source *sections);
    bool loadEntries(const Source &source, QStringList *names);
    bool loadSections(const Source &source, const QStringList &names, QList<QStringList> *sections);

    TReaderTree m_tree;
    QList<EntryOffsets> m_entries;
    std::unique_ptr<QIODevice> m_stream;
    bool m_stopAtEnd = false;
};
