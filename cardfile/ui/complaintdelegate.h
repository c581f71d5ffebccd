#pragma once

#include <QStyledItemDelegate>

// The complaint grid's cells: one line each. A cell paints at most the text
// that fits a line (laying out a complaint of a megabyte for every paint
// froze the visit window), and its editor takes the whole complaint (a line
// field keeps 32767 characters by default and would cut a longer one).
class TComplaintDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
