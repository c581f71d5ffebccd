#pragma once

#include <QStyledItemDelegate>

// Cells of one line in the visit window's lists: a cell paints and measures
// at most the text that fits a line (laying out a text of a megabyte for
// every paint froze the visit window). The item keeps its whole text.
class TShortTextDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

// The complaint grid's cells: one line each, and an editor that takes the
// whole complaint (a line field keeps 32767 characters by default and would
// cut a longer one).
class TComplaintDelegate : public TShortTextDelegate
{
public:
    using TShortTextDelegate::TShortTextDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
