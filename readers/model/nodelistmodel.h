#pragma once

#include <QAbstractListModel>
#include <QList>

class TReaderTree;

// A list of tree nodes shown by their texts (the search results); each row
// keeps its node.
class TNodeListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit TNodeListModel(const TReaderTree *tree, QObject *parent = nullptr);

    void setNodes(const QList<int> &nodes);
    void clear() { setNodes({}); }
    const QList<int> &nodes() const { return m_nodes; }
    int nodeAt(int row) const { return (row >= 0 && row < m_nodes.size()) ? m_nodes[row] : -1; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    const TReaderTree *m_tree;
    QList<int> m_nodes;
};
