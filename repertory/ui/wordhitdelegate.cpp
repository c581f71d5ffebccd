#include "wordhitdelegate.h"

#include "repertory/model/wordhitmodel.h"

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
    const QString text = opt.text;
    opt.text.clear();
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (opt.state & QStyle::State_Active) ? QPalette::Normal
                                                                            : QPalette::Inactive;
    const bool selected = opt.state & QStyle::State_Selected;
    const QColor color = opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);

    opt.text = text; // the text rectangle depends on there being text
    QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    textRect.adjust(margin, 0, -margin, 0);
    const QFontMetrics plainMetrics(opt.font);
    const int top = textRect.top() + qMax(0, (textRect.height() - plainMetrics.height()) / 2);

    // The name in pieces: plain text between the marked words.
    QList<std::pair<int, int>> marks;
    for (const QVariant &v : index.data(TWordHitModel::HighlightRole).toList()) {
        const QPoint p = v.toPoint();
        if (p.x() >= 0 && p.y() > 0 && p.x() + p.y() <= text.size())
            marks.append({p.x(), p.y()});
    }
    QFont bold = opt.font;
    bold.setBold(true);
    const QFontMetrics boldMetrics(bold);

    painter->save();
    painter->setClipRect(textRect, Qt::IntersectClip);
    painter->setPen(color);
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
        painter->setFont(marked ? bold : opt.font);
        painter->drawText(QPoint(x, top + fm.ascent()), piece);
        x += width;
    };
    for (const auto &[start, length] : marks) {
        if (start < at)
            continue;
        drawPiece(at, start, false);
        drawPiece(start, start + length, true);
        at = start + length;
    }
    drawPiece(at, static_cast<int>(text.size()), false);
    painter->restore();
}
