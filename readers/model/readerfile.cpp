/*
 * Streams the index part of a reader file through a growing buffer. start reads the count and sets
 * the status; next then reads records while the status stays Ok. fill pulls up to 64 KiB at a time
 * and drops bytes already consumed, so readNumber and readText see contiguous bytes. The record
 * number kept on failure names the record in the error text.
 */
#include "readerfile.h"

#include <cstring>

namespace {
constexpr qsizetype ChunkSize = 64 * 1024;
}

TReaderFile::TReaderFile() = default;
TReaderFile::~TReaderFile() = default;

TReaderFile::Status TReaderFile::open(const QString &path)
{
    m_file = std::make_unique<QFile>(path);
    // On failure the file is dropped and nothing is read; status gives the error.
    if (!m_file->open(QIODevice::ReadOnly)) {
        m_file.reset();
        m_status = Status::OpenError;
        return m_status;
    }
    return start(m_file.get());
}

TReaderFile::Status TReaderFile::start(QIODevice *device)
{
    m_device = device;
    m_buffer.clear();
    m_pos = 0;
    m_record = 0;
    m_count = 0;
    // Zero bytes read means the file has no header at all; a count of zero or below is a format
    // error.
    if (readNumber(m_count) == 0)
        m_status = Status::HeaderError;
    else if (m_count <= 0)
        m_status = Status::FormatError;
    else
        m_status = Status::Ok;
    return m_status;
}

bool TReaderFile::fill()
{
    if (!m_device)
        return false;
    // Consumed bytes are dropped first, so the buffer holds only unread data plus the new chunk.
    if (m_pos > 0) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    const qsizetype old = m_buffer.size();
    m_buffer.resize(old + ChunkSize);
    const qint64 got = m_device->read(m_buffer.data() + old, ChunkSize);
    // A read error (-1) is treated as no bytes, so the buffer keeps only what arrived.
    m_buffer.resize(old + qMax<qint64>(got, 0));
    return got > 0;
}

qsizetype TReaderFile::readNumber(qint32 &value)
{
    if (m_buffer.size() - m_pos < 4)
        fill();
    // At the end of data a short number is taken zero-filled: two bytes 0x34 0x12 left give 0x1234
    // and a return of 2.
    const qsizetype n = qMin<qsizetype>(4, m_buffer.size() - m_pos);
    unsigned char bytes[4] = {0, 0, 0, 0};
    std::memcpy(bytes, m_buffer.constData() + m_pos, size_t(n));
    m_pos += n;
    value = qint32(quint32(bytes[0]) | quint32(bytes[1]) << 8 | quint32(bytes[2]) << 16 | quint32(bytes[3]) << 24);
    return n;
}

bool TReaderFile::readText(QByteArray &text)
{
    text.clear();
    for (;;) {
        const char *start = m_buffer.constData() + m_pos;
        const qsizetype avail = m_buffer.size() - m_pos;
        if (avail > 0) {
            if (const void *zero = std::memchr(start, 0, size_t(avail))) {
                const qsizetype len = static_cast<const char *>(zero) - start;
                text.append(start, len);
                m_pos += len + 1;
                return true;
            }
            // The text goes on past the buffer: keep what is there and read on.
            text.append(start, avail);
            m_pos += avail;
        }
        // Data ending before the 0 byte fails the text; the bytes gathered so far stay in text.
        if (!fill())
            return false;
    }
}

bool TReaderFile::next(TReaderRecord &record)
{
    if (m_status != Status::Ok || m_record >= m_count)
        return false;
    if (readNumber(record.field1) == 0 || !readText(record.text) || readNumber(record.field3) == 0) {
        // m_record is not advanced, so the error text names the failing record.
        m_status = Status::RecordError;
        return false;
    }
    ++m_record;
    return true;
}

QString TReaderFile::recordErrorText(const QString &kind, int record)
{
    return QStringLiteral("Ошибка чтения файла ") + kind + QStringLiteral(" [") + QString::number(record)
           + QStringLiteral(" record].");
}

QString TReaderFile::offsetErrorText(const QString &kind, int record)
{
    return QStringLiteral("Неверное смещение в файле ") + kind + QStringLiteral(" [") + QString::number(record)
           + QStringLiteral(" record].");
}

QString TReaderFile::outOfMemoryText(const QString &kind)
{
    return QStringLiteral("Недостаточно памяти для чтения файла ") + kind + u'.';
}

QString TReaderFile::errorText(const QString &kind) const
{
    switch (m_status) {
    case Status::Ok:
        return {};
    case Status::OpenError:
        return QStringLiteral("Ошибка открытия файла ") + kind + u'.';
    case Status::HeaderError:
        return recordErrorText(kind, 0);
    case Status::FormatError:
        return QStringLiteral("Ошибка формата файла ") + kind + QStringLiteral(" (Начальная область).");
    case Status::RecordError:
        return recordErrorText(kind, m_record);
    }
    return {};
}
