#include "delutil.h"

#include "randomutil.h"
#include "safewrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Overwrites the contents with zeros and syncs them to disk, but only of a
// regular file with no other name: the blocks of a second hard link (a backup
// snapshot, say) are that file's contents too, and must survive the removal
// of this name.
void overwrite(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return;
    struct stat st = {};
    if (::fstat(f.handle(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1)
        return;
    const QByteArray zeros(64 * 1024, '\0');
    for (qint64 left = st.st_size; left > 0;) {
        const qint64 n = f.write(zeros.constData(), qMin<qint64>(left, zeros.size()));
        if (n <= 0)
            break;
        left -= n;
    }
    ::fsync(f.handle());
}

} // namespace

bool AShadeDeleteFile(const QString &path)
{
    if (path.isEmpty())
        return true;
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return true;
    if (info.isDir())
        return false;
    if (info.isSymLink())
        return QFile::remove(path);
    // The file exists here, so this refuses when the file or its folder lacks
    // the owner's write permission.
    if (IsWriteProtected(path))
        return false;
    // Only the contents of a regular file with this one name are ours to wipe;
    // of anything else (a device, a pipe, a file with further hard links) the
    // name alone goes.
    struct stat st = {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    if (!S_ISREG(st.st_mode) || st.st_nlink != 1)
        return QFile::remove(path);
    // Move the file aside first: if the folder refuses, the file stays whole.
    const QString aside = info.absolutePath() + QStringLiteral("/.del") + RandomDigits(9);
    if (!QFile::rename(path, aside))
        return false;
    overwrite(aside);
    if (QFile::remove(aside))
        return true;
    // Could not remove what was moved aside: put it back under its name.
    QFile::rename(aside, path);
    return false;
}

bool ADeleteDirReq(const QString &path)
{
    QDir dir(path);
    if (!dir.exists())
        return true;
    bool ok = true;
    const auto entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &e : entries) {
        if (e.isDir() && !e.isSymLink())
            ok = ADeleteDirReq(e.absoluteFilePath()) && ok;
        else
            ok = AShadeDeleteFile(e.absoluteFilePath()) && ok;
    }
    return dir.rmdir(dir.absolutePath()) && ok;
}
