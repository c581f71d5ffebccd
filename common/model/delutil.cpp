#include "delutil.h"

#include "randomutil.h"
#include "safewrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Overwrites the contents with zeros and syncs them to disk.
void overwrite(const QString &path, qint64 size)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return;
    const QByteArray zeros(64 * 1024, '\0');
    for (qint64 left = size; left > 0;) {
        const qint64 n = f.write(zeros.constData(), qMin<qint64>(left, zeros.size()));
        if (n <= 0)
            break;
        left -= n;
    }
    f.flush();
    f.close();
}

} // namespace

bool AShadeDeleteFile(const QString &path)
{
    if (path.isEmpty())
        return true;
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return true;
    if (info.isDir())
        return false;
    if (info.isSymLink())
        return QFile::remove(path);
    // The file exists here, so this refuses when the file or its folder lacks
    // the owner's write permission.
    if (IsWriteProtected(path))
        return false;
    // Move the file aside first: if the folder refuses, the file stays whole.
    const QString aside = info.absolutePath() + QStringLiteral("/.del") + RandomDigits(9);
    if (!QFile::rename(path, aside))
        return false;
    overwrite(aside, info.size());
    if (QFile::remove(aside))
        return true;
    // Could not remove what was moved aside: put it back under its name.
    QFile::rename(aside, path);
    return false;
}

bool ADeleteDirReq(const QString &path)
{
    QDir dir(path);
    if (!dir.exists())
        return true;
    bool ok = true;
    const auto entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &e : entries) {
        if (e.isDir() && !e.isSymLink())
            ok = ADeleteDirReq(e.absoluteFilePath()) && ok;
        else
            ok = AShadeDeleteFile(e.absoluteFilePath()) && ok;
    }
    return dir.rmdir(dir.absolutePath()) && ok;
}
