#include "casefile.h"

#include "remedytables.h"

#include "common/model/cp1251.h"
#include "common/model/safewrite.h"
#include "common/model/systemerror.h"

#include <QFile>
#include <QFileInfo>

namespace {

// A case names a few dozen rubrics; a file far beyond that is not a case file.
constexpr qint64 MaxCaseFile = 16 << 20;

QString failure(const char16_t *prefix, const QString &path, const QString &reason)
{
    return QString::fromUtf16(prefix) + u'"' + path + QStringLiteral("\".\r") + reason;
}

} // namespace

bool ReadCaseFile(const QString &path, QStringList *ids, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = failure(u"Ошибка открытия файла: ", path, FileErrorText(f));
        return false;
    }
    if (f.size() > MaxCaseFile) {
        *error = failure(u"Ошибка открытия файла: ", path, QStringLiteral("Файл слишком велик."));
        return false;
    }
    // Room for the file as it is, not for the largest one allowed.
    const QByteArray bytes = f.read(qMin(f.size(), MaxCaseFile) + 1);
    if (f.error() != QFileDevice::NoError) {
        *error = failure(u"Ошибка открытия файла: ", path, FileErrorText(f));
        return false;
    }
    *ids = ParseCaseFile(bytes);
    return true;
}

QStringList ParseCaseFile(QByteArrayView bytes)
{
    QStringList ids;
    for (const QString &line : TRemedyTables::SplitTextLines(Cp1251::decode(bytes.data(), bytes.size())))
        if (!line.isEmpty())
            ids.append(line);
    return ids;
}

QByteArray CaseFileBytes(const QStringList &ids)
{
    QByteArray bytes;
    for (const QString &id : ids)
        bytes += Cp1251::encode(id) + "\r\n";
    return bytes;
}

bool WriteCaseFile(const QString &path, const QStringList &ids, QString *error)
{
    // All or nothing: a failed write leaves the old file as it was.
    QString reason;
    if (!WriteFileAtomic(path, CaseFileBytes(ids), &reason)) {
        *error = failure(u"Ошибка записи в файл: ", path, reason);
        return false;
    }
    return true;
}

QString CaseScoringFile(const QString &casePath)
{
    const QString suffix = QFileInfo(casePath).suffix();
    // A case named like a companion must not share its file with it.
    if (suffix.isEmpty() || suffix.compare(QLatin1String("dbw"), Qt::CaseInsensitive) == 0)
        return casePath + QStringLiteral(".dbw");
    return casePath.left(casePath.size() - suffix.size()) + QStringLiteral("dbw");
}

bool ReadCaseScoring(const QString &casePath, QStringList *items, QString *error)
{
    items->clear();
    const QString path = CaseScoringFile(casePath);
    if (!QFileInfo::exists(path))
        return true;
    return ReadCaseFile(path, items, error);
}

bool WriteCaseScoring(const QString &casePath, const QStringList &items, QString *error)
{
    const QString path = CaseScoringFile(casePath);
    if (items.isEmpty()) {
        // A default case leaves no companion, and none from an earlier save.
        if (QFileInfo::exists(path) && !QFile::remove(path)) {
            *error = failure(u"Ошибка записи в файл: ", path, QStringLiteral("Файл не удаляется."));
            return false;
        }
        return true;
    }
    return WriteCaseFile(path, items, error);
}
