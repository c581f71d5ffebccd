/*
 * Shows one level of the rubric cascade as a flat Qt list. ShowTop, ShowChildren and Clear each
 * reset the model and leave at most one of the repertory and the parent rubric set, and RubricAt
 * reads rows from whichever one is set. The tick, the background and the flags come from three
 * free functions that the other rubric lists share. Ticking a box never changes the rubric:
 * setData passes the request on through checkRequested, then makes the view read the rubric's
 * state back.
 */
#include "rubriclistmodel.h"

#include "repertory.h"

#include <QBrush>
#include <QColor>

TRubricListModel::TRubricListModel(int level, QObject *parent) : QAbstractListModel(parent), m_level(level) {}

void TRubricListModel::ShowTop(const TRepertory *repertory)
{
    beginResetModel();
    m_repertory = repertory;
    m_parent = nullptr;
    endResetModel();
}

void TRubricListModel::ShowChildren(const TSymptom *parent)
{
    beginResetModel();
    m_repertory = nullptr;
    m_parent = parent;
    endResetModel();
}

void TRubricListModel::Clear()
{
    beginResetModel();
    m_repertory = nullptr;
    m_parent = nullptr;
    endResetModel();
}

TSymptom *TRubricListModel::RubricAt(int row) const
{
    if (m_repertory)
        return m_repertory->Top(row);
    if (m_parent)
        return m_parent->Child(row);
    return nullptr;
}

void TRubricListModel::RefreshChecks()
{
    // An empty list has no row to name in dataChanged, so nothing is sent.
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1), {Qt::CheckStateRole});
}

int TRubricListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so no row has child rows.
    if (parent.isValid())
        return 0;
    if (m_repertory)
        return m_repertory->TopCount();
    return m_parent ? m_parent->ChildCount() : 0;
}

QVariant TRubricListModel::data(const QModelIndex &index, int role) const
{
    const TSymptom *s = RubricAt(index.row());
    if (!s)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return s->Caption();
    case Qt::CheckStateRole:
        return RubricCheckState(*s, m_level);
    case Qt::BackgroundRole:
        return RubricBackground(*s);
    default:
        return {};
    }
}

Qt::ItemFlags TRubricListModel::flags(const QModelIndex &index) const
{
    return RubricFlags(QAbstractListModel::flags(index), RubricAt(index.row()), m_level);
}

bool TRubricListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !RubricAt(index.row()))
        return false;
    // Only Qt::Checked asks for the rubric to be chosen; any other value asks for it to be
    // cleared.
    emit checkRequested(index.row(), value.toInt() == Qt::Checked);
    // Whatever the page decided, the box shows the rubric's state again.
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

QVariant RubricCheckState(const TSymptom &s, int level)
{
    // An empty QVariant makes the view draw no box at all.
    if (s.IsComment())
        return {};
    if (level == 0 || !s.HasRemedies())
        return Qt::PartiallyChecked;
    return s.Chosen() ? Qt::Checked : Qt::Unchecked;
}

QVariant RubricBackground(const TSymptom &s)
{
    return s.IsComment() ? QVariant(QBrush(QColor(236, 236, 236))) : QVariant();
}

Qt::ItemFlags RubricFlags(Qt::ItemFlags flags, const TSymptom *s, int level)
{
    // Level 0, comments and a missing rubric never get a box the user can change.
    if (s && level > 0 && !s->IsComment())
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}
