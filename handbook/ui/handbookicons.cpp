/*
 * Draws the handbook's 28 shared pictures with QPainter at run time and hands them out as icons.
 * images() builds the list once, on its first call, by running draw for each index at 16 and 32
 * pixels. draw picks a picture by index, and the small helpers paint the repeated shapes in the
 * colour they are given. command() maps a fixed set of action names to indices of that same list,
 * so calling it first builds the list too.
 */
#include "handbookicons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Every picture starts on a fully transparent square, because a new QPixmap's contents are
// undefined and whatever is not painted must let the background show through.
QPixmap canvas(int size = 16)
{
    QPixmap p(size, size);
    p.fill(Qt::transparent);
    return p;
}

// A closed folder is a body with a tab on top; open adds a lighter, slanted flap over the lower
// front. Outlines use a darker shade of the fill, and the .5 coordinates put 1-pixel pen lines on
// pixel centres so they stay sharp.
void folder(QPainter &p, const QColor &c, bool open)
{
    p.setPen(QPen(c.darker(160), 1));
    p.setBrush(c);
    p.drawRect(QRectF(1.5, 4.5, 13, 9));
    p.drawRect(QRectF(1.5, 2.5, 5, 2));
    if (open) {
        p.setBrush(c.lighter(130));
        QPolygonF flap{{3.5, 7.5}, {15.5, 7.5}, {13.5, 13.5}, {1.5, 13.5}};
        p.drawPolygon(flap);
    }
}

// Open gives two white pages side by side, each with three ruled lines at y 6, 8 and 10 in the
// book's colour; closed gives a rounded cover with a white label.
void book(QPainter &p, const QColor &c, bool open)
{
    p.setPen(QPen(c.darker(170), 1));
    if (open) {
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 3.5, 6, 10));
        p.drawRect(QRectF(8.5, 3.5, 6, 10));
        p.setPen(QPen(c, 1));
        for (int y = 6; y <= 11; y += 2) {
            p.drawLine(QPointF(3, y), QPointF(6.5, y));
            p.drawLine(QPointF(10, y), QPointF(13.5, y));
        }
        return;
    }
    p.setBrush(c);
    p.drawRoundedRect(QRectF(3.5, 1.5, 10, 13), 1, 1);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(5.5, 4.5, 6, 3));
}

void page(QPainter &p, const QColor &lines)
{
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(Qt::white);
    QPolygonF sheet{{3.5, 1.5}, {10.5, 1.5}, {13.5, 4.5}, {13.5, 14.5}, {3.5, 14.5}};
    p.drawPolygon(sheet);
    p.setPen(QPen(lines, 1));
    for (int y = 5; y <= 12; y += 2)
        p.drawLine(QPointF(5, y + 0.5), QPointF(12, y + 0.5));
}

// A filled circle with a small white hole in the middle.
void disc(QPainter &p, const QColor &c)
{
    p.setPen(QPen(c.darker(150), 1));
    p.setBrush(c);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(6, 6, 4, 4));
}

// Coordinates lie on a 16-unit square, and images() scales the painter for the larger size.
// Antialiasing is needed for the curves and the diagonal edges.
void draw(int i, QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);
    switch (i) {
    case 0: folder(p, QColor(240, 200, 90), false); break;
    case 1: folder(p, QColor(240, 200, 90), true); break;
    case 2: {  // a picture: a framed landscape
        p.setPen(QPen(QColor(80, 80, 80), 1));
        p.setBrush(QColor(200, 230, 250));
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.setBrush(QColor(90, 160, 80));
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF{{2, 13}, {7, 7}, {10, 10}, {12, 8}, {14, 13}});
        p.setBrush(QColor(250, 200, 40));
        p.drawEllipse(QRectF(10, 3.5, 3, 3));
        break;
    }
    case 3: folder(p, QColor(180, 180, 200), false); break;
    case 4: book(p, QColor(150, 60, 50), false); break;
    case 5: book(p, QColor(150, 60, 50), true); break;
    case 6: page(p, QColor(120, 140, 200)); break;
    case 7: {  // a remedy bottle
        p.setPen(QPen(QColor(60, 90, 60), 1));
        p.setBrush(QColor(120, 180, 120));
        p.drawRoundedRect(QRectF(4.5, 5.5, 7, 9), 2, 2);
        p.setBrush(QColor(140, 100, 60));
        p.drawRect(QRectF(6, 2, 4, 3.5));
        break;
    }
    case 8: {  // a chapter mark: the paragraph sign (a triangle would pass for the tree's expand arrow)
        const QColor blue(60, 120, 200);
        p.setPen(Qt::NoPen);
        p.setBrush(blue);
        p.drawEllipse(QRectF(2.5, 2, 7, 7));
        p.drawRect(QRectF(6, 2, 8, 1.5));
        p.drawRect(QRectF(8, 2, 1.6, 12.5));
        p.drawRect(QRectF(11.5, 2, 1.6, 12.5));
        break;
    }
    case 9: page(p, QColor(200, 120, 120)); break;
    case 10: {  // a lecture: a microphone
        p.setPen(QPen(QColor(60, 60, 60), 1.2));
        p.setBrush(QColor(210, 130, 40));
        p.drawRoundedRect(QRectF(5.5, 1.5, 5, 8), 2.5, 2.5);
        p.setBrush(Qt::NoBrush);
        // Qt angles are in sixteenths of a degree: starting at 180 degrees and sweeping 180 more
        // draws the lower half, the holder under the microphone head.
        p.drawArc(QRectF(3.5, 4.5, 9, 8), 180 * 16, 180 * 16);
        p.drawLine(QPointF(8, 12.5), QPointF(8, 14.5));
        p.drawLine(QPointF(5, 14.5), QPointF(11, 14.5));
        break;
    }
    case 11: {  // a sound: a note
        p.setPen(QPen(QColor(40, 40, 120), 1.5));
        p.drawLine(QPointF(10, 2), QPointF(10, 11));
        p.drawLine(QPointF(10, 2), QPointF(14, 4));
        p.setBrush(QColor(40, 40, 120));
        p.drawEllipse(QRectF(5, 9.5, 5, 4));
        break;
    }
    case 12: disc(p, QColor(190, 190, 210)); break;
    case 13: {  // a person
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(90, 120, 170));
        p.drawEllipse(QRectF(5, 1.5, 6, 6));
        p.drawRoundedRect(QRectF(3, 8.5, 10, 6.5), 3, 3);
        break;
    }
    case 14: {  // a heart
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(210, 50, 60));
        QPainterPath h;
        h.moveTo(8, 14);
        // Two curves run from the bottom point out to the left lobe and in to the dip at (8, 4.5),
        // then mirror back down on the right.
        h.cubicTo(-2, 7, 3, -1, 8, 4.5);
        h.cubicTo(13, -1, 18, 7, 8, 14);
        p.drawPath(h);
        break;
    }
    case 15: {  // a leaf
        p.setPen(QPen(QColor(40, 100, 40), 1));
        p.setBrush(QColor(110, 180, 80));
        QPainterPath l(QPointF(2, 14));
        l.cubicTo(2, 4, 8, 1, 14, 2);
        l.cubicTo(14, 9, 9, 14, 2, 14);
        p.drawPath(l);
        break;
    }
    case 16: {  // a fragment: a note with a folded corner
        p.setPen(QPen(QColor(150, 130, 40), 1));
        p.setBrush(QColor(255, 240, 140));
        p.drawPolygon(QPolygonF{{2.5, 2.5}, {13.5, 2.5}, {13.5, 10.5}, {9.5, 14.5}, {2.5, 14.5}});
        p.setPen(QPen(QColor(150, 130, 40), 1));
        p.drawLine(QPointF(4.5, 6), QPointF(11.5, 6));
        p.drawLine(QPointF(4.5, 9), QPointF(9.5, 9));
        break;
    }
    case 17: {  // a star
        QPolygonF star;
        // Ten points alternate between radius 7 (the tips) and radius 3 (the notches), 36 degrees
        // apart, starting straight up from the centre (8, 8.5).
        for (int k = 0; k < 10; ++k) {
            const double r = (k % 2) ? 3 : 7, a = -M_PI / 2 + k * M_PI / 5;
            star << QPointF(8 + r * std::cos(a), 8.5 + r * std::sin(a));
        }
        p.setPen(QPen(QColor(180, 130, 0), 1));
        p.setBrush(QColor(250, 200, 30));
        p.drawPolygon(star);
        break;
    }
    case 18: {  // a bookmark ribbon
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 40, 40));
        p.drawPolygon(QPolygonF{{4, 1}, {12, 1}, {12, 15}, {8, 11}, {4, 15}});
        break;
    }
    default: {
        // The rest: coloured books and tabs, the three section groups among them.
        static const QColor colours[] = {QColor(100, 100, 100), QColor(60, 140, 160), QColor(140, 80, 160),
                                         QColor(200, 120, 40),  QColor(80, 80, 180),  QColor(160, 60, 100),
                                         QColor(46, 125, 50),   QColor(30, 90, 170),  QColor(200, 110, 20)};
        // Indices 19 to 27 take colours 0 to 8 in order; for example, 25 takes (25 − 19) % 9 = 6,
        // the green.
        book(p, colours[(i - 19) % 9], false);
        break;
    }
    }
}

} // namespace

namespace HandbookIcons {

QList<QIcon> images()
{
    // The list is built once and kept; later calls return the same pictures, so an index used by
    // the trees keeps naming the same image.
    static QList<QIcon> list;
    if (list.isEmpty())
        for (int i = 0; i < 28; ++i) {
            QIcon icon;
            // Each icon holds a 16-pixel and a 32-pixel pixmap for normal and high-density
            // screens; scaling the painter by 2 lets draw keep its 16-unit coordinates.
            for (int scale : {1, 2}) {
                QPixmap pm = canvas(16 * scale);
                QPainter p(&pm);
                p.scale(scale, scale);
                draw(i, p);
                // The painter must finish before the pixmap is handed to the icon.
                p.end();
                icon.addPixmap(pm);
            }
            list << icon;
        }
    return list;
}

QIcon command(const char *name)
{
    static const struct
    {
        const char *name;
        int image;
    } map[] = {{"atlas", 2},  {"medg", 25}, {"meda", 26}, {"carts", 13}, {"lect", 27},
               {"fav", 17},   {"about", 20}, {"exit", 21}, {"bookmark", 18}, {"favadd", 16},
               {"sound", 11}, {"goto", 8}};
    // A linear search by byte comparison, so the name must match exactly, case included.
    for (const auto &m : map)
        if (qstrcmp(m.name, name) == 0)
            return images().value(m.image);
    // An unknown name gives an empty icon, and value() also gives an empty one for an index
    // outside the list.
    return {};
}

} // namespace HandbookIcons
