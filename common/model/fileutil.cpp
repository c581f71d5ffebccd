/*
 * Path and folder helpers. They list a folder's entries by mask, trim or add a trailing PathSep,
 * and check whether a file exists. They also find mounted optical discs and map a section kind to
 * its folder name. The last one renders a tree node as a short tagged path.
 */
#include "fileutil.h"

#include "globalvar.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

QStringList ListFiles(const QString &folder, const QString &mask)
{
    QDir dir(folder);
    // Folders are listed as well as files, hidden and system entries included, sorted by name.
    return dir.entryList({mask}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QString StripTrailingBackslashes(const QString &path)
{
    QString out = path;
    // Removes every trailing separator, not just one; a path made only of separators becomes
    // empty.
    while (out.endsWith(PathSep))
        out.chop(1);
    return out;
}

QString AddTrailingBackslash(const QString &path)
{
    // An empty path stays empty rather than becoming a lone separator.
    if (path.isEmpty() || path.endsWith(PathSep))
        return path;
    return path + PathSep;
}

bool FileExistsQuiet(const QString &path)
{
    // Qt never raises a system prompt for a drive without a medium.
    const QFileInfo info(path);
    // A folder of that name does not count as a file.
    return info.exists() && !info.isDir();
}

QStringList ListCdDrives()
{
    QStringList out;
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        const QByteArray fs = volume.fileSystemType().toLower();
        // Only valid, ready volumes with an ISO 9660 or UDF file system count, compared in lower
        // case.
        if (volume.isValid() && volume.isReady() && (fs == "iso9660" || fs == "udf"))
            out << StripTrailingBackslashes(volume.rootPath());
    }
    out.sort();
    return out;
}

QString SectionFolder(int kind, bool withDataFolder)
{
    QString name;
    switch (kind) {
    // Kinds 3 and 4 share one folder; any other kind gives an empty string, even with
    // withDataFolder.
    case 2: name = QStringLiteral("Атлас"); break;
    case 3:
    case 4: name = QStringLiteral("Литература"); break;
    case 5: name = QStringLiteral("Семинары"); break;
    case 6: name = QStringLiteral("Избранное"); break;
    default: return QString();
    }
    if (withDataFolder)
        return GlobalVar().Settings[SettingsSlot::HandbookData] + PathSep + name;
    return name;
}

QString TreePathText(const QModelIndex &node, int kind, bool withoutTag)
{
    if (!node.isValid())
        return QString();
    const QString arrow = QStringLiteral("->");
    QString path = node.data(Qt::DisplayRole).toString();
    QModelIndex up = node.parent();
    // At most two ancestors are added. Example: node C under B under A under a root gives
    // "A->B->C".
    for (int i = 0; i < 2 && up.isValid(); ++i, up = up.parent())
        path = up.data(Qt::DisplayRole).toString() + arrow + path;
    if (withoutTag)
        return path;
    QString tag;
    switch (kind) {
    case 3: tag = QStringLiteral("MedG"); break;
    case 4: tag = QStringLiteral("MedA"); break;
    case 5: tag = QStringLiteral("Lect"); break;
    default: break;
    }
    // A kind without a tag gives an empty tag, so the result then starts with "->".
    return tag + arrow + path;
}
