#pragma once

#include <QString>

// The record behind every node of the handbook's five trees.
struct TCommonTreeItem
{
    QString Caption;   // the node's text
    QString Link;      // content file under the Data folder, beginning with a separator
    QString Article;   // anchor in the linked document; in favourites the tagged source path
    QString CD;        // the disc that holds the item's sound files
    QString Sound;     // the sound files, separated by "\n" (backslash and n)
    QString Excluded;  // "1" removes the item and its subtree after loading
};

// The section kinds of the handbook.
namespace HandbookKind {
constexpr int Atlas = 2;
constexpr int MedG = 3;
constexpr int MedA = 4;
constexpr int Lect = 5;
constexpr int Fav = 6;
} // namespace HandbookKind
