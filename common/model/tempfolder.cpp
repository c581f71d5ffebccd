#include "tempfolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

bool IsPrivateFolder(const QString &path)
{
    struct stat st = {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()
           && (st.st_mode & 07777) == 0700;
}

QString TempDirectory()
{
    const QString path = QDir::tempPath() + QStringLiteral("/ruzuzavidev-") + QString::number(::getuid());
    // Created with its final mode at once, so it is never open to others.
    ::mkdir(QFile::encodeName(path).constData(), 0700);
    if (IsPrivateFolder(path))
        return path;
    // Someone else's folder (or one others may write to) must not receive our
    // plain texts and lock files: a fresh one of our own, removed at exit.
    static QTemporaryDir fresh(QDir::tempPath() + QStringLiteral("/ruzuzavidev-XXXXXX"));
    return fresh.path();
}
