#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// A lock on one card of a base that several workplaces may share over a
// network folder. A lock is a small file, "<base>/Locks/<card>.lock" (beside
// the card folder, so an export of the base never carries it), made with an
// exclusive create: the one step that is atomic on local disks, NFS v3+ and
// SMB alike. Byte-range locks are not used: over a share they are advisory at
// best. The file names the workplace (host, machine, user, process) and the
// time it was taken, so another workplace can say who has the card.
//
// A lock of this machine whose process is gone (or whose process number now
// belongs to another process, or that dates from before the last boot) is
// stale and taken over. A lock of another machine cannot be judged from here:
// older than StaleHours it may be broken, but only after the user agreed.

struct TCardLockOwner
{
    QString host;
    QString machine;  // machine id: two computers may share a host name
    QString user;
    qint64 pid = 0;
    QString process;  // boot id and start time of pid; empty where unknown
    QDateTime since;  // UTC
    QString token;    // tells this lock from a later one in the same place

    // Whether the file read held a whole lock (a lock being written, or a
    // damaged one, does not).
    bool valid() const { return !token.isEmpty(); }
};

enum class CardLockState {
    Acquired,   // the lock is ours
    Held,       // another live workplace has it (owner())
    Breakable,  // another machine's lock older than StaleHours, or a damaged one: ask, then breakAndAcquire()
    Failed,     // the lock cannot be made (error())
};

class TCardLock
{
public:
    static constexpr int StaleHours = 12;
    // An unreadable lock younger than this may still be being written.
    static constexpr int DamagedGraceSeconds = 60;

    TCardLock() = default;
    ~TCardLock();
    TCardLock(const TCardLock &) = delete;
    TCardLock &operator=(const TCardLock &) = delete;

    // "<folder beside cardFolder>/Locks/<card file's base name>.lock".
    static QString LockPath(const QString &cardFolder, const QString &cardFileName);

    // Takes the lock at lockPath (its folder is made, 0700, when missing).
    CardLockState acquire(const QString &lockPath);
    // After the user agreed to break a Breakable lock: removes the lock read
    // by acquire() (only if it is still that one) and takes it.
    CardLockState breakAndAcquire();
    // Removes the lock if it is still ours; a lock broken and taken by another
    // workplace since is left to it. Locks still held when the program ends
    // through std::quick_exit are released on the way out.
    void release();

    bool held() const { return m_held; }
    QString path() const { return m_path; }
    // The other workplace's lock when Held or Breakable.
    const TCardLockOwner &owner() const { return m_other; }
    QString error() const { return m_error; }

    // Clock for the age of other machines' locks; tests move it.
    void setNow(const QDateTime &utc) { m_now = utc; }

private:
    CardLockState tryAcquire();
    bool removeIfUnchanged(const QByteArray &seen);
    QDateTime now() const;

    QString m_path;
    QString m_token;
    bool m_held = false;
    TCardLockOwner m_other;
    QByteArray m_otherBytes;
    QString m_error;
    QDateTime m_now;
};

// This workplace as a lock names it, with a fresh token and the time now.
TCardLockOwner CurrentLockOwner();
// The lock file's text (UTF-8 "KEY=value" lines) and back; a missing key
// leaves the field empty.
QByteArray LockFileText(const TCardLockOwner &owner);
TCardLockOwner ParseLockFile(const QByteArray &bytes);

// "Карта открыта для изменения: <host>, <user>, с <time>."
QString CardLockHeldText(const TCardLockOwner &owner);
