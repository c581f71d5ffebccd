// Commands of the handbook: its part of the demo folder, and the listing of
// the trees a program folder gives.
#include "datatool.h"

#include "handbook/model/handbookdata.h"

#include "common/model/cp1251.h"
#include "common/model/safewrite.h"
#include "common/model/scramblefile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QtMath>

namespace {

// Decodes the whole file as UTF-8, splits it on LF and drops one trailing CR per line. A file that
// ends in a newline yields a final empty string, which callers skip as a blank line.
bool readUtf8Lines(const QString &path, QStringList *lines, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read \"") + path + QStringLiteral("\": ") + f.errorString();
        return false;
    }
    *lines = QString::fromUtf8(f.readAll()).split(u'\n');
    for (QString &l : *lines)
        if (l.endsWith(u'\r'))
            l.chop(1);
    return true;
}

// A content or catalogue file: scrambled in memory and written atomically.
bool writeScrambledBytes(const QString &target, QByteArray bytes, QString *error)
{
    // Creates the target's parent folder first, so callers may pass paths into folders that do not
    // exist yet. If mkpath fails, reason stays empty and the message ends after the colon.
    QString reason;
    if (!QDir().mkpath(QFileInfo(target).path()) || !WriteScrambled(target, bytes, &reason)) {
        *error = QStringLiteral("cannot write \"") + target + QStringLiteral("\": ") + reason;
        return false;
    }
    return true;
}

// Every line, the last included, gets CRLF after its CP1251 bytes. The file is written unscrambled
// and atomically.
bool writePlain(const QString &target, const QStringList &lines, QString *error)
{
    QByteArray bytes;
    for (const QString &l : lines)
        bytes += Cp1251::encode(l) + "\r\n";
    QString reason;
    if (!WriteFileAtomic(target, bytes, &reason)) {
        *error = QStringLiteral("cannot write \"") + target + QStringLiteral("\": ") + reason;
        return false;
    }
    return true;
}

// A LINK ("\Folder\file") as a path under the Data folder.
QString underData(const QString &outDir, const QString &link)
{
    // The link must begin with a backslash, because no separator is added after "Data". For
    // example, "\Атлас\arnica.jpg" becomes OUTDIR/Data/Атлас/arnica.jpg.
    QString rel = link;
    rel.replace(u'\\', u'/');
    return outDir + QStringLiteral("/Data") + rel;
}

// One article of the demo source, built up by readArticles and consumed by articlePage for its
// page and by articleNodes for its catalogue entries.
struct DemoArticle
{
    // The first four " | " fields of the "@@ " header, in this order.
    QString section, group, link, title;
    QStringList extra;                          // further catalogue keys of the article's node
    // One pair per "[anchor] heading" line, in file order; articleNodes numbers them from 1.
    QList<std::pair<QString, QString>> parts;   // anchor, heading
    // Body fragments in file order, starting with the title's h1; articlePage joins them with
    // CRLF.
    QStringList html;
};

QString escapeHtml(const QString &t)
{
    return t.toHtmlEscaped();
}

// A "@@ " line starts a new article, and any header fields past the fourth become extra catalogue
// keys. Later non-blank lines belong to the last article: "[anchor] heading" lines add a part and
// an h2, other lines add a p. Non-blank lines before the first header are skipped. Fewer than four
// header fields stops the read with an error.
bool readArticles(const QString &path, QList<DemoArticle> *out, QString *error)
{
    QStringList lines;
    if (!readUtf8Lines(path, &lines, error))
        return false;
    for (const QString &line : std::as_const(lines)) {
        if (line.startsWith(QStringLiteral("@@ "))) {
            const QStringList f = line.mid(3).split(QStringLiteral(" | "));
            if (f.size() < 4) {
                *error = QStringLiteral("articles.txt: short header: ") + line;
                return false;
            }
            DemoArticle a{f[0], f[1], f[2], f[3], f.mid(4), {}, {}};
            a.html << QStringLiteral("<h1>") + escapeHtml(a.title) + QStringLiteral("</h1>");
            out->append(a);
            continue;
        }
        if (line.trimmed().isEmpty() || out->isEmpty())
            continue;
        DemoArticle &a = out->last();
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            // For example, "[a2] Dosage" gives the anchor "a2" and the heading "Dosage".
            a.parts.append({line.mid(1, close - 1), line.mid(close + 1).trimmed()});
            a.html << QStringLiteral("<h2>") + escapeHtml(line) + QStringLiteral("</h2>");
        } else {
            a.html << QStringLiteral("<p>") + escapeHtml(line) + QStringLiteral("</p>");
        }
    }
    return true;
}

// The page declares windows-1251 and is encoded with Cp1251, so the declared charset matches the
// bytes. Lines end in CRLF, and the title is escaped both in title and in h1.
QByteArray articlePage(const DemoArticle &a)
{
    const QString page = QStringLiteral(
                             "<!DOCTYPE html>\r\n<html><head><meta charset=\"windows-1251\"><title>")
        + escapeHtml(a.title)
        + QStringLiteral("</title><style>body{font-family:Verdana,sans-serif;font-size:14px;margin:16px 24px;"
                         "line-height:1.45;color:#202020}h1{font-size:22px;color:#1d4f91}"
                         "h2{font-size:17px;color:#2f6b2f;margin-top:22px}</style></head><body>\r\n")
        + a.html.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n</body></html>\r\n");
    return Cp1251::encode(page);
}

// The catalogue nodes of one section's articles: a level-1 node per group,
// a level-2 node per article, a level-3 node per anchor.
QStringList articleNodes(const QList<DemoArticle> &articles, const QString &section)
{
    // A new level-1 node starts only when the group differs from the previous matching article's,
    // so groups must be consecutive in the source. g==0 forces the first node even for an empty
    // group name. For example, groups A, A, B give [1.], [1.1.], [1.2.], [2.], [2.1.]. Group icons
    // are 27 for LECT, 25 for MED and 26 otherwise, and anchors become [g.n.k.] nodes with icon 8.
    QStringList out;
    QString group;
    int g = 0, n = 0;
    for (const DemoArticle &a : articles) {
        if (a.section != section)
            continue;
        if (a.group != group || g == 0) {
            group = a.group;
            ++g;
            n = 0;
            out << QStringLiteral("[%1.]").arg(g) << QStringLiteral("CAPTION=") + group
                << QStringLiteral("ICON=%1").arg(section == QLatin1String("LECT") ? 27 : section == QLatin1String("MED") ? 25 : 26);
        }
        ++n;
        out << QStringLiteral("[%1.%2.]").arg(g).arg(n) << QStringLiteral("CAPTION=") + a.title
            << QStringLiteral("LINK=") + a.link;
        for (const QString &e : a.extra)
            out << e;
        int k = 0;
        for (const auto &[anchor, heading] : a.parts)
            out << QStringLiteral("[%1.%2.%3.]").arg(g).arg(n).arg(++k) << QStringLiteral("CAPTION=") + heading
                << QStringLiteral("LINK=") + a.link << QStringLiteral("ARTICLE=") + anchor << QStringLiteral("ICON=8");
    }
    return out;
}

// --- The atlas: pictures of our own drawing. ---

void drawStem(QPainter &p, QPointF from, QPointF to, const QColor &c, int leaves)
{
    // The cubic bows out from the start and back into the end through offset control points.
    // Leaves sit at equal fractions of the path's length, i/(leaves+1), so leaves=4 puts them at
    // 20%, 40%, 60% and 80%. Odd leaves point right and even ones left.
    p.setPen(QPen(c.darker(120), 5, Qt::SolidLine, Qt::RoundCap));
    QPainterPath stem(from);
    stem.cubicTo(from + QPointF(30, -80), to + QPointF(-30, 80), to);
    p.drawPath(stem);
    p.setPen(QPen(c.darker(150), 1.5));
    p.setBrush(c);
    for (int i = 1; i <= leaves; ++i) {
        const QPointF at = stem.pointAtPercent(i / qreal(leaves + 1));
        const qreal side = (i % 2) ? 1 : -1;
        QPainterPath leaf(at);
        leaf.quadTo(at + QPointF(side * 40, -40), at + QPointF(side * 80, -10));
        leaf.quadTo(at + QPointF(side * 40, 10), at);
        p.drawPath(leaf);
    }
}

// Petals are rotated evenly by 360/petals degrees. Each starts 0.6·heartR out from the centre, so
// its inner end is covered by the heart, which is drawn last for that reason.
void drawFlower(QPainter &p, QPointF c, int petals, qreal len, qreal width, const QColor &petal, const QColor &heart,
                qreal heartR)
{
    p.setPen(QPen(petal.darker(140), 1.2));
    p.setBrush(petal);
    for (int i = 0; i < petals; ++i) {
        p.save();
        p.translate(c);
        p.rotate(360.0 * i / petals);
        p.drawEllipse(QRectF(heartR * 0.6, -width / 2, len, width));
        p.restore();
    }
    p.setBrush(heart);
    p.setPen(QPen(heart.darker(150), 1.2));
    p.drawEllipse(c, heartR, heartR);
}

QImage atlasPicture(int which, const QString &title)
{
    // The seed depends only on which, so each picture comes out the same on every run; for
    // example, which 7 seeds 7·7919+17 = 55450. Only case 7 draws random numbers, and any which
    // beyond 7 draws the shell.
    QImage img(640, 480, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, 0, 480);
    bg.setColorAt(0, QColor(246, 248, 240));
    bg.setColorAt(1, QColor(226, 234, 214));
    p.fillRect(img.rect(), bg);
    const QColor green(88, 140, 70);
    QRandomGenerator rnd(quint32(which * 7919 + 17));
    switch (which) {
    case 0:  // calendula: orange many-petalled heads
        drawStem(p, {320, 440}, {320, 170}, green, 4);
        drawFlower(p, {320, 160}, 22, 70, 20, QColor(244, 150, 30), QColor(190, 90, 20), 28);
        drawStem(p, {200, 440}, {190, 270}, green, 2);
        drawFlower(p, {190, 262}, 18, 45, 14, QColor(250, 170, 40), QColor(180, 90, 20), 18);
        break;
    case 1:  // chamomile: white petals, yellow domes
        for (int i = 0; i < 3; ++i) {
            const QPointF top(180 + i * 140, 150 + (i % 2) * 60);
            drawStem(p, {QPointF(200 + i * 120, 450)}, top, green, 2);
            drawFlower(p, top, 16, 55, 14, Qt::white, QColor(246, 200, 40), 20);
        }
        break;
    case 2:  // St John's wort: yellow five-petal flowers with stamens
        drawStem(p, {320, 450}, {320, 140}, green, 6);
        for (const QPointF c : {QPointF(320, 130), QPointF(250, 180), QPointF(395, 185)}) {
            drawFlower(p, c, 5, 40, 26, QColor(250, 210, 40), QColor(230, 160, 20), 10);
            p.setPen(QPen(QColor(200, 120, 10), 1));
            for (int s = 0; s < 24; ++s) {
                // 24 rays at π/12 steps, which is every 15°, each 26 px long.
                const qreal a = s * M_PI / 12;
                p.drawLine(c, c + QPointF(qCos(a) * 26, qSin(a) * 26));
            }
        }
        break;
    case 3:  // arnica: yellow rayed heads
        drawStem(p, {330, 450}, {330, 160}, green, 2);
        drawFlower(p, {330, 150}, 14, 75, 16, QColor(250, 190, 20), QColor(220, 140, 10), 26);
        break;
    case 4:  // belladonna: dark berries in green cups, bell flowers
        drawStem(p, {300, 450}, {330, 120}, green, 5);
        for (int i = 0; i < 4; ++i) {
            const QPointF c(230 + i * 60, 160 + (i % 2) * 70);
            p.setBrush(green);
            p.setPen(Qt::NoPen);
            p.drawEllipse(c + QPointF(0, 18), 26, 12);
            p.setBrush(QColor(30, 20, 40));
            p.setPen(QPen(QColor(10, 10, 10), 1));
            p.drawEllipse(c, 22, 22);
            p.setBrush(QColor(255, 255, 255, 120));
            p.setPen(Qt::NoPen);
            p.drawEllipse(c + QPointF(-7, -8), 5, 5);
        }
        p.setBrush(QColor(120, 60, 110));
        p.setPen(QPen(QColor(80, 40, 70), 1));
        // drawPie takes sixteenths of a degree: it starts at 30° and spans 120°.
        p.drawPie(QRectF(420, 260, 60, 70), 30 * 16, 120 * 16);
        break;
    case 5:  // aconite: a spike of blue hooded flowers
        drawStem(p, {320, 450}, {320, 80}, green, 4);
        for (int i = 0; i < 7; ++i) {
            const qreal y = 90 + i * 38;
            const qreal x = 320 + ((i % 2) ? 28 : -28);
            p.setBrush(QColor(60, 70, 170));
            p.setPen(QPen(QColor(30, 30, 110), 1.2));
            QPainterPath hood;
            hood.moveTo(x - 20, y + 18);
            hood.cubicTo(x - 24, y - 20, x + 24, y - 24, x + 20, y + 18);
            hood.closeSubpath();
            p.drawPath(hood);
        }
        break;
    case 6:  // pasque flower: violet bells with a gold centre, feathery leaves
        drawStem(p, {320, 450}, {320, 190}, green, 3);
        p.setBrush(QColor(140, 90, 190));
        p.setPen(QPen(QColor(90, 50, 130), 1.5));
        for (int i = 0; i < 6; ++i) {
            p.save();
            p.translate(320, 190);
            p.rotate(-75 + i * 30);
            p.drawEllipse(QRectF(-14, -95, 28, 90));
            p.restore();
        }
        p.setBrush(QColor(250, 200, 40));
        p.drawEllipse(QPointF(320, 185), 16, 16);
        break;
    case 7:  // native sulphur: yellow crystals on a grey rock
        p.setBrush(QColor(120, 115, 110));
        p.setPen(QPen(QColor(80, 75, 70), 2));
        p.drawEllipse(QRectF(120, 300, 400, 150));
        for (int i = 0; i < 9; ++i) {
            // bounded(n) yields 0..n-1. So crystal i is centred at x 170+38i plus 0..19, at y
            // 211..300, with a height of 50..99.
            const QPointF c(170 + i * 38 + rnd.bounded(20), 300 - rnd.bounded(90));
            const qreal h = 50 + rnd.bounded(50);
            QPolygonF crystal{c + QPointF(0, -h), c + QPointF(22, -h / 3), c + QPointF(16, h / 2),
                              c + QPointF(-16, h / 2), c + QPointF(-22, -h / 3)};
            p.setBrush(QColor(240, 215, 40 + rnd.bounded(40)));
            p.setPen(QPen(QColor(170, 140, 10), 1.5));
            p.drawPolygon(crystal);
            p.drawLine(c + QPointF(0, -h), c + QPointF(0, h / 2));
        }
        break;
    default: {  // oyster shell: ridged fan
        p.setBrush(QColor(225, 220, 205));
        p.setPen(QPen(QColor(140, 130, 110), 2));
        QPainterPath shell(QPointF(320, 420));
        shell.cubicTo(120, 380, 110, 120, 320, 90);
        shell.cubicTo(530, 120, 520, 380, 320, 420);
        p.drawPath(shell);
        p.setPen(QPen(QColor(160, 150, 130), 1.5));
        for (int i = 1; i < 8; ++i) {
            const qreal s = i / 8.0;
            p.setBrush(Qt::NoBrush);
            // Each ring's centre is raised by its own vertical radius, 165·s, so every ring's
            // lowest point stays at y 420, the shell's base. s runs from 1/8 to 7/8.
            p.drawEllipse(QPointF(320, 420 - 165 * s), 200 * s, 165 * s);
        }
        break;
    }
    }
    // Caption strip.
    p.setPen(Qt::NoPen);
    // A translucent white band over the bottom 40 px keeps the caption readable over the drawing.
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawRect(QRectF(0, 440, 640, 40));
    p.setPen(QColor(40, 60, 40));
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(20);
    p.setFont(f);
    p.drawText(QRectF(0, 440, 640, 40), Qt::AlignCenter, title);
    p.end();
    return img;
}

// The index of an entry in kAtlas is passed as which to atlasPicture, so the array order must
// match its switch cases. file is Latin-1 and title is UTF-16.
struct AtlasEntry
{
    const char *file;
    const char16_t *title;
};

const AtlasEntry kAtlas[] = {
    {"calendula.jpg", u"Календула лекарственная"}, {"chamomilla.jpg", u"Ромашка аптечная"},
    {"hypericum.jpg", u"Зверобой продырявленный"}, {"arnica.jpg", u"Арника горная"},
    {"belladonna.jpg", u"Красавка (белладонна)"},  {"aconitum.jpg", u"Аконит"},
    {"pulsatilla.jpg", u"Прострел (пульсатилла)"}, {"sulphur.jpg", u"Сера самородная"},
    {"calcarea.jpg", u"Раковина устрицы"},
};

bool buildDemoHandbook(const QString &demoDir, const QString &outDir, QString *error)
{
    const QString src = demoDir + QStringLiteral("/handbook/");
    // mkpath results are not checked here; each later write creates and checks its own folder
    // through writeScrambledBytes. Carts is created empty.
    for (const char16_t *sub : {u"Атлас", u"Литература", u"Семинары", u"Избранное"})
        QDir().mkpath(outDir + QStringLiteral("/Data/") + QString::fromUtf16(sub));
    QDir().mkpath(outDir + QStringLiteral("/Carts"));

    QList<DemoArticle> articles;
    if (!readArticles(src + QStringLiteral("articles.txt"), &articles, error))
        return false;
    // Every article is written, whatever its section, and the first failed write stops the step.
    for (const DemoArticle &a : std::as_const(articles))
        if (!writeScrambledBytes(underData(outDir, a.link), articlePage(a), error))
            return false;

    // Each picture is encoded to JPEG in memory and only the scrambled bytes reach the disk, so no
    // plain image is left behind.
    for (int i = 0; i < int(std::size(kAtlas)); ++i) {
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        if (!atlasPicture(i, QString::fromUtf16(kAtlas[i].title)).save(&buffer, "JPEG", 88)) {
            *error = QStringLiteral("cannot encode the atlas pictures as JPEG");
            return false;
        }
        const QString link = QStringLiteral("\\Атлас\\") + QString::fromLatin1(kAtlas[i].file);
        if (!writeScrambledBytes(underData(outDir, link), jpeg, error))
            return false;
    }

    // The catalogue, its "@ARTICLES" lines replaced by the section's article nodes.
    QStringList catalogue, source;
    if (!readUtf8Lines(src + QStringLiteral("catalogue.txt"), &source, error))
        return false;
    QString section;
    // The section is whatever [MED], [MEDA] or [LECT] header came last, and other headers do not
    // reset it. An "@ARTICLES" line before any of them gets only the articles whose section is
    // empty.
    for (const QString &line : std::as_const(source)) {
        if (line == QLatin1String("[MED]") || line == QLatin1String("[MEDA]") || line == QLatin1String("[LECT]"))
            section = line.mid(1, line.size() - 2);
        if (line == QLatin1String("@ARTICLES"))
            catalogue << articleNodes(articles, section);
        else
            catalogue << line;
    }
    QByteArray plain;
    for (const QString &l : std::as_const(catalogue))
        plain += Cp1251::encode(l) + "\r\n";
    // Unlike settings2.ini and settings3.ini, the catalogue is rewritten on every build.
    if (!writeScrambledBytes(outDir + QStringLiteral("/settings.dat"), plain, error))
        return false;

    // Favourites: groups and fragments, the fragments' texts scrambled beside them.
    QStringList favLines;
    if (!readUtf8Lines(src + QStringLiteral("favourites.txt"), &favLines, error))
        return false;
    // The favourites source uses three kinds of line. "@GROUP tag | caption" starts group n,
    // counted from 0. "@FRAGMENT caption | name" adds fragment m, counted from 0 within its group.
    // Any other line is text of the current fragment. Comment lines and blank lines are dropped.
    QStringList fav{QStringLiteral("[FAV]")};
    int group = -1, fragment = 0;
    QString tagged;
    QString *text = nullptr;
    QList<std::pair<QString, QString>> fragments;  // link, text
    auto groupIcon = [](const QString &tag) {
        // MedG, MedA and Lect groups get the icons of their catalogue sections (25, 26, 27); any
        // other tag gets 3.
        return tag == QLatin1String("MedG") ? 25 : tag == QLatin1String("MedA") ? 26 : tag == QLatin1String("Lect") ? 27 : 3;
    };
    for (const QString &line : std::as_const(favLines)) {
        if (line.startsWith(u'#') || line.trimmed().isEmpty())
            continue;
        if (line.startsWith(QStringLiteral("@GROUP "))) {
            const QStringList f = line.mid(7).split(QStringLiteral(" | "));
            ++group;
            fragment = 0;
            // For example, "@GROUP MedG | Fever" yields "MedG->Fever", which is repeated as
            // ARTICLE on the group's fragments.
            tagged = f.value(0) + QStringLiteral("->") + f.value(1);
            fav << QStringLiteral("[FAV%1.]").arg(group) << QStringLiteral("CAPTION=") + f.value(1)
                << QStringLiteral("ARTICLE=") + tagged << QStringLiteral("LINK=")
                << QStringLiteral("ICON=%1").arg(groupIcon(f.value(0)));
            // Text lines between a group header and its first fragment are dropped.
            text = nullptr;
        } else if (line.startsWith(QStringLiteral("@FRAGMENT "))) {
            const QStringList f = line.mid(10).split(QStringLiteral(" | "));
            const QString link = QStringLiteral("\\Избранное\\") + f.value(1) + QStringLiteral(".txt");
            fav << QStringLiteral("[FAV%1.%2.]").arg(group).arg(fragment++) << QStringLiteral("CAPTION=") + f.value(0)
                << QStringLiteral("ARTICLE=") + tagged << QStringLiteral("LINK=") + link << QStringLiteral("ICON=16");
            fragments.append({link, QString()});
            // The pointer into fragments is taken right after the append and replaced at the next
            // one. No append happens while it is in use, so a reallocation never leaves it stale.
            text = &fragments.last().second;
        } else if (text) {
            // Text lines are joined with CRLF and no line end is added after the last one.
            if (!text->isEmpty())
                *text += QStringLiteral("\r\n");
            *text += line;
        }
    }
    // Fragment texts are written on every build, even when an existing settings2.ini keeps the
    // demo's groups out.
    for (const auto &[link, body] : std::as_const(fragments))
        if (!writeScrambledBytes(underData(outDir, link), Cp1251::encode(body), error))
            return false;
    // The user's own favourites and bookmarks are never replaced: the demo's
    // go only into a folder that has none.
    const QString favPath = outDir + QStringLiteral("/settings2.ini");
    if (!QFileInfo::exists(favPath) && !writePlain(favPath, fav, error))
        return false;

    QStringList markLines;
    if (!readUtf8Lines(src + QStringLiteral("bookmarks.txt"), &markLines, error))
        return false;
    // Each line is "caption | article | link". value() turns missing fields into empty strings
    // instead of failing.
    QStringList marks{QStringLiteral("[BOOKMARK]")};
    int mark = 0;
    for (const QString &line : std::as_const(markLines)) {
        if (line.startsWith(u'#') || line.trimmed().isEmpty())
            continue;
        const QStringList f = line.split(QStringLiteral(" | "));
        marks << QStringLiteral("[BOOKMARK%1.]").arg(mark++) << QStringLiteral("CAPTION=") + f.value(0)
              << QStringLiteral("ARTICLE=") + f.value(1) << QStringLiteral("LINK=") + f.value(2);
    }
    const QString marksPath = outDir + QStringLiteral("/settings3.ini");
    // An existing settings3.ini counts as success and is left as it is.
    return QFileInfo::exists(marksPath) || writePlain(marksPath, marks, error);
}

void printTree(const THandbookTree &tree)
{
    // Pre-order without recursion: the trees are at most three levels deep,
    // but a damaged favourites file should not decide the stack's depth.
    for (const THandbookTree::Node *n = tree.nextNode(nullptr); n; n = tree.nextNode(n)) {
        // Prints one tab-separated line per node with its kind, level, caption, link, article, CD,
        // sound and icon. The text fields are printed as they are, so a tab or newline inside one
        // would break the columns.
        const TCommonTreeItem &i = n->item;
        PrintOut(QString::number(tree.kind()) + u'\t' + QString::number(THandbookTree::levelOf(n)) + u'\t'
                 + i.Caption + u'\t' + i.Link + u'\t' + i.Article + u'\t'
                 + i.CD + u'\t' + i.Sound + u'\t' + QString::number(n->icon) + u'\n');
    }
}

int handbookTree(const QStringList &args)
{
    if (args.size() != 1) {
        PrintErr(QStringLiteral("usage: datatool handbook-tree DATADIR\n"));
        return 1;
    }
    const QFileInfo dir(args[0]);
    if (!dir.isDir() || !dir.isReadable()) {
        PrintErr(QStringLiteral("datatool: handbook-tree: cannot read the folder \"") + args[0] + QStringLiteral("\"\n"));
        return 1;
    }
    THandbookData data;
    // Only the Unreadable result ends the command, and it does so with no message printed here.
    // Any other load result goes on to print whatever trees were loaded.
    if (data.LoadHandbookData(dir.absoluteFilePath()) == THandbookData::LoadResult::Unreadable)
        return 1;
    // The trees come in a fixed order (Atlas, MedG, MedA, Lect, Fav), and the bookmark lines
    // marked "B" follow them.
    for (int kind : {HandbookKind::Atlas, HandbookKind::MedG, HandbookKind::MedA, HandbookKind::Lect, HandbookKind::Fav})
        printTree(*data.tree(kind));
    for (const TBookmark &b : std::as_const(data.Bookmarks()))
        PrintOut(QStringLiteral("B\t") + b.Caption + u'\t' + b.Path + u'\t' + b.Position + u'\n');
    return 0;
}

} // namespace

// The order 55 puts the handbook step after the common order-0 steps when buildDemo sorts them.
DATATOOL_REGISTER(DatatoolCommand{QStringLiteral("handbook-tree"), QStringLiteral("handbook-tree DATADIR"), handbookTree})
DATATOOL_REGISTER(DemoStep{55, QStringLiteral("handbook"), buildDemoHandbook})
