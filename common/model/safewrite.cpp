#include "safewrite.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {
bool ownerWritable(const QString &path)
{
    return QFileInfo(path).permissions().testFlag(QFileDevice::WriteOwner);
}

bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}
} // namespace

bool IsWriteProtected(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists() && !ownerWritable(path))
        return true;
    const QFileInfo dir(info.absolutePath());
    return !dir.isDir() || !ownerWritable(dir.absoluteFilePath());
}

bool WriteFileAtomic(const QString &path, const QByteArray &data, QString *error)
{
    if (IsWriteProtected(path))
        return fail(error, QStringLiteral("Permission denied"));
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return fail(error, f.errorString());
    if (f.write(data) != data.size()) {
        const QString reason = f.errorString();
        f.cancelWriting();
        return fail(error, reason);
    }
    return CommitSaveFile(f, error);
}

bool CommitSaveFile(QSaveFile &file, QString *error)
{
    // A full disk may show only when the buffer is flushed or synced; the old
    // file must stay until all of the new one is known to be on the disk.
    QString reason;
    if (!file.flush())
        reason = file.errorString();
    else if (::fsync(file.handle()) != 0 && errno != EINVAL)
        reason = QString::fromLocal8Bit(std::strerror(errno));
    else if (file.commit())
        return true;
    else
        return fail(error, file.errorString());
    file.cancelWriting();
    return fail(error, reason);
}

bool IsSameFile(const QString &a, const QString &b)
{
    struct stat sa = {}, sb = {};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
