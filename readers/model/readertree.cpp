/*
 * Holds a reader's nodes in a flat list indexed by id and exposes them as a one-column Qt item
 * model. Loading is beginLoad, then addNode or addAtLevel calls, then endLoad, which builds the
 * depth-first order used by searches and finishes the model reset that beginLoad started. Each
 * QModelIndex carries its node id as its internal id, so parent, rowCount and data look the node
 * up directly.
 */
#include "readertree.h"

#include "common/model/cp1251.h"

TReaderTree::TReaderTree(QObject *parent)
    : QAbstractItemModel(parent)
{
}

void TReaderTree::beginLoad()
{
    beginResetModel();
    m_nodes.clear();
    m_roots.clear();
    m_order.clear();
    m_position.clear();
    m_lastOfLevel.clear();
}

int TReaderTree::addNode(int parent, const QString &text, int image, int data)
{
    const int id = int(m_nodes.size());
    Node n;
    n.text = text;
    n.image = image;
    n.data = data;
    // The parent must already exist, meaning it has a lower id. Any other value, -1 included,
    // makes the node a top-level one. row is the node's place among its siblings, which indexOf
    // needs.
    if (parent >= 0 && parent < id) {
        n.parent = parent;
        n.row = int(m_nodes[parent].children.size());
        m_nodes[parent].children.append(id);
    } else {
        n.row = int(m_roots.size());
        m_roots.append(id);
    }
    m_nodes.append(std::move(n));
    return id;
}

int TReaderTree::addAtLevel(int level, int maxLevel, const QString &text, int image, int data)
{
    if (level < 0 || level > maxLevel)
        return -1;
    // There is one slot for each level that can be a parent, holding -1 until a node of that level
    // arrives, and a -1 parent puts the node at the top. With maxLevel 2: A at level 0, B at level
    // 1 under A, then C at level 2 under B. C is not recorded, so further level-2 nodes also go
    // under B.
    if (m_lastOfLevel.size() < maxLevel)
        m_lastOfLevel.resize(maxLevel, -1);
    const int parent = level == 0 ? -1 : m_lastOfLevel[level - 1];
    const int id = addNode(parent, text, image, data);
    if (level < maxLevel)
        m_lastOfLevel[level] = id;
    return id;
}

void TReaderTree::endLoad()
{
    // Depth-first order, iteratively: file order and tree order differ when a
    // node attaches to an earlier parent.
    m_order.reserve(m_nodes.size());
    m_position.fill(-1, m_nodes.size());
    // An explicit stack walks the tree without recursion. Each entry holds a list owner and the
    // index of its next child.
    QList<std::pair<int, int>> stack;  // node list owner (-1 roots), next child
    stack.append({-1, 0});
    while (!stack.isEmpty()) {
        auto &[owner, next] = stack.last();
        const QList<int> &list = owner < 0 ? m_roots : m_nodes[owner].children;
        if (next >= list.size()) {
            stack.removeLast();
            continue;
        }
        // next is advanced before a child's entry may be pushed onto the stack.
        const int id = list[next++];
        m_position[id] = int(m_order.size());
        m_order.append(id);
        if (!m_nodes[id].children.isEmpty())
            stack.append({id, 0});
    }
    endResetModel();
}

int TReaderTree::level(int id) const
{
    int l = 0;
    // Depth is counted in parent hops, so a top-level node has level 0.
    for (int p = m_nodes.at(id).parent; p >= 0; p = m_nodes[p].parent)
        ++l;
    return l;
}

QModelIndex TReaderTree::indexOf(int id) const
{
    if (id < 0 || id >= m_nodes.size())
        return {};
    // An id of -1, which parent() passes for top-level nodes, gives the invalid index that stands
    // for the root.
    return createIndex(m_nodes[id].row, 0, quintptr(id));
}

int TReaderTree::idOf(const QModelIndex &index)
{
    return index.isValid() ? int(index.internalId()) : -1;
}

void TReaderTree::setImages(const QList<QIcon> &images)
{
    m_images = images;
    if (!m_nodes.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole});
}

namespace {

// The code page's upper case, with the common letters done inline: the search
// upper-cases every node's text each time.
void upperInto(QStringView src, QString &dst)
{
    // dst is reused across calls and resized to the source length, since each unit maps to exactly
    // one unit.
    dst.resize(src.size());
    QChar *out = dst.data();
    for (qsizetype i = 0; i < src.size(); ++i) {
        const char16_t u = src[i].unicode();
        if (u < 0x80)
            out[i] = QChar(char16_t((u >= 'a' && u <= 'z') ? u - 32 : u));
        else if (u >= 0x0430 && u <= 0x044F)  // а..я
            out[i] = QChar(char16_t(u - 0x20));
        else
            out[i] = Cp1251::upper(src[i]);
    }
}

} // namespace

QList<int> TReaderTree::findContaining(const QString &text) const
{
    QString needle;
    upperInto(text, needle);
    QList<int> found;
    QString upper;
    for (int id : m_order) {
        upperInto(m_nodes[id].text, upper);
        // An empty needle is contained in every text, so empty input returns every node.
        if (upper.contains(needle))
            found.append(id);
    }
    return found;
}

bool TReaderTree::captionStartsWith(const QString &caption, const QString &typed)
{
    // Empty typed text never matches, and a caption shorter than the typed text cannot begin with
    // it.
    if (typed.isEmpty() || caption.size() < typed.size())
        return false;
    return Cp1251::equalsNoCase(Cp1251::upper(QStringView(caption).left(typed.size())), typed);
}

QModelIndex TReaderTree::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    const QList<int> &list = parent.isValid() ? m_nodes[idOf(parent)].children : m_roots;
    if (row >= list.size())
        return {};
    return createIndex(row, 0, quintptr(list[row]));
}

QModelIndex TReaderTree::parent(const QModelIndex &child) const
{
    const int id = idOf(child);
    if (id < 0)
        return {};
    return indexOf(m_nodes[id].parent);
}

int TReaderTree::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    return int(parent.isValid() ? m_nodes[idOf(parent)].children.size() : m_roots.size());
}

int TReaderTree::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant TReaderTree::data(const QModelIndex &index, int role) const
{
    const int id = idOf(index);
    if (id < 0)
        return {};
    const Node &n = m_nodes[id];
    switch (role) {
    case Qt::DisplayRole:
        return n.text;
    case Qt::DecorationRole:
        // An image index outside the list shows no icon.
        if (n.image >= 0 && n.image < m_images.size())
            return m_images[n.image];
        return {};
    case NodeIdRole:
        return id;
    case ImageRole:
        return n.image;
    default:
        return {};
    }
}

Qt::ItemFlags TReaderTree::flags(const QModelIndex &index) const
{
    return index.isValid() ? (Qt::ItemIsEnabled | Qt::ItemIsSelectable) : Qt::NoItemFlags;
}
