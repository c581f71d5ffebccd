/*
 * Implements a single-column Qt item model over a tree of nodes that the tree owns through unique
 * pointers. Each node records its parent and its row among its siblings, and every add, remove,
 * move and prune rewrites those rows. That lets index(), parent() and indexOf() find a node at
 * once through the node pointer kept as the index's internal pointer. beginLoad() opens one model
 * reset and raises m_loading so the editing methods skip their per-row notifications until
 * endLoad() closes it. m_count keeps the total number of nodes at every depth, and decorations
 * come from a shared image list by each node's image index.
 */
#include "handbooktree.h"

THandbookTree::THandbookTree(int kind, QObject *parent) : QAbstractItemModel(parent), m_kind(kind) {}

THandbookTree::~THandbookTree() = default;

void THandbookTree::beginLoad()
{
    beginResetModel();
    // While this is set, addNode, removeNode, moveNode and pruneExcluded skip their own begin/end
    // calls, which would otherwise nest inside the reset left open until endLoad().
    m_loading = true;
    m_roots.clear();
    m_count = 0;
}

void THandbookTree::endLoad()
{
    m_loading = false;
    endResetModel();
}

THandbookTree::Node *THandbookTree::addNode(Node *parent, const TCommonTreeItem &item, int icon)
{
    auto &list = siblingsOf(parent);
    // The new node always goes last: a parent with 3 children gives the new node row 3.
    const int row = int(list.size());
    if (!m_loading)
        beginInsertRows(indexOf(parent), row, row);
    auto node = std::make_unique<Node>();
    node->item = item;
    node->icon = icon;
    node->parent = parent;
    node->row = row;
    Node *raw = node.get();
    list.push_back(std::move(node));
    ++m_count;
    if (!m_loading)
        endInsertRows();
    return raw;
}

int THandbookTree::countOf(const Node *node)
{
    // Counts the node itself plus every descendant: a node with two leaf children gives 3.
    int n = 1;
    for (const auto &c : node->children)
        n += countOf(c.get());
    return n;
}

void THandbookTree::removeNode(Node *node)
{
    if (!node)
        return;
    auto &list = siblingsOf(node->parent);
    const int row = node->row;
    if (!m_loading)
        beginRemoveRows(indexOf(node->parent), row, row);
    // Counted before the erase, because the erase destroys the subtree.
    m_count -= countOf(node);
    list.erase(list.begin() + row);
    // Later siblings shift up by one, so their stored rows are rewritten to keep indexOf() right.
    for (int i = row; i < int(list.size()); ++i)
        list[i]->row = i;
    if (!m_loading)
        endRemoveRows();
}

bool THandbookTree::moveNode(Node *node, int row)
{
    if (!node)
        return false;
    auto &list = siblingsOf(node->parent);
    const int from = node->row;
    if (row < 0 || row >= int(list.size()) || row == from)
        return false;
    const QModelIndex parent = indexOf(node->parent);
    // Views take the destination as the row the node is put before in the
    // list as it was.
    if (!m_loading)
        beginMoveRows(parent, from, from, parent, row > from ? row + 1 : row);
    std::unique_ptr<Node> moving = std::move(list[from]);
    list.erase(list.begin() + from);
    list.insert(list.begin() + row, std::move(moving));
    // Only rows between the two positions change: for a move from 1 to 3, rows 1, 2 and 3 are
    // renumbered.
    for (int i = qMin(from, row); i <= qMax(from, row); ++i)
        list[i]->row = i;
    if (!m_loading)
        endMoveRows();
    return true;
}

void THandbookTree::clear()
{
    // During a load the reset is already open, so the nodes are just dropped.
    if (m_loading) {
        m_roots.clear();
        m_count = 0;
        return;
    }
    beginResetModel();
    // Deep trees go node by node from the bottom: no recursion as deep as the tree.
    std::vector<std::unique_ptr<Node>> pending;
    // m_roots is already empty before any node is destroyed. Each popped node hands its children
    // to pending first, so it is destroyed with only emptied pointers below it.
    pending.swap(m_roots);
    while (!pending.empty()) {
        std::unique_ptr<Node> n = std::move(pending.back());
        pending.pop_back();
        for (auto &c : n->children)
            pending.push_back(std::move(c));
    }
    m_count = 0;
    endResetModel();
}

int THandbookTree::pruneList(std::vector<std::unique_ptr<Node>> &list)
{
    // Compacted in place: a tree with nothing to prune allocates nothing.
    int removed = 0;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Compares the whole string: "1" is excluded, but " 1" or "01" is kept.
        if (list[i]->item.Excluded == QLatin1String("1")) {
            removed += countOf(list[i].get());
            list[i].reset();
            continue;
        }
        // A kept node's own children are pruned before it moves down to its new slot.
        removed += pruneList(list[i]->children);
        // Example: [A, B excluded with 2 children, C] removes 3 nodes, and C moves to slot 1 with
        // row 1.
        if (kept != i)
            list[kept] = std::move(list[i]);
        list[kept]->row = int(kept);
        ++kept;
    }
    // Drops the tail slots left empty by the moves and resets.
    list.resize(kept);
    return removed;
}

void THandbookTree::pruneExcluded()
{
    // Pruning can drop rows at any depth at once, so views get one reset instead of per-row
    // removals.
    if (!m_loading)
        beginResetModel();
    m_count -= pruneList(m_roots);
    if (!m_loading)
        endResetModel();
}

void THandbookTree::setCaption(Node *node, const QString &caption)
{
    if (!node)
        return;
    node->item.Caption = caption;
    const QModelIndex i = indexOf(node);
    emit dataChanged(i, i, {Qt::DisplayRole});
}

void THandbookTree::setIcon(Node *node, int icon)
{
    if (!node)
        return;
    node->icon = icon;
    const QModelIndex i = indexOf(node);
    emit dataChanged(i, i, {Qt::DecorationRole});
}

THandbookTree::Node *THandbookTree::nextNode(const Node *node) const
{
    if (!node)
        return m_roots.empty() ? nullptr : m_roots.front().get();
    // Depth-first order: the first child if there is one, otherwise the next sibling of the node
    // or of its nearest ancestor that has one.
    if (!node->children.empty())
        return node->children.front().get();
    for (const Node *n = node; n; n = n->parent) {
        const auto &list = siblingsOf(n->parent);
        if (n->row + 1 < int(list.size()))
            return list[n->row + 1].get();
    }
    return nullptr;
}

int THandbookTree::levelOf(const Node *node)
{
    int level = 0;
    // Counts the node and its ancestors, so a top-level node gives 1 and nullptr gives 0.
    for (; node; node = node->parent)
        ++level;
    return level;
}

QModelIndex THandbookTree::indexOf(const Node *node) const
{
    if (!node)
        return {};
    // createIndex takes a non-const pointer; nodeOf() casts it back.
    return createIndex(node->row, 0, const_cast<Node *>(node));
}

THandbookTree::Node *THandbookTree::nodeOf(const QModelIndex &index)
{
    return index.isValid() ? static_cast<Node *>(index.internalPointer()) : nullptr;
}

void THandbookTree::setImages(const QList<QIcon> &images)
{
    m_images = images;
    if (!m_roots.empty())
        emit dataChanged(index(0, 0), index(int(m_roots.size()) - 1, 0), {Qt::DecorationRole});
}

QModelIndex THandbookTree::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    // An invalid parent gives nullptr here, which selects the top-level list.
    const auto &list = siblingsOf(nodeOf(parent));
    if (row >= int(list.size()))
        return {};
    return createIndex(row, 0, list[row].get());
}

QModelIndex THandbookTree::parent(const QModelIndex &child) const
{
    const Node *n = nodeOf(child);
    return n ? indexOf(n->parent) : QModelIndex();
}

int THandbookTree::rowCount(const QModelIndex &parent) const
{
    // Only column 0 has children.
    if (parent.column() > 0)
        return 0;
    return int(siblingsOf(nodeOf(parent)).size());
}

int THandbookTree::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant THandbookTree::data(const QModelIndex &index, int role) const
{
    const Node *n = nodeOf(index);
    if (!n)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return n->item.Caption;
    case Qt::DecorationRole:
        // The value -1 or an index past the image list shows no decoration.
        if (n->icon >= 0 && n->icon < m_images.size())
            return m_images[n->icon];
        return {};
    default: return {};
    }
}

Qt::ItemFlags THandbookTree::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
