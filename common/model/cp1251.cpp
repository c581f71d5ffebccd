#include "cp1251.h"

#include <QStringDecoder>

#include <array>

namespace {

constexpr char16_t kHigh[128] = {0x0402,0x0403,0x201A,0x0453,0x201E,0x2026,0x2020,0x2021,0x20AC,0x2030,0x0409,0x2039,0x040A,0x040C,0x040B,0x040F,0x0452,0x2018,0x2019,0x201C,0x201D,0x2022,0x2013,0x2014,0x0098,0x2122,0x0459,0x203A,0x045A,0x045C,0x045B,0x045F,0x00A0,0x040E,0x045E,0x0408,0x00A4,0x0490,0x00A6,0x00A7,0x0401,0x00A9,0x0404,0x00AB,0x00AC,0x00AD,0x00AE,0x0407,0x00B0,0x00B1,0x0406,0x0456,0x0491,0x00B5,0x00B6,0x00B7,0x0451,0x2116,0x0454,0x00BB,0x0458,0x0405,0x0455,0x0457,0x0410,0x0411,0x0412,0x0413,0x0414,0x0415,0x0416,0x0417,0x0418,0x0419,0x041A,0x041B,0x041C,0x041D,0x041E,0x041F,0x0420,0x0421,0x0422,0x0423,0x0424,0x0425,0x0426,0x0427,0x0428,0x0429,0x042A,0x042B,0x042C,0x042D,0x042E,0x042F,0x0430,0x0431,0x0432,0x0433,0x0434,0x0435,0x0436,0x0437,0x0438,0x0439,0x043A,0x043B,0x043C,0x043D,0x043E,0x043F,0x0440,0x0441,0x0442,0x0443,0x0444,0x0445,0x0446,0x0447,0x0448,0x0449,0x044A,0x044B,0x044C,0x044D,0x044E,0x044F};

struct ReverseTable
{
    // Unicode code points 0x0000..0x2122 that the high half uses, looked up by a small table.
    std::array<unsigned char, 0x2200> byteOf{};
    ReverseTable()
    {
        for (int i = 0; i < 128; ++i)
            byteOf[kHigh[i]] = static_cast<unsigned char>(0x80 + i);
    }
};

const ReverseTable &reverse()
{
    static const ReverseTable table;
    return table;
}

} // namespace

QString Cp1251::decode(const char *data, qsizetype size)
{
    QString out(size, Qt::Uninitialized);
    QChar *dst = out.data();
    const auto *src = reinterpret_cast<const unsigned char *>(data);
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned char b = src[i];
        dst[i] = b < 0x80 ? QChar(char16_t(b)) : QChar(kHigh[b - 0x80]);
    }
    return out;
}

QByteArray Cp1251::encode(QStringView text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    char *dst = out.data();
    const auto &rev = reverse();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80)
            dst[i] = static_cast<char>(u);
        else if (u < rev.byteOf.size() && rev.byteOf[u] != 0)
            dst[i] = static_cast<char>(rev.byteOf[u]);
        else
            dst[i] = '?';
    }
    return out;
}

bool Cp1251::representable(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x80 || (u < reverse().byteOf.size() && reverse().byteOf[u] != 0);
}

QChar Cp1251::upper(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return (u >= 'a' && u <= 'z') ? QChar(char16_t(u - 32)) : c;
    const QChar up = c.toUpper();
    return (up != c && representable(up)) ? up : c;
}

QString Cp1251::upper(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = upper(text[i]);
    return out;
}

QString Cp1251::lower(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const QChar low = c.toLower();
        out[i] = (low != c && representable(low)) ? low : c;
    }
    return out;
}

bool Cp1251::equalsNoCase(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i]))
            return false;
    return true;
}

QString Cp1251::decodeText(const QByteArray &bytes)
{
    if (!hasUtf8Bom(bytes))
        return decode(bytes);
    // A mark in front of Windows-1251 text (an editor that added it without
    // converting) must not turn the Cyrillic into replacement characters.
    // Marks repeated by tools that add one to whatever they save are all
    // marks: kept, the second would read as "пї»" and be written back as
    // the bytes of a mark, changing the first line at the next reading.
    QByteArrayView rest(bytes);
    while (rest.startsWith("\xEF\xBB\xBF"))
        rest = rest.sliced(3);
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(rest);
    if (!utf8.hasError())
        return text;
    return decode(rest.data(), rest.size());
}
