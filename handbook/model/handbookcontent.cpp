/*
 * Maps handbook LINK values to files under the Data folder and keeps the viewer's small rules:
 * save names, atlas zoom and drag steps, and caption search. Both FindNext here and the card
 * model's FindNext compare text through CaptionMatches, which folds letter case with the code
 * page's own lowering.
 */
#include "handbookcontent.h"

#include "common/model/cp1251.h"

#include <QFileInfo>

#include <cmath>

namespace HandbookContent {

namespace {

// Backslashes become slashes and empty pieces drop out, so "\Избранное\x.txt" gives ["Избранное",
// "x.txt"]. A single "." or ".." piece makes the whole link unusable: the result is empty.
QStringList linkParts(const QString &link)
{
    QString l = link;
    l.replace(u'\\', u'/');
    QStringList parts = l.split(u'/', Qt::SkipEmptyParts);
    for (const QString &p : std::as_const(parts))
        if (p == QLatin1String("..") || p == QLatin1String("."))
            return {};
    return parts;
}

} // namespace

QString ContentPath(const QString &dataFolder, const QString &link)
{
    const QStringList parts = linkParts(link);
    if (parts.isEmpty())
        return QString();
    return dataFolder + u'/' + parts.join(u'/');
}

QString ContentFileName(const QString &link)
{
    const QStringList parts = linkParts(link);
    return parts.isEmpty() ? QString() : parts.last();
}

QString SaveTargetName(const QString &chosen, const QString &source)
{
    // Only the source's file name is looked at, so a dot in a folder name is never taken as the
    // extension. Chosen "report" with source "a/b.rtf" gives "report.rtf".
    const QString name = QFileInfo(source).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? chosen : chosen + name.mid(dot);
}

QSize ZoomIn(QSize size)
{
    if (size.width() <= 3000)
        size += QSize(30, 30);
    return size;
}

QSize ZoomOut(QSize size)
{
    if (size.width() >= 150)
        size -= QSize(30, 30);
    return size;
}

int DragScrollStep(int pressed, int current)
{
    // nearbyint rounds in the default mode, to nearest with ties to even.
    return int(std::nearbyint((double(pressed) - double(current)) / 2.0));
}

bool CaptionMatches(const QString &caption, const QString &text, FindOptions options)
{
    const QString c = options.matchCase ? caption : Cp1251::lower(caption);
    const QString t = options.matchCase ? text : Cp1251::lower(text);
    return options.wholeWord ? c == t : c.contains(t);
}

THandbookTree::Node *FindNext(const THandbookTree &tree, const THandbookTree::Node *from, const QString &text,
                              FindOptions options)
{
    // The text is lowered once, and folded tells CaptionMatches that both sides are already
    // folded, so that only each node's caption is lowered inside the loop.
    const QString t = options.matchCase ? text : Cp1251::lower(text);
    FindOptions folded = options;
    folded.matchCase = true;
    for (THandbookTree::Node *n = tree.nextNode(from); n; n = tree.nextNode(n)) {
        const QString &c = n->item.Caption;
        if (CaptionMatches(options.matchCase ? c : Cp1251::lower(c), t, folded))
            return n;
    }
    return nullptr;
}

} // namespace HandbookContent
