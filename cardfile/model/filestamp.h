#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

class QFile;

// What this workplace read of a file of a shared base: whether it existed, its
// size, modification time and a hash of its bytes. Before a write the file on
// disk is compared with it, so a file another workplace wrote meanwhile is
// never overwritten. Size or time differing means changed at once; equal ones
// still compare the hash, because network shares keep coarse, cached times.
// The hash is of this process only (it is never stored).
struct TFileStamp
{
    enum State {
        Unknown,  // never read here: nothing to compare (a card made in memory)
        Absent,   // read when it did not exist
        Present,
    };
    State state = Unknown;
    qint64 size = -1;
    QDateTime modified;
    size_t hash = 0;

    bool known() const { return state != Unknown; }
    bool operator==(const TFileStamp &) const = default;
};

// Whole-file hash built from the pieces as they are read; the value does not
// depend on how the bytes were cut into pieces.
class TStampHash
{
public:
    void add(QByteArrayView bytes);
    size_t value() const;

private:
    size_t m_value = 0x5eed;
    QByteArray m_pending;  // the start of a block not yet complete
};

// The stamp of a file open for reading whose bytes hashed to hash (size and
// time from the open file itself, so a file replaced by a rename in between
// is not mixed with the one read).
TFileStamp StampOpenFile(const QFile &file, size_t hash);
TFileStamp StampAbsent();
// Reads the file and stamps it (Absent when it does not exist).
TFileStamp ReadStamp(const QString &path);
// After this workplace wrote bytes to path.
TFileStamp StampWritten(const QString &path, QByteArrayView bytes);

enum class StampCheck { Same, Changed, Unreadable };
// Whether the file at path is still the one stamped. An Unknown stamp is
// always Same. When bytes are given they are the file's contents just read
// through file (open), and nothing is read again.
StampCheck CheckStamp(const QString &path, const TFileStamp &stamp);
StampCheck CheckStampOfRead(const QFile &file, QByteArrayView bytes, const TFileStamp &stamp);
