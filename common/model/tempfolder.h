#pragma once

#include <QString>

// A private per-user folder under the system temp folder (created on first use,
// readable by its owner only), without a trailing separator. When a folder of
// that name is there but is not ours alone (another owner, other permissions
// than the owner's, a link), a fresh private folder is used for this run.
QString TempDirectory();

// Whether path is a real folder (not a link) owned by this user and open to
// nobody else (mode 0700).
bool IsPrivateFolder(const QString &path);
