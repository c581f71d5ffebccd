/*
 * Manages favourites, which are fragments of text stored as scrambled CP1251 files in the data
 * folder's favourites folder, under names drawn from RandomDigits(10). Each fragment hangs as a
 * node under a top-level group whose Article holds the tagged source path. AddFragment writes the
 * file before touching the tree, so a failed write leaves the tree unchanged. DeleteNode removes
 * the nodes first and then deletes only the files that no remaining node names. FindSource splits
 * a tagged path at "->" and walks the matching section tree to the source node.
 */
#include "favourites.h"

#include "handbook/model/handbookcontent.h"
#include "handbook/model/handbookdata.h"

#include "common/model/cp1251.h"
#include "common/model/delutil.h"
#include "common/model/globalvar.h"
#include "common/model/randomutil.h"
#include "common/model/scramblefile.h"
#include "common/model/textutil.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace Favourites {

namespace {

const QString kArrow = QStringLiteral("->");

QString favouritesFolder(const QString &dataFolder)
{
    return dataFolder + QStringLiteral("/Избранное");
}

// The fragment file a node names, when it lies in the favourites folder.
QString fragmentFile(const QString &dataFolder, const THandbookTree::Node *node)
{
    if (!node || node->item.Link.isEmpty())
        return QString();
    const QString path = HandbookContent::ContentPath(dataFolder, node->item.Link);
    // The prefix includes the separator, so only files inside the favourites folder count, not a
    // sibling folder whose name merely starts the same way.
    if (path.isEmpty() || !path.startsWith(favouritesFolder(dataFolder) + u'/'))
        return QString();
    return path;
}

void collectLinks(const THandbookTree::Node *node, const QString &dataFolder, QSet<QString> &files)
{
    const QString f = fragmentFile(dataFolder, node);
    if (!f.isEmpty())
        files.insert(f);
    for (const auto &c : node->children)
        collectLinks(c.get(), dataFolder, files);
}

} // namespace

int GroupIcon(const QString &taggedPath)
{
    // For "MedA->…" the tag is "MedA" and the icon is 26. Any other tag, or a path without an
    // arrow, gives 3.
    const QString tag = taggedPath.section(kArrow, 0, 0);
    if (tag == QLatin1String("MedG"))
        return 25;
    if (tag == QLatin1String("MedA"))
        return 26;
    if (tag == QLatin1String("Lect"))
        return 27;
    return 3;
}

QString NewFragmentLink(const QString &dataFolder)
{
    // A name already taken is drawn again: the older fragment keeps its text.
    QString link;
    for (int attempt = 0; attempt < 100; ++attempt) {
        link = QStringLiteral("\\Избранное\\") + RandomDigits(10) + QStringLiteral(".txt");
        if (!QFileInfo::exists(HandbookContent::ContentPath(dataFolder, link)))
            break;
    }
    return link;
}

QString FragmentText(const QString &selected)
{
    QString text = selected;
    // Only trailing breaks are cut: "text\r\n" becomes "text", and breaks inside the fragment
    // stay.
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    return text;
}

THandbookTree::Node *AddFragment(THandbookTree &tree, const QString &dataFolder, const QString &title,
                                 const QString &taggedPath, const QString &untaggedPath, const QString &text,
                                 QString *error)
{
    TCommonTreeItem item;
    item.Caption = title;
    item.Link = NewFragmentLink(dataFolder);
    item.Article = taggedPath;
    // Scrambled in memory and written whole: no plain copy of the fragment
    // ever lands on the disk, and a full disk leaves no half file.
    const QString path = HandbookContent::ContentPath(dataFolder, item.Link);
    QDir().mkpath(favouritesFolder(dataFolder));
    QString reason;
    if (!WriteScrambled(path, Cp1251::encode(FragmentText(text)), &reason)) {
        // The message is stored in LastDataError as well, so it is available even when error is
        // null.
        LastDataError() = QStringLiteral("Ошибка копирования данных в файл: \"") + path + QStringLiteral("\".");
        if (error)
            *error = LastDataError();
        return nullptr;
    }
    THandbookTree::Node *group = nullptr;
    // A fragment from a source that already has a group joins it. Otherwise a new top-level group
    // is made, captioned with the untagged path.
    for (const auto &top : tree.topLevel())
        if (top->item.Article == taggedPath) {
            group = top.get();
            break;
        }
    if (!group) {
        TCommonTreeItem g;
        g.Caption = untaggedPath;
        g.Article = taggedPath;
        group = tree.addNode(nullptr, g, GroupIcon(taggedPath));
    }
    return tree.addNode(group, item, FragmentIcon);
}

LoadResult LoadFragment(const QString &dataFolder, const THandbookTree::Node *node, QString *text, QString *error)
{
    // Cleared first, so every result other than Loaded leaves the text empty.
    text->clear();
    if (!node || node->item.Link.isEmpty())
        return LoadResult::NoFile;
    const QString path = HandbookContent::ContentPath(dataFolder, node->item.Link);
    // A missing file is NoFile, kept apart from Failed, which means the file exists but did not
    // unscramble.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return LoadResult::NoFile;
    QByteArray bytes;
    if (!UnscrambleToMemory(path, bytes)) {
        if (error)
            *error = LastDataError();
        return LoadResult::Failed;
    }
    *text = Cp1251::decode(bytes);
    // The decoded bytes are zeroed so that this buffer does not keep the plain fragment.
    bytes.fill('\0');
    return LoadResult::Loaded;
}

void DeleteNode(THandbookTree &tree, const QString &dataFolder, THandbookTree::Node *node)
{
    if (!node)
        return;
    QSet<QString> files;
    // Links are gathered while the subtree is still in the tree, before removeNode.
    collectLinks(node, dataFolder, files);
    tree.removeNode(node);
    // A file another fragment still names (a copied favourites file) stays.
    QSet<QString> kept;
    for (const auto &top : tree.topLevel())
        collectLinks(top.get(), dataFolder, kept);
    for (const QString &f : std::as_const(files))
        if (!kept.contains(f))
            AShadeDeleteFile(f);
}

bool MoveUp(THandbookTree &tree, THandbookTree::Node *node)
{
    return node && node->row > 0 && tree.moveNode(node, node->row - 1);
}

bool MoveDown(THandbookTree &tree, THandbookTree::Node *node)
{
    if (!node)
        return false;
    // A top-level node counts its siblings among the tree's top level.
    const int siblings = node->parent ? int(node->parent->children.size()) : int(tree.topLevel().size());
    return node->row + 1 < siblings && tree.moveNode(node, node->row + 1);
}

SourceResult FindSource(THandbookData &data, const QString &article, Source *source)
{
    *source = Source();
    source->tag = GetPiece(article, kArrow, 1);
    if (source->tag == QLatin1String("MedG"))
        source->kind = HandbookKind::MedG;
    else if (source->tag == QLatin1String("MedA"))
        source->kind = HandbookKind::MedA;
    else if (source->tag == QLatin1String("Lect"))
        source->kind = HandbookKind::Lect;
    else
        return SourceResult::UnknownSection;
    const QString captions[3] = {GetPiece(article, kArrow, 2), GetPiece(article, kArrow, 3),
                                 GetPiece(article, kArrow, 4)};
    // At least one caption after the tag is required.
    if (captions[0].isEmpty())
        return SourceResult::NotFound;
    // Depth by depth, only into matching nodes; the first node that matches
    // the whole path wins.
    struct Walk
    {
        const QString *captions;
        THandbookTree::Node *find(const std::vector<std::unique_ptr<THandbookTree::Node>> &nodes, int depth) const
        {
            for (const auto &n : nodes) {
                if (n->item.Caption != captions[depth])
                    continue;
                // The walk stops at the third caption or where the next caption is empty. A path
                // with two captions, for example, returns the matching child of a matching top
                // node.
                if (depth == 2 || captions[depth + 1].isEmpty())
                    return n.get();
                if (THandbookTree::Node *hit = find(n->children, depth + 1))
                    return hit;
            }
            return nullptr;
        }
    } walk{captions};
    source->node = walk.find(data.tree(source->kind)->topLevel(), 0);
    return source->node ? SourceResult::Found : SourceResult::NotFound;
}

QString UnknownSectionText(const QString &tag)
{
    return QStringLiteral("Раздел \"") + tag + QStringLiteral("\" не определен.");
}

} // namespace Favourites
