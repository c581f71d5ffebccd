#pragma once

#include "readers/model/readertree.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The therapeutic handbook: a tree of chapters, diseases and sections, each
// node with its web page (an MHT document), all held in memory once loaded.
class THandbook
{
public:
    static constexpr int MaxLevel = 5;
    // The image index that marks a disease.
    static constexpr int DiseaseImage = 1;

    static QString errorCaption() { return QStringLiteral("Загрузка файла"); }
    // "Ошибка чтения файла данных rtf [<n> record].": a page block that is
    // missing or cut short.
    static QString pageErrorText(int record);

    TReaderTree &tree() { return m_tree; }
    const TReaderTree &tree() const { return m_tree; }

    // Loads the file; errors are shown with the record number. Returns false
    // on error (the nodes read before a damaged page stay).
    bool load(const QString &path);
    // The same from the file's bytes in memory.
    bool loadBytes(const QByteArray &data);

    // The page of a node (a TItem), empty when it has none.
    bool hasPage(int node) const;
    QByteArray page(int node) const;

    // The temporary file a node's page is written to, in folder.
    static QString pageFileName(const QString &folder, int depthFirstIndex);
    // The page as written there: line breaks CR LF, the last line ended too.
    static QByteArray pageFileText(const QByteArray &page);

    // The six navigation commands: the node to select, or -1 to stay. With
    // no selection (-1) each gives the first node.
    int previousChapter(int selected) const;
    int nextChapter(int selected) const;
    int previousDisease(int selected) const;
    int nextDisease(int selected) const;
    int previousPart(int selected) const;
    int nextPart(int selected) const;

    // The disease search: the first disease whose caption starts with typed,
    // and the next one after the selected node in tree order (-1: from the
    // first), with the question at the end.
    int findFirst(const QString &typed) const;
    int findNext(int selected, const QString &typed) const;

private:
    // From data when it is given, otherwise from the file at path.
    bool loadFile(const QString &path, const QByteArray *data);
    bool readFile(const QString &path, const QByteArray *data);
    int firstNode() const;
    // The chapter step places before or after the one holding selected; -1 past the ends.
    int chapterNeighbour(int selected, int step) const;
    int stepToDisease(int selected, int direction) const;
    bool isDisease(int node) const { return m_tree.node(node).image == DiseaseImage; }

    // A node's page: where its text begins in the file and its length.
    struct PageSpan
    {
        qint64 start = 0;
        qint32 length = 0;
    };

    TReaderTree m_tree;
    QByteArray m_data;  // the whole file
    QList<PageSpan> m_pages;
};
