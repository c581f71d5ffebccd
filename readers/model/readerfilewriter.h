#pragma once

#include "readers/model/readerfile.h"

#include <QByteArray>
#include <QList>

// Builds reader files: the index part, then blocks that the records point to.
// Used by the data tool and by the tests.
class TReaderFileWriter
{
public:
    // Bytes of the index part for these records (count included).
    static qsizetype indexSize(const QList<TReaderRecord> &records);
    static QByteArray indexPart(const QList<TReaderRecord> &records);

    static void appendInt32(QByteArray &out, qint32 value);
    // A block as the readers expect it: a 32-bit number, then the bytes.
    static QByteArray block(qint32 lead, const QByteArray &bytes);
};
