/*
 * Helpers for the reference text files: decoding Windows-1251 bytes, splitting lines at CR LF, a
 * lone CR or a lone LF, and rejecting text with other control characters as damaged.
 */
#include "analysistext.h"

#include "common/model/cp1251.h"

QStringList SplitTextLines(QStringView text)
{
    QStringList lines;
    qsizetype from = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines << text.mid(from, i - from).toString();
        // CR LF counts as one break: "a\r\nb\n" gives "a" and "b", while "a\n\nb" keeps the empty
        // middle line.
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        from = i + 1;
    }
    if (from < n)
        lines << text.mid(from).toString();
    return lines;
}

QString DecodeReferenceText(QByteArrayView bytes)
{
    return Cp1251::decode(bytes.data(), bytes.size());
}

bool IsPlainText(QStringView text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 && c != u'\t' && c != u'\r' && c != u'\n')
            return false;
    return true;
}
