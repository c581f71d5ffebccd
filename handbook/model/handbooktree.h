#pragma once

#include "handbook/model/commontreeitem.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QList>

#include <memory>
#include <vector>

// One tree of the handbook (atlas, the two literatures, lectures, favourites):
// nodes in file order, each owning its TCommonTreeItem and an image index
// (-1 for none) into the image list the trees share.
class THandbookTree : public QAbstractItemModel
{
    Q_OBJECT
public:
    struct Node
    {
        TCommonTreeItem item;
        int icon = -1;
        Node *parent = nullptr;  // nullptr at the top level
        int row = 0;
        std::vector<std::unique_ptr<Node>> children;
    };

    explicit THandbookTree(int kind, QObject *parent = nullptr);
    ~THandbookTree() override;

    int kind() const { return m_kind; }

    // Filling in bulk: beginLoad() empties the tree, endLoad() shows what was added.
    void beginLoad();
    void endLoad();
    // Adds a node as the last child of parent (at the top level for nullptr).
    // Outside beginLoad()/endLoad() views are told at once.
    Node *addNode(Node *parent, const TCommonTreeItem &item = {}, int icon = -1);
    // Removes a node with its subtree.
    void removeNode(Node *node);
    // Moves a node to another row among its siblings (the row it has after
    // the move); false when the row is outside the sibling list or the same.
    bool moveNode(Node *node, int row);
    void clear();
    // Removes, at any depth, every node whose Excluded is exactly "1", with its subtree.
    void pruneExcluded();

    void setCaption(Node *node, const QString &caption);
    void setIcon(Node *node, int icon);

    bool isEmpty() const { return m_roots.empty(); }
    int nodeCount() const { return m_count; }
    const std::vector<std::unique_ptr<Node>> &topLevel() const { return m_roots; }

    // The node after node in depth-first order (the first for nullptr);
    // nullptr past the last.
    Node *nextNode(const Node *node) const;
    // Depth of the node, 1 at the top level.
    static int levelOf(const Node *node);

    QModelIndex indexOf(const Node *node) const;
    static Node *nodeOf(const QModelIndex &index);

    // Images by image index, shown as decorations.
    void setImages(const QList<QIcon> &images);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    std::vector<std::unique_ptr<Node>> &siblingsOf(Node *parent) { return parent ? parent->children : m_roots; }
    const std::vector<std::unique_ptr<Node>> &siblingsOf(const Node *parent) const
    {
        return parent ? parent->children : m_roots;
    }
    static int countOf(const Node *node);
    int pruneList(std::vector<std::unique_ptr<Node>> &list);

    int m_kind;
    bool m_loading = false;
    int m_count = 0;
    std::vector<std::unique_ptr<Node>> m_roots;
    QList<QIcon> m_images;
};
