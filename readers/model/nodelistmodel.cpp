/*
 * Flat Qt list model over node ids of a reader tree. setNodes replaces every row in one model
 * reset. Each row shows its node's text and gives the id under NodeIdRole; rows or ids out of
 * range yield an empty value.
 */
#include "nodelistmodel.h"

#include "readers/model/readertree.h"

TNodeListModel::TNodeListModel(const TReaderTree *tree, QObject *parent)
    : QAbstractListModel(parent)
    , m_tree(tree)
{
}

void TNodeListModel::setNodes(const QList<int> &nodes)
{
    beginResetModel();
    m_nodes = nodes;
    endResetModel();
}

int TNodeListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_nodes.size());
}

QVariant TNodeListModel::data(const QModelIndex &index, int role) const
{
    const int id = nodeAt(index.row());
    if (id < 0 || id >= m_tree->nodeCount())
        return {};
    if (role == Qt::DisplayRole)
        return m_tree->node(id).text;
    if (role == TReaderTree::NodeIdRole)
        return id;
    return {};
}
