#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

// One index record of a reader file: a number, a text and a number.
struct TReaderRecord
{
    qint32 field1 = 0;
    QByteArray text;  // cp1251, without the terminating 0 byte
    qint32 field3 = 0;
};

// Reads the index part every reader file begins with: a 32-bit little-endian
// count, then that many records. It streams: nothing is allocated from the
// count, so a damaged count ends in a read error at the record where the data
// ends.
class TReaderFile
{
public:
    enum class Status { Ok, OpenError, HeaderError, FormatError, RecordError };
    // The word the error texts use for the file: "данных", "разделов".
    static QString dataKind() { return QStringLiteral("данных"); }
    static QString sectionsKind() { return QStringLiteral("разделов"); }

    TReaderFile();
    ~TReaderFile();
    TReaderFile(const TReaderFile &) = delete;
    TReaderFile &operator=(const TReaderFile &) = delete;

    // Opens the file and reads the count.
    Status open(const QString &path);
    // Reads from a device already open; it is not taken over.
    Status start(QIODevice *device);

    qint32 count() const { return m_count; }
    // The number of the record read next, or the one that failed.
    int recordNumber() const { return m_record; }
    bool atEnd() const { return m_record >= m_count; }

    // Reads the next record. A field whose read returns no bytes at all, or a
    // text the data ends in, fails it (a short number is taken as it is).
    bool next(TReaderRecord &record);

    Status status() const { return m_status; }
    // The error text of the failure, for a file of the given kind.
    QString errorText(const QString &kind) const;

    // "Ошибка чтения файла <kind> [<n> record]."
    static QString recordErrorText(const QString &kind, int record);
    // "Неверное смещение в файле <kind> [<n> record].": a record points
    // before the start of the file or past its end.
    static QString offsetErrorText(const QString &kind, int record);
    // "Недостаточно памяти для чтения файла <kind>."
    static QString outOfMemoryText(const QString &kind);

private:
    qsizetype readNumber(qint32 &value);
    bool readText(QByteArray &text);
    bool fill();

    std::unique_ptr<QFile> m_file;
    QIODevice *m_device = nullptr;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    qint32 m_count = 0;
    int m_record = 0;
    Status m_status = Status::Ok;
};
