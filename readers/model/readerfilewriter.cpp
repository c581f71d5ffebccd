#include "readerfilewriter.h"

// Builds the byte layout TReaderFile reads: a little-endian count, then per record a number, the
// text with a 0 byte and a number. indexSize counts those bytes; one record with a 3-byte text
// gives 4 + 4 + 3 + 1 + 4 = 16.
qsizetype TReaderFileWriter::indexSize(const QList<TReaderRecord> &records)
{
    qsizetype size = 4;
    for (const auto &r : records)
        size += 4 + r.text.size() + 1 + 4;
    return size;
}

void TReaderFileWriter::appendInt32(QByteArray &out, qint32 value)
{
    const auto v = quint32(value);
    const char bytes[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char((v >> 24) & 0xff)};
    out.append(bytes, 4);
}

QByteArray TReaderFileWriter::indexPart(const QList<TReaderRecord> &records)
{
    QByteArray out;
    out.reserve(indexSize(records));
    appendInt32(out, qint32(records.size()));
    for (const auto &r : records) {
        appendInt32(out, r.field1);
        out.append(r.text);
        out.append('\0');
        appendInt32(out, r.field3);
    }
    return out;
}

// A 4-byte little-endian lead, such as a length, followed by the bytes, the block form the
// handbook's page offsets point at.
QByteArray TReaderFileWriter::block(qint32 lead, const QByteArray &bytes)
{
    QByteArray out;
    out.reserve(4 + bytes.size());
    appendInt32(out, lead);
    out.append(bytes);
    return out;
}
