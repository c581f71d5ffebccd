/*
 * Checks paths before private data is written and writes whole files so that a failure leaves the
 * old one in place. WriteFileAtomic refuses links and protected paths, then writes through
 * QSaveFile, gives a new file owner-only permissions, and leaves the replacement of the old file
 * to CommitSaveFile, which flushes and syncs first. The remaining functions report on paths:
 * whether two names are one file, which folders and files other accounts can reach, and the
 * warning listing them. In WriteFileAtomic and CommitSaveFile every failure returns through fail,
 * which sets *error only when one is given.
 */
#include "safewrite.h"

#include "systemerror.h"

#include <QDir>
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

// A missing file is judged by its folder, and so is an existing writable one, because the save
// file's temporary file is created there. A path whose folder is missing counts as protected.
bool IsWriteProtected(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists() && !ownerWritable(path))
        return true;
    const QFileInfo dir(info.absolutePath());
    return !dir.isDir() || !ownerWritable(dir.absoluteFilePath());
}

bool IsSymLink(const QString &path)
{
    struct stat st = {};
    // lstat does not follow the link, so a dangling link is still reported as a link.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

QString SymLinkRefusedText(const QString &path)
{
    return QStringLiteral("Файл \"") + path
        + QStringLiteral("\" является символической ссылкой. Запись через ссылку запрещена: замените ссылку обычным файлом.");
}

bool CreatePrivateFolder(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return true;
    // isDir follows links, so a link to a folder is accepted above; a link to a file or a dangling
    // link is refused here and never reaches mkdir.
    return !info.isSymLink() && QDir().mkdir(path, PrivateFolderPermissions);
}

bool WriteFileAtomic(const QString &path, const QByteArray &data, QString *error)
{
    // The save file would write to the link's target, which may lie anywhere.
    if (IsSymLink(path))
        return fail(error, SymLinkRefusedText(path));
    if (IsWriteProtected(path))
        return fail(error, SystemErrorText(EACCES));
    // Checked before the save file opens. Only a new file gets 0600; an existing one keeps its
    // mode.
    const bool isNew = !QFileInfo::exists(path);
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return fail(error, FileErrorText(f));
    // Set on the temporary file, so the new file is never readable by others.
    if (isNew && !f.setPermissions(PrivateFilePermissions)) {
        const QString reason = FileErrorText(f);
        f.cancelWriting();
        return fail(error, reason);
    }
    // A short write counts as a failure. The reason is taken before cancelWriting drops the
    // temporary file, and the target is left untouched.
    if (f.write(data) != data.size()) {
        const QString reason = FileErrorText(f);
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
        reason = FileErrorText(file);
    else if (::fsync(file.handle()) != 0 && errno != EINVAL)
        reason = SystemErrorText(errno);
    else if (file.commit())
        return true;
    else
        return fail(error, FileErrorText(file));
    // Reached only after a flush or sync failure: the temporary file is dropped and the old file
    // stays.
    file.cancelWriting();
    return fail(error, reason);
}

bool IsSameFile(const QString &a, const QString &b)
{
    struct stat sa = {}, sb = {};
    // stat follows links, so a link and its target compare equal; a path that cannot be stat'ed
    // gives false.
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

QStringList PathsOpenToOthers(const QString &programFolder, const QStringList &cardFolders,
                              const QStringList &privateFiles)
{
    const auto openTo = [](const QString &path, mode_t bits) {
        struct stat st = {};
        // A path that cannot be stat'ed counts as closed, so missing paths drop out of the list.
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_mode & bits) != 0;
    };
    QStringList out;
    // Card folders are flagged for any group or other bit (read, write or enter), the program
    // folder only for write bits, and private files for read or write bits.
    for (const QString &folder : cardFolders)
        if (openTo(folder, S_IRWXG | S_IRWXO))
            out << folder;
    if (openTo(programFolder, S_IWGRP | S_IWOTH))
        out << programFolder;
    for (const QString &file : privateFiles)
        if (openTo(file, S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH))
            out << file;
    return out;
}

QString OpenToOthersText(const QStringList &paths)
{
    QString text = QStringLiteral("Данные пациентов доступны другим пользователям этого компьютера:");
    // Each path is quoted on its own line, shown with the platform's separators.
    for (const QString &path : paths)
        text += QStringLiteral("\r\"") + QDir::toNativeSeparators(path) + u'"';
    return text + QStringLiteral("\rОставьте доступ только себе: права 700 для папок и 600 для файлов.");
}
