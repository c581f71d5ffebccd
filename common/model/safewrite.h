#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <QStringList>

class QSaveFile;

// Whether a file (or, when it does not exist, its folder) refuses writes. The
// owner's write permission is what counts, so a protected file is protected
// for every user, as a read-only file is elsewhere.
bool IsWriteProtected(const QString &path);

// Writes the whole file atomically: afterwards the file holds either the new
// bytes or, on any failure (protected file or folder, full disk, crash), the
// old ones. Every byte is written, flushed and synced to the disk before the
// new file takes the old one's place. A new file is readable and writable by
// its owner alone (0600); an existing one keeps its permissions. A path that
// is a symbolic link, even a dangling one, is refused: nothing is ever
// written through a link. Returns false on failure, with the reason in
// *error when asked.
bool WriteFileAtomic(const QString &path, const QByteArray &data, QString *error = nullptr);

// Whether the path itself is a symbolic link, whether or not its target exists.
bool IsSymLink(const QString &path);
// The reason given when a write through a link is refused.
QString SymLinkRefusedText(const QString &path);

// Creates one folder level private to its owner (0700); true when it exists
// as a folder afterwards (an existing folder keeps its permissions).
bool CreatePrivateFolder(const QString &path);
// The permissions of a file or folder only its owner may use.
inline constexpr QFileDevice::Permissions PrivateFilePermissions{QFileDevice::ReadOwner | QFileDevice::WriteOwner};
inline constexpr QFileDevice::Permissions PrivateFolderPermissions{QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                   | QFileDevice::ExeOwner};

// Flushes and syncs an open save file and only then lets it replace the old
// file. On failure the save file is cancelled, the old file stays and false is
// returned, with the system's reason in *error when asked.
bool CommitSaveFile(QSaveFile &file, QString *error = nullptr);

// Whether two paths name one file (the same device and inode), whatever their
// names: the same name, a symbolic link or a second hard link. False when
// either does not exist.
bool IsSameFile(const QString &a, const QString &b);

// What of a program folder other accounts of the computer can get at: a card
// folder anyone else may list, read, enter or write; the program folder when
// others may write into it (and so replace or link its files); a private
// file (the password) others may read or write. Missing paths are skipped;
// the order is that of the arguments.
QStringList PathsOpenToOthers(const QString &programFolder, const QStringList &cardFolders,
                              const QStringList &privateFiles);
// The warning shown once at start-up for those paths.
QString OpenToOthersText(const QStringList &paths);
