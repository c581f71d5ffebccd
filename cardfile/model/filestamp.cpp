/*
 * Builds and checks file stamps. TStampHash hashes bytes in fixed 1 MiB blocks, each block's hash
 * seeding the next, so pieces of any size give the same value; hashFile feeds a whole open file
 * through it. ReadStamp and StampWritten record a file after it is read or written. CheckStamp
 * reopens the path and compares existence, then size and time, then the hash; CheckStampOfRead
 * compares bytes just read without reading the file again.
 */
#include "filestamp.h"

#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>

namespace {
constexpr qsizetype HashBlock = 1 << 20;
} // namespace

void TStampHash::add(QByteArrayView bytes)
{
    // Blocks at fixed offsets, chained through the seed; whole blocks are
    // hashed where they lie, without a copy.
    if (!m_pending.isEmpty()) {
        // Tops up the pending block first: with 1,048,000 bytes pending and 1,000 added, take is
        // 576, the block completes and 424 bytes go on.
        const qsizetype take = qMin(HashBlock - m_pending.size(), bytes.size());
        m_pending += bytes.first(take);
        bytes = bytes.sliced(take);
        if (m_pending.size() < HashBlock)
            return;
        m_value = qHashBits(m_pending.constData(), size_t(m_pending.size()), m_value);
        m_pending.clear();
    }
    while (bytes.size() >= HashBlock) {
        m_value = qHashBits(bytes.data(), size_t(HashBlock), m_value);
        bytes = bytes.sliced(HashBlock);
    }
    if (!bytes.isEmpty())
        m_pending = bytes.toByteArray();
}

size_t TStampHash::value() const
{
    // The incomplete tail is hashed without being consumed, so add may still follow.
    return m_pending.isEmpty() ? m_value : qHashBits(m_pending.constData(), size_t(m_pending.size()), m_value);
}

TFileStamp StampOpenFile(const QFile &file, size_t hash)
{
    TFileStamp s;
    s.state = TFileStamp::Present;
    s.size = file.size();
    s.modified = file.fileTime(QFileDevice::FileModificationTime);
    s.hash = hash;
    return s;
}

TFileStamp StampAbsent()
{
    TFileStamp s;
    s.state = TFileStamp::Absent;
    return s;
}

namespace {

bool hashFile(QFile &f, size_t *hash)
{
    TStampHash h;
    // Buffer of size+1, bounded to 1..HashBlock: an empty file still gets one byte. The loop runs
    // until read returns 0, so a file that grew meanwhile is read to its end.
    QByteArray buffer(qBound<qint64>(1, f.size() + 1, HashBlock), Qt::Uninitialized);
    for (;;) {
        const qint64 n = f.read(buffer.data(), buffer.size());
        if (n < 0)
            return false;
        if (n == 0)
            break;
        h.add(QByteArrayView(buffer.constData(), n));
    }
    *hash = h.value();
    return true;
}

} // namespace

TFileStamp ReadStamp(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QFileInfo::exists(path) ? TFileStamp() : StampAbsent();
    size_t hash = 0;
    if (!hashFile(f, &hash))
        return TFileStamp();
    return StampOpenFile(f, hash);
}

TFileStamp StampWritten(const QString &path, QByteArrayView bytes)
{
    QFileInfo info(path);
    TFileStamp s;
    s.state = TFileStamp::Present;
    s.size = info.size();
    s.modified = info.lastModified();
    TStampHash h;
    h.add(bytes);
    s.hash = h.value();
    return s;
}

StampCheck CheckStamp(const QString &path, const TFileStamp &stamp)
{
    if (!stamp.known())
        return StampCheck::Same;
    QFile f(path);
    if (!f.exists())
        return stamp.state == TFileStamp::Absent ? StampCheck::Same : StampCheck::Changed;
    if (stamp.state == TFileStamp::Absent)
        return StampCheck::Changed;
    if (!f.open(QIODevice::ReadOnly))
        return StampCheck::Unreadable;
    // Size and time from the open file: a cheap verdict before any byte is read.
    if (f.size() != stamp.size || f.fileTime(QFileDevice::FileModificationTime) != stamp.modified)
        return StampCheck::Changed;
    size_t hash = 0;
    if (!hashFile(f, &hash))
        return StampCheck::Unreadable;
    return hash == stamp.hash ? StampCheck::Same : StampCheck::Changed;
}

StampCheck CheckStampOfRead(const QFile &file, QByteArrayView bytes, const TFileStamp &stamp)
{
    if (!stamp.known())
        return StampCheck::Same;
    if (stamp.state == TFileStamp::Absent)
        return StampCheck::Changed;
    TStampHash h;
    h.add(bytes);
    // The defaulted == compares state, size, time and hash at once.
    return StampOpenFile(file, h.value()) == stamp ? StampCheck::Same : StampCheck::Changed;
}
