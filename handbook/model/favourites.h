#pragma once

#include "handbook/model/handbooktree.h"

#include <QString>

class THandbookData;

// The favourites: text fragments kept under a title, grouped by the document
// they were taken from. A fragment's text is its own scrambled file under the
// Data folder, named by its Link.
namespace Favourites {

constexpr int FragmentIcon = 16;
constexpr int IconCount = 28; // the image list the trees share

// The image of a group: 25 for a homoeopathic source, 26 for an allopathic
// one, 27 for a lecture, 3 for anything else (the tag is the path's first
// "->" piece).
int GroupIcon(const QString &taggedPath);

// A new fragment's Link: a backslash, "Избранное", a backslash, ten random
// digits and ".txt"; drawn again while the Data folder holds a file of that name.
QString NewFragmentLink(const QString &dataFolder);

// The plain text of a selection as a fragment keeps it: without a trailing
// line break.
QString FragmentText(const QString &selected);

// Writes the fragment's text scrambled (Windows-1251) and atomically to its
// file, then puts the fragment as the last child of the group of its source
// (the first top-level node whose Article is taggedPath, a new group titled
// untaggedPath when none). The fragment node, or nullptr with the error text
// in *error when the file cannot be written: then nothing is added.
THandbookTree::Node *AddFragment(THandbookTree &tree, const QString &dataFolder, const QString &title,
                                 const QString &taggedPath, const QString &untaggedPath, const QString &text,
                                 QString *error);

enum class LoadResult { NoFile, Loaded, Failed };
// The text of a fragment's file. NoFile for a group, a node without a usable
// Link or a file that is not there.
LoadResult LoadFragment(const QString &dataFolder, const THandbookTree::Node *node, QString *text, QString *error);

// Removes the node with its subtree and shreds the fragment files they name.
// Only files in the favourites folder are removed, and only when no node left
// in the tree names the same file.
void DeleteNode(THandbookTree &tree, const QString &dataFolder, THandbookTree::Node *node);

// Among its siblings: up before the previous one, down after the next one.
// False when there is no such sibling (nothing moved).
bool MoveUp(THandbookTree &tree, THandbookTree::Node *node);
bool MoveDown(THandbookTree &tree, THandbookTree::Node *node);

// Going to a fragment's source: its Article split at "->" gives the section
// tag and the captions at depths 0, 1 and 2 of that section's tree.
enum class SourceResult { UnknownSection, NotFound, Found };
struct Source
{
    QString tag;
    int kind = 0;
    THandbookTree::Node *node = nullptr;
};
SourceResult FindSource(THandbookData &data, const QString &article, Source *source);
// The warning for an Article whose tag names no document section.
QString UnknownSectionText(const QString &tag);

} // namespace Favourites
