#pragma once

#include <QByteArray>
#include <QString>

// Whether a file (or, when it does not exist, its folder) refuses writes. The
// owner's write permission is what counts, so a protected file is protected
// for every user, as a read-only file is elsewhere.
bool IsWriteProtected(const QString &path);

// Writes the whole file atomically: afterwards the file holds either the new
// bytes or, on any failure (protected file or folder, full disk, crash), the
// old ones. Returns false on failure.
bool WriteFileAtomic(const QString &path, const QByteArray &data);
