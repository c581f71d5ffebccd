#include "singleinstance.h"

#include "common/model/tempfolder.h"

#include <QCryptographicHash>
#include <QLockFile>

QLockFile *CheckSingleInstance(const QString &executablePath)
{
    QString name = executablePath;
    name.replace(u'\\', u'/');
    const QByteArray hash = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex().left(20);
    auto *lock = new QLockFile(TempDirectory() + QStringLiteral("/instance-") + QString::fromLatin1(hash) + QStringLiteral(".lock"));
    // A lock left by a copy that died is taken over; a live one is never stale by age.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        delete lock;
        return nullptr;
    }
    return lock;
}
