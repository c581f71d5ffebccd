#pragma once

#include <QByteArray>
#include <QString>

class QSaveFile;

// Whether a file (or, when it does not exist, its folder) refuses writes. The
// owner's write permission is what counts, so a protected file is protected
// for every user, as a read-only file is elsewhere.
bool IsWriteProtected(const QString &path);

// Writes the whole file atomically: afterwards the file holds either the new
// bytes or, on any failure (protected file or folder, full disk, crash), the
// old ones. Every byte is written, flushed and synced to the disk before the
// new file takes the old one's place. Returns false on failure, with the
// system's reason in *error when asked.
bool WriteFileAtomic(const QString &path, const QByteArray &data, QString *error = nullptr);

// Flushes and syncs an open save file and only then lets it replace the old
// file. On failure the save file is cancelled, the old file stays and false is
// returned, with the system's reason in *error when asked.
bool CommitSaveFile(QSaveFile &file, QString *error = nullptr);

// Whether two paths name one file (the same device and inode), whatever their
// names: the same name, a symbolic link or a second hard link. False when
// either does not exist.
bool IsSameFile(const QString &a, const QString &b);
