#pragma once

#include <QString>

class QLockFile;

// One running copy per executable file: the lock is named from a hash of the
// absolute path, so copies of one program at other paths may run side by side.
// Returns the held lock (kept until exit), or nullptr when another copy holds it.
QLockFile *CheckSingleInstance(const QString &executablePath);
