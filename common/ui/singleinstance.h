#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QLockFile;
class QObject;

// One running copy per executable file: the lock is named from a hash of the
// absolute path, so copies of one program at other paths may run side by side.
// Returns the held lock (kept until exit), or nullptr when another copy holds it.
QLockFile *CheckSingleInstance(const QString &executablePath);

// A program that takes work from a second start: the running copy listens on
// a local socket named like its lock, and the second start hands its
// arguments over instead of refusing.
// The local socket a running copy listens on.
QString HandOverSocketName(const QString &executablePath);
// Sends args to the running copy; true once it has taken them.
bool HandOverToRunningCopy(const QString &executablePath, const QStringList &args, int timeoutMs = 3000);
// Listens for hand-overs; receive gets each second start's arguments on the
// main thread. The listener is a child of parent.
bool ListenForHandOver(const QString &executablePath, QObject *parent,
                       const std::function<void(const QStringList &args)> &receive);
