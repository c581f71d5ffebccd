/*
 * Byte-level routines over Windows-1251 repertory texts: case tables built once from the code
 * page, markup and bracket removal, dash prefixes, page numbers and whole-number parsing. Remedy
 * names and grade digits pass through the same private helpers (removeBracketed, squeeze,
 * splitAtCommas), so one remedies text is cut at the same commas into names and into digits. Only
 * the names also lose their tags and their case.
 */
#include "rubrictext.h"

#include "common/model/cp1251.h"

#include <climits>
#include <cstring>

namespace RubricText {

namespace {

struct CaseTables
{
    std::array<unsigned char, 256> lower{};
    std::array<unsigned char, 256> upper{};
    // Each byte is decoded, case-mapped as a QString and encoded again, and the first byte of the
    // result becomes the table entry.
    CaseTables()
    {
        for (int b = 0; b < 256; ++b) {
            const char c = static_cast<char>(b);
            const QString s = Cp1251::decode(&c, 1);
            lower[b] = static_cast<unsigned char>(Cp1251::encode(Cp1251::lower(s)).at(0));
            upper[b] = static_cast<unsigned char>(Cp1251::encode(Cp1251::upper(s)).at(0));
        }
    }
};

const CaseTables &tables()
{
    // The function-local static builds the tables on first use, once for the whole program.
    static const CaseTables t;
    return t;
}

bool isTagAt(const char *p, qsizetype left)
{
    // It needs three bytes left, and only upper-case letters count, so "<b>" stays plain text.
    return left >= 3 && p[0] == '<' && p[2] == '>' && (p[1] == 'B' || p[1] == 'I' || p[1] == 'U' || p[1] == 'R');
}

// Removes each "(" with everything up to and including the next ")", or to the end.
std::string removeBracketed(QByteArrayView text)
{
    std::string out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '(') {
            // The search starts at the "(" itself, so "a(b)c" gives "ac"; without a ")", the rest
            // of the text is dropped.
            const void *close = std::memchr(text.data() + i, ')', text.size() - i);
            if (!close)
                break;
            i = static_cast<const char *>(close) - text.data();
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

// Deletes dots and blanks, then makes ",," one "," in a single left-to-right pass.
std::string squeeze(const std::string &text)
{
    std::string tmp;
    tmp.reserve(text.size());
    for (char c : text)
        if (c != '.' && c != ' ')
            tmp.push_back(c);
    std::string out;
    out.reserve(tmp.size());
    for (size_t i = 0; i < tmp.size(); ++i) {
        out.push_back(tmp[i]);
        // This is one pass only: ",,," becomes ",,", because the skipped comma is not looked at
        // again.
        if (tmp[i] == ',' && i + 1 < tmp.size() && tmp[i + 1] == ',')
            ++i;
    }
    return out;
}

// Pieces before each comma (empty ones kept) plus the remainder when not empty.
template<typename F>
void splitAtCommas(const std::string &text, F &&piece)
{
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ',') {
            piece(std::string_view(text).substr(start, i - start));
            start = i + 1;
        }
    }
    // "a,,b," gives "a", "" and "b"; an empty text gives no piece at all.
    if (start < text.size())
        piece(std::string_view(text).substr(start));
}

} // namespace

const std::array<unsigned char, 256> &LowerTable()
{
    return tables().lower;
}

const std::array<unsigned char, 256> &UpperTable()
{
    return tables().upper;
}

bool StartsWithTag(QByteArrayView text)
{
    return isTagAt(text.data(), text.size());
}

std::string StripMarkup(QByteArrayView text)
{
    std::string out;
    out.reserve(text.size());
    const char *p = text.data();
    for (qsizetype i = 0; i < text.size();) {
        if (p[i] == '<' && isTagAt(p + i, text.size() - i)) {
            i += 3;
            continue;
        }
        out.push_back(p[i]);
        ++i;
    }
    return out;
}

int DashPrefixLength(QByteArrayView caption)
{
    int d = 0;
    // At most nine dashes are counted. Nine dashes, or dashes not followed by a blank, give 0;
    // "--- x" gives 4.
    while (d < caption.size() && d < 9 && caption[d] == '-')
        ++d;
    if (d >= 1 && d <= 8 && d < caption.size() && caption[d] == ' ')
        return d + 1;
    return 0;
}

QByteArrayView WithoutLeadingDashes(QByteArrayView caption)
{
    qsizetype i = 0;
    while (i < caption.size() && (caption[i] == '-' || caption[i] == ' '))
        ++i;
    // The result views the caption's own bytes and lives only as long as they do; "-- -x" gives
    // "x".
    return caption.sliced(i);
}

bool ParseInt(QByteArrayView text, int *value)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= text.size())
        return false;
    long long v = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
        // Allowing INT_MAX + 1 lets INT_MIN through, and it stops v from overflowing long long on
        // long runs of digits.
        if (v > static_cast<long long>(INT_MAX) + 1)
            return false;
    }
    if (negative)
        v = -v;
    if (v > INT_MAX || v < INT_MIN)
        return false;
    *value = static_cast<int>(v);
    return true;
}

int PageOfBookRef(QByteArrayView bookRef)
{
    // "стр." in Windows-1251.
    static const char marker[] = {'\xF1', '\xF2', '\xF0', '.'};
    const qsizetype at = bookRef.indexOf(QByteArrayView(marker, 4));
    if (at < 0)
        return 0;
    QByteArrayView rest = bookRef.sliced(at + 4);
    // Only blanks are skipped, and the rest must be digits to the end: " 12" gives 12, " 12,"
    // gives 0.
    while (!rest.isEmpty() && rest.front() == ' ')
        rest = rest.sliced(1);
    int page = 0;
    return ParseInt(rest, &page) ? page : 0;
}

void NormalizeRemedyNames(QByteArrayView remedies, std::vector<std::string> *names)
{
    names->clear();
    if (remedies.isEmpty())
        return;
    // Tags go first, then remarks, then case, then dots and blanks. For example, "<B>Sulph., Puls
    // (x)" becomes "Sulph., Puls (x)", then "Sulph., Puls ", then "sulph., puls ", then
    // "sulph,puls", and finally the names "sulph" and "puls".
    std::string text = removeBracketed(QByteArrayView(StripMarkup(remedies)));
    const auto &lower = LowerTable();
    for (char &c : text)
        c = static_cast<char>(lower[static_cast<unsigned char>(c)]);
    splitAtCommas(squeeze(text), [&](std::string_view piece) { names->emplace_back(piece); });
}

QByteArray DeriveGrades(QByteArrayView remedies)
{
    QByteArray grades;
    const auto &upper = UpperTable();
    splitAtCommas(squeeze(removeBracketed(remedies)), [&](std::string_view piece) {
        // Markup is kept here, since a tag at the start of a piece sets grade 3 or 2. For example,
        // "<B>sulph, Puls, LYC" squeezes to "<B>sulph,Puls,LYC" and gives "314".
        char g = '1';
        if (piece.empty()) {
            g = '0';
        } else if (piece.size() >= 3 && piece.substr(0, 3) == "<B>") {
            g = '3';
        } else if (piece.size() >= 3 && piece.substr(0, 3) == "<I>") {
            g = '2';
        } else {
            // A piece that the upper table leaves unchanged counts as capitals, so a piece of
            // digits or signs only also gets 4.
            bool capitals = true;
            for (char c : piece)
                if (upper[static_cast<unsigned char>(c)] != static_cast<unsigned char>(c))
                    capitals = false;
            if (capitals)
                g = '4';
        }
        grades.append(g);
    });
    return grades;
}

QString Decode(QByteArrayView bytes)
{
    return Cp1251::decode(bytes.data(), bytes.size());
}

QByteArray Encode(const QString &text)
{
    return Cp1251::encode(text);
}

} // namespace RubricText
