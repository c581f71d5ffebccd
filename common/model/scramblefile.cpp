#include "scramblefile.h"

#include "globalvar.h"
#include "safewrite.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

constexpr int KeySize = 155;
constexpr unsigned char Key[KeySize] = {168,227,12,106,129,118,44,171,15,47,223,75,134,93,224,222,74,54,240,213,232,40,218,188,141,128,2,158,117,95,102,91,190,176,184,195,106,160,91,141,58,103,210,15,148,14,214,228,181,156,25,241,139,251,214,237,97,230,186,156,146,243,203,248,77,90,205,244,2,146,75,147,243,249,211,118,219,245,151,123,106,116,112,60,2,71,101,29,234,55,45,118,75,245,144,120,28,180,113,223,37,166,95,71,218,213,133,238,113,115,56,84,32,15,188,133,162,240,126,13,73,95,108,45,209,149,41,183,241,144,120,116,244,45,114,187,142,228,67,131,120,131,187,140,155,179,216,171,31,68,110,184,253,26,18};
constexpr qint64 BlockSize = 2048;

bool fail(const char16_t *prefix, const QString &path)
{
    LastDataError() = QString::fromUtf16(prefix) + u'"' + path + QStringLiteral("\".");
    return false;
}

} // namespace

bool ScrambleFile(const QString &source, const QString &target, bool scramble)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return fail(u"Ошибка открытия исходного файла: ", source);
    // A target that is the source itself (by its name, a link or a second hard
    // link) cannot give way to the new file: writing it would destroy the source.
    const QFileInfo targetInfo(target);
    if (IsSameFile(source, target) || targetInfo.isDir() || (targetInfo.exists() && IsWriteProtected(target)))
        return fail(u"Ошибка открытия конечного файла: ", target);
    // The new file takes the old one's place only when it is whole: a failure
    // (a full disk, a read error) leaves the target as it was.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return fail(u"Ошибка распаковки данных в файл: ", target);

    char buffer[BlockSize + 1] = {};
    int keyPos = 0;
    for (;;) {
        // Keep windows painted while a long file is processed.
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
        const qint64 n = in.read(buffer, BlockSize);
        if (n < 0) {
            out.cancelWriting();
            return fail(u"Ошибка копирования исходного файла: ", source);
        }
        if (n == 0)
            break;
        for (qint64 i = 0; i < n; ++i) {
            const unsigned char k = Key[keyPos];
            buffer[i] = static_cast<char>(scramble ? static_cast<unsigned char>(buffer[i]) + k
                                                   : static_cast<unsigned char>(buffer[i]) - k);
            if (++keyPos == KeySize)
                keyPos = 0;
        }
        if (out.write(buffer, n) != n) {
            out.cancelWriting();
            return fail(u"Ошибка копирования данных в файл: ", target);
        }
    }
    if (!CommitSaveFile(out))
        return fail(u"Ошибка копирования данных в файл: ", target);
    return true;
}

void ScrambleBytes(QByteArray &bytes, bool scramble)
{
    char *data = bytes.data();
    const qsizetype n = bytes.size();
    int keyPos = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char k = Key[keyPos];
        data[i] = static_cast<char>(scramble ? static_cast<unsigned char>(data[i]) + k
                                             : static_cast<unsigned char>(data[i]) - k);
        if (++keyPos == KeySize)
            keyPos = 0;
    }
}

bool UnscrambleToMemory(const QString &source, QByteArray &plain)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return fail(u"Ошибка открытия исходного файла: ", source);
    plain = in.readAll();
    if (in.error() != QFileDevice::NoError) {
        plain.clear();
        return fail(u"Ошибка копирования исходного файла: ", source);
    }
    ScrambleBytes(plain, false);
    return true;
}

QString ScrambledPathOf(const QString &plainPath)
{
    const QFileInfo info(plainPath);
    const QString suffix = info.suffix();
    if (suffix.isEmpty())
        return plainPath + QStringLiteral(".dat");
    return plainPath.left(plainPath.size() - suffix.size()) + QStringLiteral("dat");
}
