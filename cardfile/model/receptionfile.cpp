/*
 * Reads and writes a card's reception file. ReceptionFileReader takes bytes in pieces through
 * feed, and feedLines cuts them into lines, keeping an unfinished line in m_partial. Each line
 * goes to takeLine, which opens a reception at "###" and fills its fields through the shared key
 * table; finish must follow the last feed. Writing runs the other way: appendReception emits the
 * keys in the table's order and puts each kept unknown line back after the key it followed.
 * ReadReceptionFile drives the reader over a file and can hash what it read.
 */
#include "receptionfile.h"

#include "common/model/cp1251.h"

#include <QFile>

#include <cstring>
#include <limits>
#include <utility>

namespace {

enum class Key { Date, Time, Type, Plan, Text };

// One key as the reader matches it: its name, the name's length so a line's key part is compared
// with one memcmp, how the value is parsed, and for text keys the member it fills.
struct KeyEntry
{
    const char *name;
    qsizetype size;
    Key kind;
    QString TReceptionItem::*field;
};

// The 24 keys in written order, so an index here is also the position TExtraLine::AfterKey
// records: DATE 0, TIME 1, TYPE 2, PLAN 3, then the text keys from COMPLAINT 4 to DAILYCTRL4 23.
// Built once, on first use.
const std::array<KeyEntry, 24> &keyTable()
{
    static const std::array<KeyEntry, 24> table = [] {
        std::array<KeyEntry, 24> t{};
        t[0] = {"DATE", 4, Key::Date, nullptr};
        t[1] = {"TIME", 4, Key::Time, nullptr};
        t[2] = {"TYPE", 4, Key::Type, nullptr};
        t[3] = {"PLAN", 4, Key::Plan, nullptr};
        for (size_t i = 0; i < ReceptionTextFields.size(); ++i) {
            const auto &f = ReceptionTextFields[i];
            t[4 + i] = {f.key, static_cast<qsizetype>(std::strlen(f.key)), Key::Text, f.field};
        }
        return t;
    }();
    return table;
}

// Writes "KEY=value" and CR LF, the value escaped to one line and encoded in Windows-1251.
void appendLine(QByteArray &out, const char *key, const QString &value)
{
    out += key;
    out += '=';
    out += Cp1251::encode(OneLineValue(value));
    out += "\r\n";
}

// A kept line as it was read; an empty one (never read as such) would be
// dropped on the next reading anyway.
void appendExtra(QByteArray &out, const QString &line)
{
    if (line.isEmpty())
        return;
    out += Cp1251::encode(OneLineValue(line));
    out += "\r\n";
}

void appendReception(QByteArray &out, const TReceptionItem &reception);

} // namespace

// The reader keeps references, so card and fresh must outlive it.
ReceptionFileReader::ReceptionFileReader(TCartItem &card, const TReceptionItem &fresh) : m_card(card), m_fresh(fresh)
{
}

QString ReceptionFileReader::decode(const char *data, qsizetype size) const
{
    if (size <= 0)
        return QString();
    // In Windows-1251 each byte is one character.
    if (!m_utf8)
        return Cp1251::decode(data, size);
    // QString::fromUtf8 drops a byte-order mark at the start of what it is
    // given; inside the file such a mark is a character of the line, and
    // dropping it could make "###" of a line that was not one.
    if (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0)
        return QChar(0xFEFF) + QString::fromUtf8(data + 3, size - 3);
    return QString::fromUtf8(data, size);
}

void ReceptionFileReader::feed(QByteArrayView bytes)
{
    // The mark may arrive split over several feeds. While fewer than three bytes have come and
    // they still begin the mark, they wait in m_partial. Once there are enough, or they can no
    // longer be the mark, the choice is made and the rest is fed as lines. Feeding "\xEF" and then
    // "\xBB\xBFDATA\r\n" gives a UTF-8 reader that sees "DATA".
    if (!m_started) {
        // The first three bytes tell a UTF-8 file by its mark.
        const QByteArrayView mark("\xEF\xBB\xBF");
        if (!m_partial.isEmpty() || bytes.size() < mark.size()) {
            m_partial.append(bytes);
            if (m_partial.size() < mark.size() && mark.startsWith(m_partial))
                return;
            const QByteArray head = std::exchange(m_partial, QByteArray());
            m_started = true;
            m_utf8 = head.startsWith(mark);
            feedLines(QByteArrayView(head).sliced(m_utf8 ? mark.size() : 0));
            return;
        }
        // The first feed already holds three bytes or more, so nothing needs buffering.
        m_started = true;
        m_utf8 = bytes.startsWith(mark);
        if (m_utf8)
            bytes = bytes.sliced(mark.size());
    }
    feedLines(bytes);
}

void ReceptionFileReader::feedLines(QByteArrayView bytes)
{
    const char *p = bytes.data();
    const char *const end = p + bytes.size();
    // The next LF is remembered, so a file of lone CRs is still read in one pass.
    const char *lf = nullptr;
    while (p < end) {
        // The LF is searched again only once p has passed it: with lone CRs several lines lie
        // before one LF (or before end) and share one search.
        if (!lf || lf < p) {
            lf = static_cast<const char *>(std::memchr(p, '\n', end - p));
            if (!lf)
                lf = end;
        }
        // The line ends at the first CR before that LF, or at the LF itself.
        const char *lineEnd = static_cast<const char *>(std::memchr(p, '\r', lf - p));
        if (!lineEnd)
            lineEnd = lf;
        // No CR or LF before the end of the piece: the line goes on in a later feed or is taken by
        // finish.
        if (lineEnd == end) {
            m_partial.append(p, end - p);
            return;
        }
        // A line begun in an earlier feed is joined with its rest before it is taken.
        if (m_partial.isEmpty()) {
            takeLine(p, lineEnd - p);
        } else {
            m_partial.append(p, lineEnd - p);
            takeLine(m_partial.constData(), m_partial.size());
            m_partial.clear();
        }
        p = lineEnd + 1;
        // A CR directly followed by LF is one line end. When a CR ends one piece and its LF starts
        // the next, that LF gives an empty line, which takeLine drops.
        if (*lineEnd == '\r' && p < end && *p == '\n')
            ++p;
    }
}

// Without this, a last line lacking a line end would stay in m_partial and be lost.
void ReceptionFileReader::finish()
{
    if (!m_partial.isEmpty()) {
        takeLine(m_partial.constData(), m_partial.size());
        m_partial.clear();
    }
}

void ReceptionFileReader::takeLine(const char *data, qsizetype size)
{
    // Empty lines are skipped, including the blank line that ends each block.
    if (size == 0)
        return;
    // Each "###" appends a new reception, a copy of m_fresh, and resets m_lastKey so that lines
    // before its first key are kept with AfterKey -1.
    if (size == 3 && std::memcmp(data, "###", 3) == 0) {
        m_current = m_card.append(std::make_unique<TReceptionItem>(m_fresh));
        m_lastKey = -1;
        return;
    }
    if (!m_current) {
        // The header; anything else before the first block stays with the card.
        if (size != 4 || std::memcmp(data, "DATA", 4) != 0)
            m_card.ExtraHeadLines.append(decode(data, size));
        return;
    }
    // The key is what precedes the first "=". A line without "=" is all key with an empty value,
    // so "DATE" alone clears the date; "SYMPS=a=b" gives key SYMPS and value "a=b".
    const char *eq = static_cast<const char *>(std::memchr(data, '=', size));
    const qsizetype keySize = eq ? eq - data : size;
    const char *value = eq ? eq + 1 : data + size;
    const qsizetype valueSize = data + size - value;
    const auto &table = keyTable();
    // Lengths are compared before the bytes, so "ANALYSE1" does not match "ANALYSE1DO1". A key
    // seen again overwrites the earlier value.
    for (size_t i = 0; i < table.size(); ++i) {
        const KeyEntry &k = table[i];
        if (k.size != keySize || std::memcmp(k.name, data, keySize) != 0)
            continue;
        m_lastKey = int(i);
        switch (k.kind) {
        // In Windows-1251 at most 10 bytes are decoded. In UTF-8 the whole value is decoded, since
        // a byte limit could split a character, and the result is then cut to 10 characters.
        case Key::Date: m_current->Date = decode(value, qMin<qsizetype>(valueSize, m_utf8 ? valueSize : 10)).left(10); break;
        case Key::Time: m_current->Time = decode(value, qMin<qsizetype>(valueSize, m_utf8 ? valueSize : 10)).left(10); break;
        // Only the first character of TYPE is kept; an empty value leaves the Kind taken from
        // m_fresh.
        case Key::Type:
            if (valueSize > 0)
                m_current->Kind = decode(value, m_utf8 ? valueSize : 1).at(0);
            break;
        // Only the exact value "1" marks an appointment; "0", "" and "11" all read as false.
        case Key::Plan: m_current->Planned = valueSize == 1 && *value == '1'; break;
        case Key::Text: (*m_current).*(k.field) = decode(value, valueSize); break;
        }
        return;
    }
    // Neither "###" nor a key: kept whole, with the position of the key it followed, for
    // appendReception to write back in place.
    m_current->ExtraLines.append({m_lastKey, decode(data, size)});
}

// The receptions start from InitReception, so a block without DATE or TIME gets the current date
// and time.
void ParseReceptions(QByteArrayView bytes, TCartItem &card)
{
    TReceptionItem fresh;
    InitReception(&card, fresh);
    ReceptionFileReader reader(card, fresh);
    reader.feed(bytes);
    reader.finish();
}

QByteArray SerializeReceptions(const TCartItem &card)
{
    QByteArray out;
    // Six bytes for "DATA\r\n" plus a guess of 400 bytes per reception.
    out.reserve(6 + card.Count() * 400);
    out += "DATA\r\n";
    for (const QString &line : card.ExtraHeadLines)
        appendExtra(out, line);
    for (const auto &r : card.Receptions)
        appendReception(out, *r);
    return out;
}

QByteArray SerializeReception(const TReceptionItem &reception)
{
    QByteArray out;
    appendReception(out, reception);
    return out;
}

namespace {

// One block: "###", the four fixed keys, then the twenty text keys in ReceptionTextFields order,
// each followed by the kept lines recorded after it, then an empty line ending the block.
void appendReception(QByteArray &out, const TReceptionItem &reception)
{
    const TReceptionItem *r = &reception;
    out += "###\r\n";
    // The lines kept from the file go back after the key line they followed.
    qsizetype extra = 0;
    // extra only moves forward, so each kept line is written once. A line whose AfterKey is
    // smaller than that of a line before it is written together with that earlier line.
    const auto extrasAfter = [&](int key) {
        for (; extra < r->ExtraLines.size() && r->ExtraLines[extra].AfterKey <= key; ++extra)
            appendExtra(out, r->ExtraLines[extra].Text);
    };
    // The lines the reader met between "###" and the first key.
    extrasAfter(-1);
    appendLine(out, "DATE", r->Date);
    extrasAfter(0);
    appendLine(out, "TIME", r->Time);
    extrasAfter(1);
    // A kind that would break the line (or a NUL) is left out rather than written.
    const QChar kind = r->Kind;
    appendLine(out, "TYPE", kind.isNull() || kind == u'\r' || kind == u'\n' ? QString() : QString(kind));
    extrasAfter(2);
    // Written as 1 or 0, which the reader reads back the same way.
    out += r->Planned ? "PLAN=1\r\n" : "PLAN=0\r\n";
    extrasAfter(3);
    for (size_t i = 0; i < ReceptionTextFields.size(); ++i) {
        appendLine(out, ReceptionTextFields[i].key, (*r).*(ReceptionTextFields[i].field));
        extrasAfter(4 + int(i));
    }
    // A kept line with a position past the last key is still written, at the end of the block.
    extrasAfter(std::numeric_limits<int>::max());
    out += "\r\n";
}

} // namespace

// Reads in blocks of at most 1 MiB into a buffer kept per thread between calls; the buffer only
// grows, up to that size.
bool ReadReceptionFile(const QString &path, TCartItem &card, const TReceptionItem &fresh, TFileStamp *stamp)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // One buffer for all reads: a category loads thousands of small files.
    constexpr qsizetype Block = 1 << 20;
    static thread_local QByteArray buffer;
    // File size plus one, so a file that fits is read whole by the first read and the next read
    // returns 0. It is at least one byte for an empty file or an unknown size.
    const qsizetype want = qBound<qsizetype>(1, f.size() + 1, Block);
    if (buffer.size() < want)
        buffer.resize(want);
    ReceptionFileReader reader(card, fresh);
    TStampHash hash;
    bool ok = true;
    for (;;) {
        const qint64 n = f.read(buffer.data(), qMin<qsizetype>(buffer.size(), Block));
        // A read error ends the loop, but the bytes fed so far are still finished and stay in the
        // card; the stamp becomes a default TFileStamp.
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        const QByteArrayView piece(buffer.constData(), n);
        // The hash covers exactly the bytes fed, in file order.
        if (stamp)
            hash.add(piece);
        reader.feed(piece);
    }
    reader.finish();
    if (stamp)
        *stamp = ok ? StampOpenFile(f, hash.value()) : TFileStamp();
    return ok;
}

QString OneLineValue(const QString &value)
{
    // The common case without line breaks returns the value as it is. Otherwise "a\r\nb\rc\nd"
    // becomes "a\nb\nc\nd", where each \n is two characters.
    if (!value.contains(u'\r') && !value.contains(u'\n'))
        return value;
    QString out;
    out.reserve(value.size() + 8);
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // A CR followed by LF gives a single "\n".
        if (c == u'\r') {
            out += QStringLiteral("\\n");
            if (i + 1 < value.size() && value[i + 1] == u'\n')
                ++i;
        } else if (c == u'\n') {
            out += QStringLiteral("\\n");
        } else {
            out += c;
        }
    }
    return out;
}
