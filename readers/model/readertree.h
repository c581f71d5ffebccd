#pragma once

#include <QAbstractItemModel>
#include <QIcon>
#include <QList>
#include <QString>

// The chapter tree of a reader: read-only nodes with a text, an optional image
// and a number the reader attaches (an entry or page index). Nodes are added
// once, in loading order, and keep their ids for the program's run.
class TReaderTree : public QAbstractItemModel
{
    Q_OBJECT
public:
    static constexpr int NodeIdRole = Qt::UserRole + 1;
    static constexpr int ImageRole = Qt::UserRole + 2;

    struct Node
    {
        QString text;
        int parent = -1;
        int row = 0;
        int image = -1;
        int data = -1;
        QList<int> children;
    };

    explicit TReaderTree(QObject *parent = nullptr);

    // Filling: beginLoad() clears the tree, endLoad() publishes what was added.
    void beginLoad();
    int addNode(int parent, const QString &text, int image = -1, int data = -1);
    // Adds a node by its level: level 0 at the top, level k as the last child
    // of the most recent node of level k - 1 (at the top when there is none
    // yet). Levels above maxLevel add nothing (-1); nodes below maxLevel
    // become the most recent node of their level.
    int addAtLevel(int level, int maxLevel, const QString &text, int image = -1, int data = -1);
    void endLoad();

    int nodeCount() const { return int(m_nodes.size()); }
    const Node &node(int id) const { return m_nodes.at(id); }
    const QList<int> &topLevel() const { return m_roots; }
    int level(int id) const;

    // Every node in depth-first order, and a node's place in it.
    const QList<int> &depthFirst() const { return m_order; }
    int depthFirstPosition(int id) const { return (id >= 0 && id < m_position.size()) ? m_position[id] : -1; }

    QModelIndex indexOf(int id) const;
    static int idOf(const QModelIndex &index);

    // Images by image index, shown as decorations.
    void setImages(const QList<QIcon> &images);

    // Nodes, depth first, whose text upper-cased by the code page contains
    // the text upper-cased the same way.
    QList<int> findContaining(const QString &text) const;
    // The prefix test of the readers' name searches: the caption, upper-cased
    // and cut to the length of the typed text, equals it ignoring case.
    static bool captionStartsWith(const QString &caption, const QString &typed);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QList<Node> m_nodes;
    QList<int> m_roots;
    QList<int> m_order;
    QList<int> m_position;
    QList<int> m_lastOfLevel;
    QList<QIcon> m_images;
};
