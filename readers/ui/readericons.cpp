/*
 * Draws the readers' tree images and the copy command's icon at run time on 32-by-32 transparent
 * pixmaps, so no image files are needed. draw() paints one of a few simple shapes filled with a
 * given colour and outlined in a darker shade of it. encyclopedia() and handbook() return lists
 * whose positions are the image indexes, and copy() draws its own two-sheet picture but hands it
 * over only as the fallback for the desktop theme's icon.
 */
#include "readericons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace ReaderIcons {

namespace {

enum class Shape { Book, Leaf, Cross, Page, Dot };

QIcon draw(Shape shape, const QColor &color)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The outline is the fill colour darkened: darker(150) divides its brightness by 1.5, so each
    // shape reads against both light and dark backgrounds.
    p.setPen(QPen(color.darker(150), 2));
    p.setBrush(color);
    switch (shape) {
    case Shape::Book:
        p.drawRoundedRect(QRectF(6, 4, 20, 24), 3, 3);
        // The book's two text lines are white over the coloured cover, so the pen is switched
        // after the outlined rectangle is drawn.
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(QPointF(11, 10), QPointF(22, 10));
        p.drawLine(QPointF(11, 15), QPointF(22, 15));
        break;
    case Shape::Leaf: {
        // Two cubic curves run from the lower-left point up to the upper-right tip and back,
        // closing the leaf; a thinner, darker line then draws the midrib.
        QPainterPath leaf;
        leaf.moveTo(6, 26);
        leaf.cubicTo(6, 8, 18, 4, 27, 4);
        leaf.cubicTo(27, 16, 22, 27, 6, 26);
        p.drawPath(leaf);
        p.setPen(QPen(color.darker(170), 1.5));
        p.drawLine(QPointF(7, 25), QPointF(22, 9));
        break;
    }
    case Shape::Cross:
        p.drawRoundedRect(QRectF(12, 4, 8, 24), 2, 2);
        p.drawRoundedRect(QRectF(4, 12, 24, 8), 2, 2);
        // The two rounded bars overlap in the middle, where their outlines would cross; a pen-less
        // square in the fill colour covers those inner lines so the cross looks like one piece.
        p.setPen(Qt::NoPen);
        p.drawRect(QRectF(13, 13, 6, 6));
        break;
    case Shape::Page:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(8, 4, 17, 24));
        p.setPen(QPen(color, 2));
        // The lines fall at y 10, 15 and 20; the next step, 25, passes 22, so the page has three
        // lines.
        for (int y = 10; y <= 22; y += 5)
            p.drawLine(QPointF(11, y), QPointF(22, y));
        break;
    case Shape::Dot:
        p.drawEllipse(QRectF(10, 10, 12, 12));
        break;
    }
    p.end();
    return QIcon(pm);
}

} // namespace

QList<QIcon> encyclopedia()
{
    return {draw(Shape::Leaf, QColor(96, 150, 80)), draw(Shape::Dot, QColor(70, 120, 170))};
}

QList<QIcon> handbook()
{
    // Indexes 3 to 9 all hold the same grey dot, so every image index from 0 to 9 has an icon.
    return {draw(Shape::Book, QColor(40, 90, 150)), draw(Shape::Cross, QColor(200, 50, 45)),
            draw(Shape::Page, QColor(110, 110, 110)), draw(Shape::Dot, QColor(150, 150, 150)),
            draw(Shape::Dot, QColor(150, 150, 150)), draw(Shape::Dot, QColor(150, 150, 150)),
            draw(Shape::Dot, QColor(150, 150, 150)), draw(Shape::Dot, QColor(150, 150, 150)),
            draw(Shape::Dot, QColor(150, 150, 150)), draw(Shape::Dot, QColor(150, 150, 150))};
}

QIcon copy()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor edge(70, 80, 100);
    p.setPen(QPen(edge, 2));
    // The second sheet is offset by 8 and 6 pixels and drawn after the first, so it lies on top.
    // Each sheet gets a white fill and light lines every 4 pixels, from 6 below its top to 3 above
    // its bottom. For the first sheet (top 3, bottom 23) that is y 9, 13 and 17, because 21 is not
    // below 20.
    for (const QRectF &sheet : {QRectF(4, 3, 16, 20), QRectF(12, 9, 16, 20)}) {
        p.setBrush(Qt::white);
        p.drawRoundedRect(sheet, 2, 2);
        p.setPen(QPen(edge.lighter(160), 1.5));
        for (qreal y = sheet.top() + 6; y < sheet.bottom() - 3; y += 4)
            p.drawLine(QPointF(sheet.left() + 4, y), QPointF(sheet.right() - 4, y));
        // The outline pen is restored before the next sheet, whose border would otherwise be drawn
        // in the light line colour.
        p.setPen(QPen(edge, 2));
    }
    p.end();
    // The theme's "edit-copy" icon wins when the desktop has one; the drawn pixmap is used only
    // when it does not.
    return QIcon::fromTheme(QStringLiteral("edit-copy"), QIcon(pm));
}

} // namespace ReaderIcons
