/*
 * Decides where the programs keep their data and builds the per-user mirror of a read-only
 * installation. ChooseDataFolder calls MirrorProgramFolder, which resolves the installed folder
 * and hands it to mirrorLevel. mirrorLevel removes stale links, then copies the names in the user
 * lists and symbolically links every other entry. The folder named by kHandbookData is handled one
 * level deeper in the same way. Folders are copied aside and renamed into place, single files are
 * created exclusively, and an entry already at the target is never replaced, so repeated or
 * concurrent starts only complete the mirror. Every failure returns false and puts a quoted path
 * with the reason into *error when one is given.
 */
#include "userdata.h"

#include "fileutil.h"
#include "safewrite.h"
#include "systemerror.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>

#include <unistd.h>

namespace {

// What the programs write: copied once into the user's folder.
const QStringList &userFolders()
{
    // A function-local static list is built on the first call and shared by later calls.
    static const QStringList names{QStringLiteral("Carts"), QStringLiteral("Carts2")};
    return names;
}

const QStringList &userFiles()
{
    static const QStringList names{QStringLiteral("rubrica.cat"),   QStringLiteral("rubrica.ini"),
                                   QStringLiteral("kalvor.ini"),    QStringLiteral("font.ini"),
                                   QStringLiteral("settings2.ini"), QStringLiteral("settings3.ini"),
                                   QStringLiteral("matmedix.ini"),  QStringLiteral("user.sp")};
    return names;
}

// The handbook's folder mixes reference sections with the favourites.
const QString kHandbookData = QStringLiteral("Data");

// Returns false so that callers can write "return fail(...)".
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

bool copyFilePrivate(const QString &from, const QString &to, QString *error)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return fail(error, u'"' + from + QStringLiteral("\": ") + FileErrorText(in));
    QFile out(to);
    // NewOnly makes the open fail when the target exists, so a file the user already has is never
    // overwritten.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, PrivateFilePermissions)) {
        // Someone (a second copy starting at the same time) was first.
        if (QFileInfo::exists(to))
            return true;
        return fail(error, u'"' + to + QStringLiteral("\": ") + FileErrorText(out));
    }
    // The whole file is read into memory before writing.
    const QByteArray data = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return fail(error, u'"' + from + QStringLiteral("\": ") + FileErrorText(in));
    if (out.write(data) != data.size() || !out.flush()) {
        const QString reason = FileErrorText(out);
        // The partial file is removed because mirrorLevel skips any name that exists. A
        // half-written copy left behind would never be copied again.
        out.remove();
        return fail(error, u'"' + to + QStringLiteral("\": ") + reason);
    }
    return true;
}

bool copyTreePrivate(const QString &from, const QString &to, QString *error)
{
    // Made aside and renamed into place: an interrupted copy is never taken
    // for a complete one at the next start.
    const QString aside = to + QStringLiteral(".copying");
    // Clears what an earlier interrupted or failed copy left aside, including the aside folder
    // left by an early return below.
    QDir(aside).removeRecursively();
    if (!CreatePrivateFolder(aside))
        return fail(error, u'"' + aside + QStringLiteral("\": ") + SystemErrorText(errno));
    // Walks all depths, hidden entries included; target paths are rebuilt from each entry's path
    // relative to the source.
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    const QDir source(from);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QString target = aside + u'/' + source.relativeFilePath(path);
        // Symbolic links inside a copied folder are not reproduced.
        if (info.isSymLink())
            continue;
        if (info.isDir()) {
            if (!CreatePrivateFolder(target))
                return fail(error, u'"' + target + QStringLiteral("\": ") + SystemErrorText(errno));
        } else if (!copyFilePrivate(path, target, error)) {
            return false;
        }
    }
    // If another start renamed its own copy into place first, this rename fails. The aside copy is
    // then discarded and the existing folder is accepted.
    if (::rename(QFile::encodeName(aside).constData(), QFile::encodeName(to).constData()) != 0) {
        const int e = errno;
        QDir(aside).removeRecursively();
        if (QFileInfo::exists(to))
            return true;
        return fail(error, u'"' + to + QStringLiteral("\": ") + SystemErrorText(e));
    }
    return true;
}

bool linkTo(const QString &installed, const QString &link, QString *error)
{
    // An existing link of that name, for example one made by a concurrent start, is accepted
    // without checking where it points.
    if (QFile::link(installed, link) || QFileInfo(link).isSymLink())
        return true;
    return fail(error, u'"' + link + QStringLiteral("\": ") + SystemErrorText(errno));
}

// Links of the mirror whose installed entry is gone (removed by an update).
void dropDanglingLinks(const QString &folder, const QString &installedFolder)
{
    // QDir lists broken symbolic links only with the System flag, and those are exactly the
    // entries wanted here.
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden
                                                              | QDir::NoDotAndDotDot);
    for (const QFileInfo &e : entries) {
        // exists() follows the link, so it is false for a dangling one. Only links into the
        // installed folder are removed; the added "/" keeps a sibling such as "/opt/app2" from
        // matching "/opt/app".
        if (e.isSymLink() && !e.exists() && e.symLinkTarget().startsWith(installedFolder + u'/'))
            QFile::remove(e.filePath());
    }
}

// One level of the mirror: userNames are copied, the rest linked.
bool mirrorLevel(const QString &from, const QString &to, const QStringList &userNames, const QStringList &mixed,
                 QString *error)
{
    if (!QFileInfo(to).isDir() && !CreatePrivateFolder(to))
        return fail(error, u'"' + to + QStringLiteral("\": ") + SystemErrorText(errno));
    // Stale links are removed before new entries are added, so an entry that moved in the
    // installation is linked afresh.
    dropDanglingLinks(to, from);
    // Sorted by name so that entries are handled, and failures reported, in a fixed order.
    const QFileInfoList entries = QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                                           QDir::Name);
    for (const QFileInfo &e : entries) {
        const QString name = e.fileName();
        const QString target = to + u'/' + name;
        if (mixed.contains(name) && e.isDir()) {
            // The mixed folder becomes a real folder in the mirror. At that level only
            // SectionFolder(6, false) is copied and everything else is linked, with no further
            // mixed names.
            if (!mirrorLevel(e.filePath(), target, {SectionFolder(6, false)}, {}, error))
                return false;
            continue;
        }
        // Anything of that name already there (a copy, a link, the user's own) stays.
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            continue;
        bool ok = true;
        if (userNames.contains(name))
            ok = e.isDir() ? copyTreePrivate(e.filePath(), target, error) : copyFilePrivate(e.filePath(), target, error);
        else
            ok = linkTo(e.filePath(), target, error);
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

QString PerUserDataFolder()
{
    // GenericDataLocation is the base; the program's own folder name is added to it.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/ruzuzavidev");
}

bool IsFolderWritable(const QString &folder)
{
    // Creating or replacing files in a folder needs both write and search permission on it.
    return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

bool MirrorProgramFolder(const QString &programFolder, const QString &userFolder, QString *error)
{
    // canonicalFilePath resolves links and is empty for a path that does not exist. Links are
    // therefore made to canonical paths, and dropDanglingLinks compares their targets with that
    // same prefix.
    const QString installed = QFileInfo(programFolder).canonicalFilePath();
    if (installed.isEmpty())
        return fail(error, u'"' + programFolder + QStringLiteral("\": ") + SystemErrorText(ENOENT));
    // Only the parent is made here; mirrorLevel creates the user folder itself with private
    // permissions.
    if (!QDir().mkpath(QFileInfo(userFolder).absolutePath()))
        return fail(error, u'"' + userFolder + QStringLiteral("\": ") + SystemErrorText(errno));
    return mirrorLevel(installed, userFolder, userFolders() + userFiles(), {kHandbookData}, error);
}

QString ChooseDataFolder(const QString &programFolder, bool programFolderWritable, const QString &userFolder,
                         QString *error)
{
    if (programFolderWritable)
        return programFolder;
    // A failed mirror falls back to the program folder. Whatever was made so far stays, and the
    // next call completes it.
    if (!MirrorProgramFolder(programFolder, userFolder, error))
        return programFolder;
    return userFolder;
}
