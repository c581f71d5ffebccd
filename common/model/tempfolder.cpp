#include "tempfolder.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

QString TempDirectory()
{
    const QString path = QDir::tempPath() + QStringLiteral("/ruzuzavidev-") + QString::number(::getuid());
    QDir().mkpath(path);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}
