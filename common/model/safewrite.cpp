#include "safewrite.h"

#include <QFileInfo>
#include <QSaveFile>

namespace {
bool ownerWritable(const QString &path)
{
    return QFileInfo(path).permissions().testFlag(QFileDevice::WriteOwner);
}
} // namespace

bool IsWriteProtected(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists() && !ownerWritable(path))
        return true;
    const QFileInfo dir(info.absolutePath());
    return !dir.isDir() || !ownerWritable(dir.absoluteFilePath());
}

bool WriteFileAtomic(const QString &path, const QByteArray &data)
{
    if (IsWriteProtected(path))
        return false;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(data) != data.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}
