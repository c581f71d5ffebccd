#include "cardlock.h"

#include "common/model/safewrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QThread>

#include <cstdlib>
#include <limits>
#include <set>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>
#endif

namespace {

// A lock file is a few lines; anything larger is not one of ours.
constexpr qint64 kMaxLockSize = 4096;
// Waiting for another workplace that is taking over the same stale lock.
constexpr int kAttempts = 50;

enum class Verdict { Held, Stale, Breakable };

QByteArray readSmall(const QString &path, bool *exists)
{
    QFile f(path);
    *exists = f.open(QIODevice::ReadOnly);
    if (!*exists) {
        *exists = QFileInfo::exists(path);
        return {};
    }
    return f.read(kMaxLockSize + 1);
}

QString readLine(const QString &path)
{
    bool exists = false;
    return QString::fromLatin1(readSmall(path, &exists)).trimmed();
}

QString bootId()
{
#ifdef Q_OS_LINUX
    static const QString id = readLine(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    return id;
#else
    return {};
#endif
}

// Boot id and start time of a process: a process number reused after a
// reboot, or by a later process, gives another identity.
QString processIdentity(qint64 pid)
{
#ifdef Q_OS_LINUX
    const QString stat = readLine(QStringLiteral("/proc/%1/stat").arg(pid));
    // The command name in parentheses may hold blanks; field 22 (start time)
    // is the 20th after it.
    const qsizetype close = stat.lastIndexOf(u')');
    if (close < 0 || bootId().isEmpty())
        return {};
    const QStringList fields = stat.mid(close + 1).split(u' ', Qt::SkipEmptyParts);
    if (fields.size() < 20)
        return {};
    return bootId() + u' ' + fields[19];
#else
    Q_UNUSED(pid);
    return {};
#endif
}

bool processExists(qint64 pid)
{
#ifdef Q_OS_UNIX
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
#else
    Q_UNUSED(pid);
    return true;
#endif
}

QString userName()
{
#ifdef Q_OS_UNIX
    if (const passwd *pw = ::getpwuid(::getuid()))
        return QString::fromLocal8Bit(pw->pw_name);
#endif
    const QString user = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
    return user.isEmpty() ? QDir::home().dirName() : user;
}

bool sameMachine(const TCardLockOwner &a, const TCardLockOwner &b)
{
    if (!a.machine.isEmpty() && !b.machine.isEmpty())
        return a.machine == b.machine;
    return a.host.compare(b.host, Qt::CaseInsensitive) == 0;
}

Verdict judge(const TCardLockOwner &lock, const QString &path, const QDateTime &now)
{
    if (!lock.valid() || lock.pid <= 0) {
        // Being written right now, or left damaged: only age tells.
        const QDateTime written = QFileInfo(path).lastModified().toUTC();
        return written.isValid() && written.secsTo(now) > TCardLock::DamagedGraceSeconds ? Verdict::Breakable
                                                                                          : Verdict::Held;
    }
    const TCardLockOwner self = CurrentLockOwner();
    if (sameMachine(lock, self)) {
        if (!lock.process.isEmpty() && !bootId().isEmpty() && !lock.process.startsWith(bootId() + u' '))
            return Verdict::Stale;  // taken before the last boot
        if (!processExists(lock.pid))
            return Verdict::Stale;
        if (!lock.process.isEmpty()) {
            const QString identity = processIdentity(lock.pid);
            if (!identity.isEmpty() && identity != lock.process)
                return Verdict::Stale;  // the number now belongs to another process
        }
        return Verdict::Held;
    }
    if (!lock.since.isValid() || lock.since.secsTo(now) > qint64(TCardLock::StaleHours) * 3600)
        return Verdict::Breakable;
    return Verdict::Held;
}

// The locks this process holds, so that a program ending at once (its own
// std::quick_exit, with no destructors run) still lets its cards go.
QMutex &heldLocksMutex()
{
    static QMutex m;
    return m;
}

std::set<TCardLock *> &heldLocks()
{
    static std::set<TCardLock *> *locks = new std::set<TCardLock *>;  // outlives static destruction
    return *locks;
}

void releaseHeldLocks()
{
    std::set<TCardLock *> locks;
    {
        QMutexLocker guard(&heldLocksMutex());
        locks.swap(heldLocks());
    }
    for (TCardLock *lock : locks)
        lock->release();
}

void registerHeld(TCardLock *lock, bool held)
{
    QMutexLocker guard(&heldLocksMutex());
    static const bool hooked = std::at_quick_exit(releaseHeldLocks) == 0;
    Q_UNUSED(hooked);
    if (held)
        heldLocks().insert(lock);
    else
        heldLocks().erase(lock);
}

} // namespace

TCardLockOwner CurrentLockOwner()
{
    TCardLockOwner o;
    o.host = QSysInfo::machineHostName();
    o.machine = QString::fromLatin1(QSysInfo::machineUniqueId());
    o.user = userName();
    o.pid = QCoreApplication::applicationPid();
    o.process = processIdentity(o.pid);
    o.since = QDateTime::currentDateTimeUtc();
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    o.token = QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex());
    return o;
}

QByteArray LockFileText(const TCardLockOwner &o)
{
    // Line breaks inside a value would start a key of their own.
    const auto clean = [](QString v) { return v.replace(u'\r', u' ').replace(u'\n', u' ').toUtf8(); };
    return "HOST=" + clean(o.host) + "\r\nMACHINE=" + clean(o.machine) + "\r\nUSER=" + clean(o.user)
           + "\r\nPID=" + QByteArray::number(o.pid) + "\r\nPROCESS=" + clean(o.process)
           + "\r\nTIME=" + o.since.toUTC().toString(Qt::ISODate).toLatin1() + "\r\nTOKEN=" + clean(o.token) + "\r\n";
}

TCardLockOwner ParseLockFile(const QByteArray &bytes)
{
    TCardLockOwner o;
    if (bytes.size() > kMaxLockSize)
        return o;
    bool ended = false;
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0)
            continue;
        const QByteArray key = line.left(eq);
        const QString value = QString::fromUtf8(line.mid(eq + 1));
        if (key == "HOST")
            o.host = value;
        else if (key == "MACHINE")
            o.machine = value;
        else if (key == "USER")
            o.user = value;
        else if (key == "PID")
            o.pid = value.toLongLong();
        else if (key == "PROCESS")
            o.process = value;
        else if (key == "TIME")
            o.since = QDateTime::fromString(value, Qt::ISODate).toUTC();
        else if (key == "TOKEN")
            o.token = value, ended = bytes.endsWith('\n');
    }
    // The token is written last: a lock cut short before its line ends is not whole.
    if (!ended)
        o.token.clear();
    return o;
}

QString CardLockHeldText(const TCardLockOwner &o)
{
    const QString host = o.host.isEmpty() ? QStringLiteral("?") : o.host;
    const QString user = o.user.isEmpty() ? QStringLiteral("?") : o.user;
    const QString time = o.since.isValid() ? o.since.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"))
                                           : QStringLiteral("?");
    return QStringLiteral("Карта открыта для изменения: ") + host + QStringLiteral(", ") + user + QStringLiteral(", с ")
           + time + u'.';
}

TCardLock::~TCardLock()
{
    release();
}

QString TCardLock::LockPath(const QString &cardFolder, const QString &cardFileName)
{
    QString folder = cardFolder;
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return QFileInfo(folder).path() + QStringLiteral("/Locks/") + QFileInfo(cardFileName).completeBaseName()
           + QStringLiteral(".lock");
}

QDateTime TCardLock::now() const
{
    return m_now.isValid() ? m_now : QDateTime::currentDateTimeUtc();
}

CardLockState TCardLock::acquire(const QString &lockPath)
{
    release();
    m_path = lockPath;
    m_error.clear();
    const QString folder = QFileInfo(lockPath).path();
    if (!QFileInfo(folder).isDir() && !CreatePrivateFolder(folder) && !QFileInfo(folder).isDir()) {
        m_error = QStringLiteral("Не удалось создать папку \"") + QDir::toNativeSeparators(folder) + QStringLiteral("\".");
        return CardLockState::Failed;
    }
    return tryAcquire();
}

CardLockState TCardLock::breakAndAcquire()
{
    if (m_held || m_path.isEmpty())
        return m_held ? CardLockState::Acquired : CardLockState::Failed;
    // Only the lock the user was asked about: a newer one is judged afresh.
    removeIfUnchanged(m_otherBytes);
    return tryAcquire();
}

CardLockState TCardLock::tryAcquire()
{
    CardLockState last = CardLockState::Failed;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (attempt > 0)
            QThread::msleep(20);
        QFile f(m_path);
        // O_EXCL: of two workplaces creating the lock at once, one succeeds.
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            const TCardLockOwner me = CurrentLockOwner();
            const QByteArray text = LockFileText(me);
            bool ok = f.write(text) == text.size() && f.flush();
#ifdef Q_OS_UNIX
            ok = ok && ::fsync(f.handle()) == 0;
#endif
            f.close();
            if (!ok || f.error() != QFileDevice::NoError) {
                m_error = f.errorString();
                QFile::remove(m_path);
                return CardLockState::Failed;
            }
            m_token = me.token;
            m_held = true;
            registerHeld(this, true);
            return CardLockState::Acquired;
        }
        bool exists = false;
        const QByteArray bytes = readSmall(m_path, &exists);
        if (!exists) {
            // Released between the two steps, or the folder cannot be written.
            m_error = f.errorString();
            last = CardLockState::Failed;
            continue;
        }
        m_other = ParseLockFile(bytes);
        m_otherBytes = bytes;
        switch (judge(m_other, m_path, now())) {
        case Verdict::Held: return CardLockState::Held;
        case Verdict::Breakable: return CardLockState::Breakable;
        case Verdict::Stale:
            // Its owner is gone: take it over (if nobody else just did).
            removeIfUnchanged(bytes);
            last = CardLockState::Held;
            break;
        }
    }
    return last;
}

bool TCardLock::removeIfUnchanged(const QByteArray &seen)
{
    // One breaker at a time: between reading the lock and removing it another
    // workplace may have taken it over and written its own.
    const QString breaker = m_path + QStringLiteral(".break");
    QFile b(breaker);
    if (!b.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        // A breaker killed on the way leaves its file: it goes after a while.
        const QDateTime made = QFileInfo(breaker).lastModified().toUTC();
        if (made.isValid() && made.secsTo(QDateTime::currentDateTimeUtc()) > DamagedGraceSeconds)
            QFile::remove(breaker);
        return false;
    }
    b.close();
    bool exists = false;
    const QByteArray current = readSmall(m_path, &exists);
    const bool removed = !exists || (current == seen && QFile::remove(m_path));
    QFile::remove(breaker);
    return removed;
}

void TCardLock::release()
{
    if (!m_held)
        return;
    m_held = false;
    registerHeld(this, false);
    bool exists = false;
    const QByteArray bytes = readSmall(m_path, &exists);
    // Broken and taken by another workplace since: theirs now.
    if (exists && ParseLockFile(bytes).token == m_token)
        QFile::remove(m_path);
    m_token.clear();
}
