/*
 * Builds a topic tree from an RTF help document. LoadHelpTree reads the RTF into an owned
 * QTextDocument. buildNodes then walks its paragraphs once: it turns each bracketed head into a
 * node, cuts the bracket out of the text, and grows the latest node's character range over the
 * paragraphs that follow. Children are grouped by parent index plus one, so the roots sit at index
 * 0. Topic copies a node's range out of that same edited document.
 */
#include "helptree.h"

#include "common/model/rtfreader.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <array>

THelpTree::THelpTree()
    : m_document(std::make_unique<QTextDocument>())
{
}

THelpTree::~THelpTree() = default;

void THelpTree::Clear()
{
    m_nodes.clear();
    m_children.clear();
    m_document->clear();
}

int THelpTree::IconOfTag(QChar tag)
{
    switch (tag.unicode()) {
    case u'l': return 0;
    case u'c': return 1;
    case u'i': return 2;
    case u'f': return 3;
    case u'p': return 4;
    case u'm': return 5;
    case u'v':
    case u'w': return 6;
    default: return -1;
    }
}

bool THelpTree::LoadHelpTree(QByteArrayView rtf, QString *error)
{
    Clear();
    if (!TRtfReader::read(rtf, m_document.get(), error)) {
        m_document->clear();
        return false;
    }
    buildNodes();
    return true;
}

void THelpTree::buildNodes()
{
    // latest holds, per level, the index of the most recent node of that level. A level-n head
    // takes latest[n-1] as its parent, which stays -1 until a level n-1 head has been read.
    std::array<int, MaxLevel + 1> latest;
    latest.fill(-1);
    int current = -1;  // the node whose range grows
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        if (text.startsWith(u'[')) {
            const qsizetype close = text.indexOf(u']');
            // Dots are counted only up to the closing bracket, so "[c..]" is level 2. A paragraph
            // without "]" counts as having too many dots and stays ordinary text.
            const int dots = close < 0 ? MaxLevel + 1 : int(text.left(close + 1).count(u'.'));
            if (dots <= MaxLevel) {
                QTextCursor cursor(block);
                // The selection runs from the paragraph start through "]". After removal,
                // block.text() returns just the title.
                cursor.setPosition(block.position() + int(close) + 1, QTextCursor::KeepAnchor);
                cursor.removeSelectedText();
                THelpNode node;
                // The tag is the character after "[" only when the bracket holds something. "[]"
                // gives an empty tag and icon -1.
                node.Tag = close > 1 ? text[1] : QChar();
                node.Level = dots;
                node.Icon = IconOfTag(node.Tag);
                if (node.Icon >= 0)
                    node.Caption = block.text();
                node.Parent = dots > 0 ? latest[size_t(dots - 1)] : -1;
                node.Start = block.position();
                node.Length = block.length();
                current = int(m_nodes.size());
                latest[size_t(dots)] = current;
                m_nodes << node;
                continue;
            }
        }
        // Any other paragraph, a bracket that is no topic included, belongs
        // to the latest topic.
        if (current >= 0) {
            THelpNode &n = m_nodes[current];
            // The range reaches from the topic's start to the end of this paragraph, including the
            // paragraph separator counted by block.length().
            n.Length = block.position() + block.length() - n.Start;
        }
    }
    // Parent -1 maps to slot 0, so one extra slot is needed.
    m_children.resize(m_nodes.size() + 1);
    for (int i = 0; i < m_nodes.size(); ++i)
        m_children[m_nodes[i].Parent + 1] << i;
}

QList<int> THelpTree::Children(int parent) const
{
    // An out-of-range parent gives an empty list.
    return m_children.value(parent + 1);
}

QTextDocumentFragment THelpTree::Topic(int node) const
{
    if (node < 0 || node >= m_nodes.size() || m_nodes[node].Start < 0)
        return {};
    const THelpNode &n = m_nodes[node];
    // The end is clamped below characterCount(), whose last position is the document's final
    // paragraph separator.
    const int end = std::min(n.Start + n.Length, m_document->characterCount() - 1);
    QTextCursor cursor(m_document.get());
    cursor.setPosition(std::min(n.Start, end));
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    return cursor.selection();
}
