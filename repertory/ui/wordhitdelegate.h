#pragma once

#include <QStyledItemDelegate>

// Paints a row of the word-search hits: the view's style draws the
// background, selection and check box; the name follows with the words the
// query matched in bold on a light marker colour.
class TWordHitDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The colour behind a matched word (not on a selected row).
    static QColor MarkerColor();

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
