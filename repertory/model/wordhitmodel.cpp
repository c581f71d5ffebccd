/*
 * Lists the rubrics a word query finds across several repertory pages as one flat Qt list of
 * (page, rubric) pairs. Pages come in the order SetPages gave, and each page's hits come in the
 * order SearchWords returns them. Search keeps the query so that data can mark its words later.
 * Full names are built in data for each row asked for rather than stored. Ticks work as in the
 * rubric lists.
 */
#include "wordhitmodel.h"

#include "repertorypage.h"
#include "rubriclistmodel.h"

#include "common/model/markup.h"

#include <QBrush>
#include <QColor>
#include <QPoint>

#include <algorithm>

TWordHitModel::TWordHitModel(QObject *parent) : QAbstractListModel(parent) {}

void TWordHitModel::SetPages(std::vector<TRepertoryPage *> pages)
{
    beginResetModel();
    // The old hits belong to the old pages, so they are dropped, while the query is kept.
    m_pages = std::move(pages);
    m_hits.clear();
    endResetModel();
}

void TWordHitModel::Search(const QString &text)
{
    beginResetModel();
    m_query = TWordQuery(text);
    m_hits.clear();
    for (TRepertoryPage *page : m_pages)
        if (page)
            for (TSymptom *s : page->SearchWords(m_query))
                m_hits.push_back({page, s});
    endResetModel();
}

void TWordHitModel::Clear()
{
    beginResetModel();
    m_query = TWordQuery();
    m_hits.clear();
    endResetModel();
}

int TWordHitModel::HitCountOnPage(int pageIndex) const
{
    // This makes a linear pass over all hits on each call.
    return static_cast<int>(
        std::count_if(m_hits.begin(), m_hits.end(), [&](const Hit &h) { return h.Page->PageIndex() == pageIndex; }));
}

TRepertoryPage *TWordHitModel::PageAt(int row) const
{
    return row >= 0 && row < HitCount() ? m_hits[static_cast<size_t>(row)].Page : nullptr;
}

TSymptom *TWordHitModel::RubricAt(int row) const
{
    // It uses the same bounds as PageAt, so a row with a page always has a rubric, which
    // FullNameAt relies on.
    return row >= 0 && row < HitCount() ? m_hits[static_cast<size_t>(row)].Symptom : nullptr;
}

QString TWordHitModel::FullNameAt(int row) const
{
    const TRepertoryPage *page = PageAt(row);
    if (!page)
        return {};
    return StripMarkup(page->Repertory.SymptomFullName(RubricAt(row)->Id(), false, false));
}

void TWordHitModel::RefreshChecks()
{
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1), {Qt::CheckStateRole});
}

int TWordHitModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : HitCount();
}

QVariant TWordHitModel::data(const QModelIndex &index, int role) const
{
    const TSymptom *s = RubricAt(index.row());
    if (!s)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return FullNameAt(index.row());
    case Qt::ToolTipRole:
        return QString(StripMarkup(PageAt(index.row())->SourceMarker) + u' ' + FullNameAt(index.row()));
    case HighlightRole: {
        QVariantList spans;
        // The spans are taken on the same markup-free name that DisplayRole shows, so their
        // character positions fit the displayed text.
        for (const auto &[start, length] : m_query.Highlights(FullNameAt(index.row())))
            spans.append(QPoint(start, length));
        return spans;
    }
    case Qt::CheckStateRole:
        // The rubric's own level is used because one hit list mixes levels; a level-0 hit gets the
        // greyed box.
        return RubricCheckState(*s, s->Level());
    case Qt::BackgroundRole:
        return RubricBackground(*s);
    default:
        return {};
    }
}

Qt::ItemFlags TWordHitModel::flags(const QModelIndex &index) const
{
    const TSymptom *s = RubricAt(index.row());
    // With no rubric, level 0 keeps the row from being checkable.
    return RubricFlags(QAbstractListModel::flags(index), s, s ? s->Level() : 0);
}

bool TWordHitModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !RubricAt(index.row()))
        return false;
    emit checkRequested(index.row(), value.toInt() == Qt::Checked);
    // Whatever the page decided, the box shows the rubric's state again.
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}
