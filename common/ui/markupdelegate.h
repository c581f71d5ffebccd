#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QRect>
#include <QStyledItemDelegate>

class QPainter;

// Paints one list item whose text carries markup: fills rect with background
// (nothing for Qt::NoBrush), then draws the words left to right from the
// rectangle's top-left corner in font and color, each with the style and
// colour its leading tags give. Red, once set, lasts to the end of the item.
void DrawMarkupItem(QPainter *painter, const QRect &rect, const QString &text, const QFont &font, const QColor &color,
                    const QBrush &background = Qt::NoBrush);

// The width DrawMarkupItem needs for text.
int MarkupItemWidth(const QString &text, const QFont &font);

// The text part of a list item: what the view's style drew around it is done.
struct TItemText
{
    QString text; // the item's display text
    QRect rect;   // where the text goes, inside the style's margins
    QColor color; // the colour the style would draw it in (selection included)
    QFont font;
    bool selected = false;
};

// Lets the view's style paint the item of opt (filled by the delegate's
// initStyleOption) without its text: background, selection, check box, icon.
// Says where and how the text goes; an item's foreground colour, when set, is
// the text colour unless the item is selected.
TItemText DrawItemWithoutText(QPainter *painter, QStyleOptionViewItem opt, const QModelIndex &index);

// The item painter of every list, tree and check list that shows rubrics or
// remedies with markup. The view's style paints the background, selection,
// check box and icon; the text goes through DrawMarkupItem. An item's
// foreground colour, when set, is the colour its words start from.
class TMarkupDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
