#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QTextDocumentFragment>

#include <memory>

class QTextDocument;

// One topic of a help document.
struct THelpNode
{
    QString Caption;   // the title line; empty for an unknown tag
    QChar Tag;
    int Level = 0;     // 0 to 5
    int Icon = -1;     // -1 for an unknown tag
    int Parent = -1;   // index of the parent node, -1 for a root
    int Start = -1;    // the topic's text range in the document
    int Length = 0;
};

// The topic tree of an analysis help document (helpa.rtf, helpc.rtf). A
// paragraph that begins with "[" tag dots "]" is a topic head: the number of
// dots is its level (0 to 5; more dots make an ordinary paragraph), the tag
// chooses its icon. The bracket is removed from the document; the topic's
// text runs from its title to the next topic head. A level-n topic is a
// child of the latest level n-1 topic, or a root when there is none yet.
class THelpTree
{
public:
    THelpTree();
    ~THelpTree();
    THelpTree(const THelpTree &) = delete;
    THelpTree &operator=(const THelpTree &) = delete;

    void Clear();
    // Reads an RTF document and builds the tree. False with the reader's
    // message in *error when the data is no RTF document (the tree stays empty).
    bool LoadHelpTree(QByteArrayView rtf, QString *error = nullptr);

    // The hidden document the ranges point into.
    QTextDocument *Document() const { return m_document.get(); }
    const QList<THelpNode> &Nodes() const { return m_nodes; }
    int Count() const { return int(m_nodes.size()); }
    QList<int> Children(int parent) const;  // parent -1: the roots

    // The formatted text of a topic; empty for a node without a range.
    QTextDocumentFragment Topic(int node) const;

    static int IconOfTag(QChar tag);
    static constexpr int MaxLevel = 5;

private:
    void buildNodes();

    std::unique_ptr<QTextDocument> m_document;
    QList<THelpNode> m_nodes;
    QList<QList<int>> m_children;  // per parent + 1
};
