#pragma once

#include <QByteArray>
#include <QString>

// Windows-1251, the code page of every reference and patient text file.
// All 256 bytes round-trip: the one unassigned byte (0x98) maps to U+0098.
class Cp1251
{
public:
    static QString decode(const char *data, qsizetype size);
    static QString decode(const QByteArray &bytes) { return decode(bytes.constData(), bytes.size()); }
    // A text file of ours as a text editor may have saved it: one that begins
    // with the UTF-8 byte-order mark is read as UTF-8 (the mark dropped),
    // anything else (a mark in front of text that is not UTF-8 included) as
    // Windows-1251. Writing back always uses Windows-1251.
    static QString decodeText(const QByteArray &bytes);
    static bool hasUtf8Bom(const QByteArray &bytes) { return bytes.startsWith("\xEF\xBB\xBF"); }
    // Characters outside the code page become '?'.
    static QByteArray encode(QStringView text);
    static bool representable(QChar c);

    // Upper and lower case as the code page defines them.
    static QString upper(QStringView text);
    static QString lower(QStringView text);
    static QChar upper(QChar c);
    static bool equalsNoCase(QStringView a, QStringView b);
};
