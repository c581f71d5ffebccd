#pragma once

// A small program folder of the handbook written by the tests: the scrambled
// catalogue and content files under Data/.
#include "common/model/cp1251.h"
#include "common/model/scramblefile.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

inline QByteArray crlf(const QStringList &lines)
{
    QByteArray out;
    for (const QString &l : lines)
        out += Cp1251::encode(l) + "\r\n";
    return out;
}

// The fixture file with its folders; false when the write failed (the
// failure is already recorded).
inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    writeFile(path, bytes);
    return !QTest::currentTestFailed();
}

inline bool writeScrambled(const QString &path, QByteArray bytes)
{
    ScrambleBytes(bytes, true);
    return writeBytes(path, bytes);
}
