#pragma once

#include <QModelIndex>
#include <QString>
#include <QStringList>

// The names (without folder) of every entry of folder matching mask
// ("*.ini"), folders included, "." and ".." excluded, sorted by name.
QStringList ListFiles(const QString &folder, const QString &mask);

// The programs' separator is '/'.
QString StripTrailingBackslashes(const QString &path);
// A non-empty path not ending in a separator gets one; an empty one stays empty.
QString AddTrailingBackslash(const QString &path);

// Whether the file exists; never shows a system prompt for an empty removable drive.
bool FileExistsQuiet(const QString &path);

// The mount points of the mounted optical discs (CD and DVD file systems), in
// name order. A file on a disc is the mount point + '/' + its path on the disc.
QStringList ListCdDrives();

// The handbook's section folder of a kind: "Атлас" (2), "Литература" (3, 4),
// "Семинары" (5), "Избранное" (6), empty for any other kind; with
// withDataFolder preceded by the handbook's Data folder and a separator.
QString SectionFolder(int kind, bool withDataFolder);

// The node's caption preceded by those of up to two ancestors, joined by "->".
// Unless withoutTag, the kind's tag ("MedG" 3, "MedA" 4, "Lect" 5, empty
// otherwise) and "->" come first. Empty for an invalid node.
QString TreePathText(const QModelIndex &node, int kind, bool withoutTag = false);
