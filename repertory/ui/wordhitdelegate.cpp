/*
 * Paints a word-search hit. DrawItemWithoutText lets the style draw everything but the text and
 * returns the text's rect, font, colour and selection state. The text is then drawn piece by piece
 * from left to right: plain runs in the item font, and the ranges given by HighlightRole in bold.
 * A bold range has MarkerColor behind it unless the row is selected. Each highlight point holds a
 * start in x and a length in y.
 */
#include "wordhitdelegate.h"

#include "repertory/model/wordhitmodel.h"

#include "common/ui/markupdelegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPoint>

QColor TWordHitDelegate::MarkerColor()
{
    return QColor(255, 236, 140);
}

void TWordHitDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const TItemText item = DrawItemWithoutText(painter, opt, index);
    const QString &text = item.text;
    const bool selected = item.selected;
    const QRect &textRect = item.rect;
    const QFontMetrics plainMetrics(item.font);
    // The text is centred vertically by the plain font's height; bold pieces use the same top.
    const int top = textRect.top() + qMax(0, (textRect.height() - plainMetrics.height()) / 2);

    // The name in pieces: plain text between the marked words.
    QList<std::pair<int, int>> marks;
    for (const QVariant &v : index.data(TWordHitModel::HighlightRole).toList()) {
        const QPoint p = v.toPoint();
        // A range is kept only if it starts at 0 or later, has a positive length and ends within
        // the text.
        if (p.x() >= 0 && p.y() > 0 && p.x() + p.y() <= text.size())
            marks.append({p.x(), p.y()});
    }
    QFont bold = item.font;
    bold.setBold(true);
    const QFontMetrics boldMetrics(bold);

    painter->save();
    // The clip keeps a long name from running past the text rect.
    painter->setClipRect(textRect, Qt::IntersectClip);
    painter->setPen(item.color);
    int x = textRect.left();
    int at = 0;
    auto drawPiece = [&](int from, int to, bool marked) {
        if (to <= from)
            return;
        const QString piece = text.mid(from, to - from);
        const QFontMetrics &fm = marked ? boldMetrics : plainMetrics;
        const int width = fm.horizontalAdvance(piece);
        if (marked && !selected)
            painter->fillRect(QRect(x, top, width, fm.height()), MarkerColor());
        painter->setFont(marked ? bold : item.font);
        painter->drawText(QPoint(x, top + fm.ascent()), piece);
        x += width;
    };
    for (const auto &[start, length] : marks) {
        // Ranges are taken in the order given. A range that starts inside an earlier one is
        // dropped whole: for example, (0,3) then (2,2) draws only the first.
        if (start < at)
            continue;
        drawPiece(at, start, false);
        drawPiece(start, start + length, true);
        at = start + length;
    }
    // The text after the last marked range.
    drawPiece(at, static_cast<int>(text.size()), false);
    painter->restore();
}
