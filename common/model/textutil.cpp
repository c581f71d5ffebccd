/*
 * Helpers for the programs' stored text. Line breaks are kept as the two characters backslash and
 * "n", so a multi-line value fits on one line; the escape, unescape, join and split functions
 * convert between that form, CR LF text and string lists. The remaining functions split, pick,
 * replace, pad and filter text, and each works on its own input only. The split functions clear
 * the output list first and return how many entries they filled.
 */
#include "textutil.h"

namespace {

const QString kEscapedBreak = QStringLiteral("\\n");

} // namespace

QString EscapeLineBreaks(const QString &text)
{
    // Example: "a\r\nb\nc" becomes "a\\nbc", because the lone LF after "b" is dropped.
    QString out = text;
    out.remove(u'\n');
    out.replace(u'\r', kEscapedBreak);
    return out;
}

QString UnescapeLineBreaks(const QString &stored)
{
    return ReplaceAll(stored, kEscapedBreak, QStringLiteral("\r\n"));
}

QString EscapedToDisplay(const QString &stored)
{
    return ReplaceAll(stored, kEscapedBreak, QStringLiteral(" | "));
}

QString JoinLines(const QStringList &lines)
{
    // Reserving room for every line plus a separator is at least the final length, so appending
    // never reallocates.
    QString out;
    qsizetype size = 0;
    for (const QString &line : lines)
        size += line.size() + kEscapedBreak.size();
    out.reserve(size);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Empty lines are skipped, but a separator is still placed after every line except the
        // list's last. So {"a", "", "b"} gives "a\nb", and {"a", ""} gives "a\n".
        if (lines[i].isEmpty())
            continue;
        out += lines[i];
        if (i != lines.size() - 1)
            out += kEscapedBreak;
    }
    return out;
}

QStringList SplitLines(const QString &stored)
{
    // Examples: "a\nb\n" gives {"a", "b"}, "\n" gives {""}, and an empty text gives an empty list.
    QStringList out;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = stored.indexOf(kEscapedBreak, from);
        if (at < 0)
            break;
        out << stored.mid(from, at - from);
        from = at + kEscapedBreak.size();
    }
    if (from < stored.size())
        out << stored.mid(from);
    return out;
}

QString IfThenText(bool condition, const QString &a, const QString &b)
{
    return condition ? a : b;
}

int IfThenInt(bool condition, int a, int b)
{
    return condition ? a : b;
}

bool ConsistsOf(const QString &text, const QString &chars)
{
    // An empty text is false even though no character fails the test; with empty chars, any
    // non-empty text is false too.
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (!chars.contains(c))
            return false;
    return true;
}

int SplitToArray(const QString &text, QChar separator, TDinArray &out)
{
    // Example with ',': "a,,b," gives {"a", "", "b"} and returns 3, because a trailing separator
    // adds no empty piece.
    out.clear();
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(separator, from);
        if (at < 0)
            break;
        out << text.mid(from, at - from);
        from = at + 1;
    }
    if (from < text.size())
        out << text.mid(from);
    return int(out.size());
}

TDinArray SplitToArray(const QString &text, QChar separator)
{
    TDinArray out;
    SplitToArray(text, separator, out);
    return out;
}

int SplitToList(const QString &text, QChar separator, QStringList &list)
{
    // TDinArray is QStringList, so this calls the filling overload directly.
    return SplitToArray(text, separator, list);
}

void ParseIdTriple(const QString &text, int &a, int &b, int &c)
{
    const auto r = ParseIdTriple(text);
    a = r[0];
    b = r[1];
    c = r[2];
}

std::array<int, 3> ParseIdTriple(const QString &text)
{
    // Example: "12*x*3" gives {12, -1, 3}, and "1*2" gives {-1, -1, -1}.
    std::array<int, 3> r{-1, -1, -1};
    const QStringList pieces = text.split(u'*');
    if (pieces.size() != 3)
        return r;
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const int v = pieces[i].toInt(&ok);
        r[size_t(i)] = ok ? v : -1;
    }
    return r;
}

QString GetPiece(const QString &text, const QString &separator, int index, const QString &defaultValue)
{
    if (text.isEmpty() || index < 1)
        return defaultValue;
    // With no separator the whole text is the only piece.
    if (separator.isEmpty())
        return index == 1 ? text : defaultValue;
    qsizetype from = 0;
    // Each step skips past one separator. Example: "a::b::c" with "::" and index 2 stops with from
    // at "b", and the result is "b". Index 4 runs out of separators and gives the default.
    for (int i = 1; i < index; ++i) {
        const qsizetype at = text.indexOf(separator, from);
        if (at < 0)
            return defaultValue;
        from = at + separator.size();
    }
    const qsizetype end = text.indexOf(separator, from);
    return end < 0 ? text.mid(from) : text.mid(from, end - from);
}

QString ReplaceAll(const QString &text, const QString &pattern, const QString &replacement)
{
    // An empty pattern would match everywhere, so the text is returned as it is.
    if (pattern.isEmpty())
        return text;
    QString out = text;
    return out.replace(pattern, replacement);
}

QString ReplaceUnlessAfter(const QString &text, const QString &pattern, const QString &replacement, QChar after)
{
    if (pattern.isEmpty())
        return text;
    QString out;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(pattern, from);
        if (at < 0)
            break;
        out += QStringView(text).mid(from, at - from);
        // The character before is read from the original text, not from the output. Example with
        // pattern "x" and after '\\': in "x\\xyx", the "x" at 0 and the one after the backslash
        // stay, and only the last one is replaced.
        const bool keep = at == 0 || text[at - 1] == after;
        out += keep ? QStringView(text).mid(at, pattern.size()) : QStringView(replacement);
        from = at + pattern.size();
    }
    out += QStringView(text).mid(from);
    return out;
}

std::pair<QString, QString> SplitAtFirst(const QString &text, const QString &separator)
{
    // An empty separator counts as not found.
    const qsizetype at = separator.isEmpty() ? -1 : text.indexOf(separator);
    if (at < 0)
        return {text, QString()};
    return {text.left(at), text.mid(at + separator.size())};
}

QString JoinArray(const TDinArray &array, int count, const QString &separator)
{
    // The count is clamped to the array's size, and a negative count gives an empty text.
    return array.mid(0, qBound(0, count, int(array.size()))).join(separator);
}

QString PrefixWords(const QString &text, const QString &prefix)
{
    // Each blank gets its own prefix, so "a  b" with "+" gives "+a + +b".
    return prefix + ReplaceAll(text, QStringLiteral(" "), u' ' + prefix);
}

QString RemoveBracketed(const QString &text)
{
    QString out = text;
    for (;;) {
        const qsizetype open = out.indexOf(u'(');
        if (open < 0)
            return out;
        // The search for ")" starts after "(", and a nested pair ends at its first ")". Example:
        // "a(b(c)d)e" loses "(b(c)" and becomes "ad)e"; "a(b" becomes "a".
        const qsizetype close = out.indexOf(u')', open + 1);
        out.remove(open, close < 0 ? out.size() - open : close - open + 1);
    }
}

QString CharsToLines(const QString &text)
{
    QString out;
    // At most one CR per character: "abc" becomes "a\rb\rc".
    out.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i)
            out += u'\r';
        out += text[i];
    }
    return out;
}

QString PadText(const QString &text, int width, bool padLeft, QChar pad)
{
    if (width <= 0)
        return QString();
    // Example: "ab", width 5, padded left with '0', gives "000ab"; "abcdefg" with width 3 gives
    // "abc".
    if (text.size() >= width)
        return text.left(width);
    const QString fill(width - text.size(), pad);
    return padLeft ? fill + text : text + fill;
}

QString RemoveSeparators(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case u';':
        case u'/':
        case u'|':
        case u'&':
        case u'\n':
        case u'\r': break;
        default: out += c;
        }
    }
    return out;
}

int SplitWords(const QString &text, TDinArray &out)
{
    out.clear();
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') {
            // The piece includes the whitespace that ends it, so consecutive blanks make
            // one-character entries: "a  b" gives {"a ", " ", "b"}.
            out << text.mid(from, i - from + 1);
            from = i + 1;
        }
    }
    // The rest is always added, so an empty text gives {""} and "a " gives {"a ", ""}, with counts
    // 1 and 2.
    out << text.mid(from);
    return int(out.size());
}

TDinArray SplitWords(const QString &text)
{
    TDinArray out;
    SplitWords(text, out);
    return out;
}
