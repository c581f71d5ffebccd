/*
 * Keeps one copy of a program per executable path and passes a second start's arguments to it. The
 * lock file and the local socket are both named from a SHA-1 of the path, inside the temp
 * directory. The second start writes a length-prefixed serialised QStringList and waits for a
 * one-byte acknowledgement. The listening copy reads one frame, checks its size and stream status,
 * replies, then passes the list to receive.
 */
#include "singleinstance.h"

#include "common/model/tempfolder.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <QVariant>

namespace {

QString instanceName(const QString &executablePath)
{
    QString name = executablePath;
    // Backslashes become slashes so both spellings of a path hash alike; letter case is not
    // folded.
    name.replace(u'\\', u'/');
    // Only 20 of the 40 hex digits are kept, to keep the name short.
    const QByteArray hash = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex().left(20);
    return TempDirectory() + QStringLiteral("/instance-") + QString::fromLatin1(hash);
}

// The arguments of one start are small; anything larger is not ours.
constexpr qint64 MaxHandOver = 64 * 1024;
constexpr char Taken = 'K';

} // namespace

QLockFile *CheckSingleInstance(const QString &executablePath)
{
    auto *lock = new QLockFile(instanceName(executablePath) + QStringLiteral(".lock"));
    // A lock left by a copy that died is taken over; a live one is never stale by age.
    lock->setStaleLockTime(0);
    // tryLock(0) does not wait, and the lock is freed on failure, so the caller owns a pointer
    // only on success.
    if (!lock->tryLock(0)) {
        delete lock;
        return nullptr;
    }
    return lock;
}

QString HandOverSocketName(const QString &executablePath)
{
    return instanceName(executablePath) + QStringLiteral(".sock");
}

bool HandOverToRunningCopy(const QString &executablePath, const QStringList &args, int timeoutMs)
{
    const QString name = HandOverSocketName(executablePath);
    QElapsedTimer clock;
    clock.start();
    QLocalSocket socket;
    // The running copy may still be starting and not yet listening.
    for (;;) {
        socket.connectToServer(name);
        if (socket.waitForConnected(500))
            break;
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(100);
    }
    QByteArray message;
    {
        QDataStream out(&message, QIODevice::WriteOnly);
        out << args;
    }
    // The frame is a qint64 length from QDataStream followed by the serialised list; the listener
    // peeks exactly these 8 bytes.
    QDataStream(&socket) << qint64(message.size());
    socket.write(message);
    socket.flush();
    while (socket.bytesAvailable() < 1) {
        // The remaining time comes from the same clock, so connecting and waiting for the reply
        // share one timeoutMs.
        const int left = timeoutMs - int(clock.elapsed());
        if (left <= 0 || !socket.waitForReadyRead(left))
            return false;
    }
    char reply = 0;
    // Any other byte, or no byte at all, counts as not taken.
    return socket.getChar(&reply) && reply == Taken;
}

bool ListenForHandOver(const QString &executablePath, QObject *parent,
                       const std::function<void(const QStringList &)> &receive)
{
    const QString name = HandOverSocketName(executablePath);
    // The lock is ours: a socket file left by a copy that died goes.
    QLocalServer::removeServer(name);
    auto *server = new QLocalServer(parent);
    // UserAccessOption limits the socket to the current user.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(name)) {
        delete server;
        return false;
    }
    QObject::connect(server, &QLocalServer::newConnection, server, [server, receive] {
        while (QLocalSocket *socket = server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, receive] {
                // Once a frame has been handled, further data on the connection is ignored, so
                // each connection delivers one hand-over.
                if (socket->property("done").toBool())
                    return;
                constexpr qint64 header = sizeof(qint64);
                // Returns until the whole header, and later the whole message, has arrived; peek
                // leaves the bytes unread for the next readyRead.
                if (socket->bytesAvailable() < header)
                    return;
                qint64 size = 0;
                QDataStream(socket->peek(header)) >> size;
                // A negative length or one over 64 KiB aborts before any waiting, so a bad header
                // cannot make the copy buffer without limit.
                if (size < 0 || size > MaxHandOver) {
                    socket->abort();
                    return;
                }
                if (socket->bytesAvailable() < header + size)
                    return;
                socket->read(header);
                const QByteArray message = socket->read(size);
                QStringList args;
                QDataStream in(message);
                in >> args;
                // Marked done before the status check, so a malformed message is not parsed again
                // either.
                socket->setProperty("done", true);
                if (in.status() != QDataStream::Ok) {
                    socket->abort();
                    return;
                }
                // The acknowledgement goes out before receive runs, so the sender can exit while
                // the arguments are handled.
                socket->putChar(Taken);
                socket->flush();
                receive(args);
            });
            // Bytes that came with the connection are read at once.
            if (socket->bytesAvailable() > 0)
                emit socket->readyRead();
        }
    });
    return true;
}
