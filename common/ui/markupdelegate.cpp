/*
 * Draws and measures list-item text that carries markup, split into styled, coloured runs by
 * MarkupItemRuns. TMarkupDelegate::paint lets the style draw the item with its text cleared,
 * through DrawItemWithoutText. It then centres one line of the font's height in the returned text
 * rectangle and draws the runs clipped to that rectangle. sizeHint asks the base delegate for the
 * size of the tag-free text and widens it by however much the styled runs exceed that plain width.
 * DrawMarkupItem and MarkupItemWidth measure each run with the same styled font and
 * blank-substituted text, so drawn and measured widths agree.
 */
#include "markupdelegate.h"

#include "common/model/markup.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

namespace {

// Each flag is set from the run's style alone, so a bold or italic base font loses that flag in
// runs of another style.
QFont styledFont(const QFont &font, MarkupStyle style)
{
    QFont f = font;
    f.setBold(style == MarkupStyle::Bold);
    f.setItalic(style == MarkupStyle::Italic);
    f.setUnderline(style == MarkupStyle::Underline);
    return f;
}

// A word keeps the whitespace that ended it; tabs and line breaks draw as blanks.
QString drawable(QString text)
{
    for (QChar &c : text)
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    return text;
}

} // namespace

void DrawMarkupItem(QPainter *painter, const QRect &rect, const QString &text, const QFont &font, const QColor &color,
                    const QBrush &background)
{
    if (background.style() != Qt::NoBrush)
        painter->fillRect(rect, background);
    int x = rect.left();
    for (const TMarkupRun &run : MarkupItemRuns(text, color)) {
        const QFont f = styledFont(font, run.style);
        const QFontMetrics fm(f);
        const QString shown = drawable(run.text);
        painter->setFont(f);
        painter->setPen(run.color);
        // The baseline is the top plus the ascent, so rect gives the top of the line; runs sit
        // side by side because x advances by each run's measured width.
        painter->drawText(QPoint(x, rect.top() + fm.ascent()), shown);
        x += fm.horizontalAdvance(shown);
    }
}

int MarkupItemWidth(const QString &text, const QFont &font)
{
    int width = 0;
    // Colour has no effect on width, so any colour serves here.
    for (const TMarkupRun &run : MarkupItemRuns(text, Qt::black))
        width += QFontMetrics(styledFont(font, run.style)).horizontalAdvance(drawable(run.text));
    return width;
}

TItemText DrawItemWithoutText(QPainter *painter, QStyleOptionViewItem opt, const QModelIndex &index)
{
    TItemText item;
    item.text = opt.text;
    item.font = opt.font;
    // Clearing the text before drawControl keeps the style from drawing the raw text, tags
    // included, under the markup.
    opt.text.clear();
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    // Disabled wins over everything; otherwise an active window gives Normal and an inactive one
    // Inactive.
    const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (opt.state & QStyle::State_Active) ? QPalette::Normal
                                                                            : QPalette::Inactive;
    item.selected = opt.state & QStyle::State_Selected;
    item.color = opt.palette.color(group, QPalette::Text);
    const QVariant fore = index.data(Qt::ForegroundRole);
    if (fore.canConvert<QBrush>() && fore.value<QBrush>().style() != Qt::NoBrush)
        item.color = fore.value<QBrush>().color();
    // Selection overrides the item's foreground role, so the text keeps the highlight's text
    // colour.
    if (item.selected)
        item.color = opt.palette.color(group, QPalette::HighlightedText);

    opt.text = item.text; // the text rectangle depends on there being text
    item.rect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    // For example, a focus-frame margin of 2 gives 3, narrowing the text rectangle by 3 pixels on
    // each side.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    item.rect.adjust(margin, 0, -margin, 0);
    return item;
}

void TMarkupDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const TItemText item = DrawItemWithoutText(painter, opt, index);
    const int lineHeight = QFontMetrics(item.font).height();
    // Vertical centring: a rectangle 24 high with a 16-pixel line puts the line at top + 4. A
    // rectangle shorter than one line starts the line at its top, and the clip cuts the bottom.
    const QRect line(item.rect.left(), item.rect.top() + qMax(0, (item.rect.height() - lineHeight) / 2),
                     item.rect.width(), lineHeight);
    painter->save();
    // The clip keeps long text from painting past the item into neighbouring cells.
    painter->setClipRect(item.rect, Qt::IntersectClip);
    DrawMarkupItem(painter, line, item.text, item.font, item.color);
    painter->restore();
}

QSize TMarkupDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    opt.text = StripMarkup(text);
    QSize size = QStyledItemDelegate::sizeHint(opt, index);
    // For example, a plain width of 100 and a markup width of 130 add 30; a narrower markup width
    // subtracts nothing.
    const int plain = QFontMetrics(opt.font).horizontalAdvance(opt.text);
    size.setWidth(size.width() + qMax(0, MarkupItemWidth(text, opt.font) - plain));
    return size;
}
