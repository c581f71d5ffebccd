#include "scramblefile.h"

#include "globalvar.h"
#include "safewrite.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>

#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr int KeySize = 155;
constexpr unsigned char Key[KeySize] = {168,227,12,106,129,118,44,171,15,47,223,75,134,93,224,222,74,54,240,213,232,40,218,188,141,128,2,158,117,95,102,91,190,176,184,195,106,160,91,141,58,103,210,15,148,14,214,228,181,156,25,241,139,251,214,237,97,230,186,156,146,243,203,248,77,90,205,244,2,146,75,147,243,249,211,118,219,245,151,123,106,116,112,60,2,71,101,29,234,55,45,118,75,245,144,120,28,180,113,223,37,166,95,71,218,213,133,238,113,115,56,84,32,15,188,133,162,240,126,13,73,95,108,45,209,149,41,183,241,144,120,116,244,45,114,187,142,228,67,131,120,131,187,140,155,179,216,171,31,68,110,184,253,26,18};
constexpr qint64 BlockSize = 2048;
// Whole files read into memory are read in blocks of this size.
constexpr qint64 MemoryBlock = 8 << 20;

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
    // Nor is any link written through: the save file would follow it.
    const QFileInfo targetInfo(target);
    if (IsSameFile(source, target) || IsSymLink(target) || targetInfo.isDir()
        || (targetInfo.exists() && IsWriteProtected(target)))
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

namespace {

// The key repeated over 16 periods, so that every 16-byte piece of a
// 2480-byte stretch meets its key bytes at the same place: whole stretches
// go 16 bytes at a time.
constexpr qsizetype Stretch = KeySize * 16;

const std::array<unsigned char, Stretch> &keyStretch()
{
    static const auto k = [] {
        std::array<unsigned char, Stretch> a{};
        for (qsizetype i = 0; i < Stretch; ++i)
            a[size_t(i)] = Key[i % KeySize];
        return a;
    }();
    return k;
}

// Scrambles or unscrambles n bytes from in to out (which may be the same
// place); the bytes start at a multiple of Stretch in the file.
void scrambleSpan(unsigned char *out, const unsigned char *in, qsizetype n, bool scramble)
{
    using Bytes16 = unsigned char __attribute__((vector_size(16)));
    const auto &key = keyStretch();
    qsizetype pos = 0;
    for (; pos + Stretch <= n; pos += Stretch) {
        for (qsizetype i = 0; i < Stretch; i += 16) {
            Bytes16 d, k;
            std::memcpy(&d, in + pos + i, 16);
            std::memcpy(&k, key.data() + i, 16);
            d = scramble ? d + k : d - k;
            std::memcpy(out + pos + i, &d, 16);
        }
    }
    for (qsizetype i = 0; pos < n; ++pos, ++i)
        out[pos] = static_cast<unsigned char>(scramble ? in[pos] + key[size_t(i)] : in[pos] - key[size_t(i)]);
}

// Maps the pages of a large fresh buffer in one step rather than one page
// fault at a time (much cheaper, above all in a virtual machine). Where the
// system cannot, the pages come one by one as before.
void prefault(char *data, qsizetype size)
{
#ifdef MADV_POPULATE_WRITE
    const auto page = static_cast<quintptr>(::sysconf(_SC_PAGESIZE));
    const quintptr from = (reinterpret_cast<quintptr>(data) + page - 1) / page * page;
    const quintptr to = (reinterpret_cast<quintptr>(data) + static_cast<quintptr>(size)) / page * page;
    if (size >= qsizetype(1) << 20 && to > from)
        ::madvise(reinterpret_cast<void *>(from), to - from, MADV_POPULATE_WRITE);
#else
    Q_UNUSED(data);
    Q_UNUSED(size);
#endif
}

} // namespace

void ScrambleBytes(QByteArray &bytes, bool scramble)
{
    auto *data = reinterpret_cast<unsigned char *>(bytes.data());
    scrambleSpan(data, data, bytes.size(), scramble);
}

namespace {

bool unscrambleInto(QFile &in, const QString &source, QByteArray &plain)
{
    // Read piece by piece into a small buffer that stays in the cache, and
    // unscramble from there into place: the text is written to memory once.
    constexpr qsizetype Piece = Stretch * 26;  // about 64 KB
    std::unique_ptr<unsigned char[]> piece(new unsigned char[Piece]);
    QByteArray bytes;
    bytes.reserve(qMax<qint64>(in.size(), 0));
    prefault(bytes.data(), bytes.capacity());
    qsizetype sincePump = 0;
    for (bool end = false; !end;) {
        // Keep windows painted while a long file is read.
        if (sincePump >= MemoryBlock && QCoreApplication::instance()) {
            QCoreApplication::processEvents();
            sincePump = 0;
        }
        // A whole piece (but at the end of the file), so that the next one
        // starts at a multiple of the key stretch.
        qsizetype got = 0;
        while (got < Piece) {
            const qint64 n = in.read(reinterpret_cast<char *>(piece.get()) + got, Piece - got);
            if (n < 0)
                return fail(u"Ошибка копирования исходного файла: ", source);
            if (n == 0) {
                end = true;
                break;
            }
            got += n;
        }
        const qsizetype at = bytes.size();
        bytes.resize(at + got);
        scrambleSpan(reinterpret_cast<unsigned char *>(bytes.data()) + at, piece.get(), got, false);
        sincePump += got;
    }
    plain = std::move(bytes);
    return true;
}

} // namespace

bool UnscrambleToMemory(const QString &source, QByteArray &plain)
{
    plain.clear();
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return fail(u"Ошибка открытия исходного файла: ", source);
    // A file too large for the memory counts as one that cannot be read.
    try {
        return unscrambleInto(in, source, plain);
    } catch (const std::bad_alloc &) {
        plain.clear();
        return fail(u"Ошибка копирования исходного файла: ", source);
    }
}

QString ScrambledPathOf(const QString &plainPath)
{
    const QFileInfo info(plainPath);
    const QString suffix = info.suffix();
    if (suffix.isEmpty())
        return plainPath + QStringLiteral(".dat");
    return plainPath.left(plainPath.size() - suffix.size()) + QStringLiteral("dat");
}

bool WriteScrambled(const QString &target, QByteArray plain, QString *error)
{
    ScrambleBytes(plain, true);
    return WriteFileAtomic(target, plain, error);
}
