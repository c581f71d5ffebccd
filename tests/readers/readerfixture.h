/*
 * Test helpers that build reader data files: rec makes a record with its text encoded in CP1251,
 * int32le returns the bytes the writer appends for one integer, and writeFixture writes bytes
 * under a temporary directory and returns the path.
 */
#pragma once

// Builds small reader files for the tests.
#include "readers/model/readerfilewriter.h"

#include "common/model/cp1251.h"

#include <QFile>
#include <QMetaType>
#include <QString>
#include <QTemporaryDir>

Q_DECLARE_METATYPE(TReaderRecord)

inline TReaderRecord rec(const QString &text, qint32 field3, qint32 field1 = 0)
{
    // The parameters come in a different order than the fields, so field1 can default to zero.
    return TReaderRecord{field1, Cp1251::encode(text), field3};
}

inline QByteArray int32le(qint32 v)
{
    QByteArray b;
    TReaderFileWriter::appendInt32(b, v);
    return b;
}

inline QString writeFixture(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return path;
}
