/*
 * Renders the four unclosed markup tags in two ways. AddMarkupLine walks a line character by
 * character, turning on a style or red at each tag and dropping the style at each delimiter. It
 * inserts runs of equally formatted characters into a QTextDocument through one cursor, and a
 * dynamic property on the document records that a first line was added. MarkupItemRuns instead
 * splits a list item into words with SplitWords, reads at most two tags at the start of each word
 * and carries red from word to word.
 */
#include "markup.h"

#include "textutil.h"

#include <QTextCursor>
#include <QTextDocument>

namespace {

// Used only by StripMarkup; the other functions recognise tags through IsMarkupTag.
const char16_t *const kTags[] = {u"<B>", u"<I>", u"<U>", u"<R>"};

// Characters that end a style tag's reach in a rich-text line. Nothing above
// code 127 belongs here, so Cyrillic letters never end a word.
bool isDelimiter(QChar c)
{
    switch (c.unicode()) {
    case u'\t':
    case u'\n':
    case u'\r':
    case u' ':
    case u'!':
    case u'(':
    case u')':
    case u'+':
    case u',':
    case u'.':
    case u':':
    case u';':
    case u'<':
    case u'=':
    case u'>':
    case u'?':
    case u'[':
    case u']':
    case u'{':
    case u'|':
    case u'}': return true;
    default: return false;
    }
}

void applyStyle(QTextCharFormat &fmt, MarkupStyle style)
{
    // Each call sets all three attributes, so a new style replaces the old one instead of adding
    // to it, and None gives normal, upright text without underline.
    fmt.setFontWeight(style == MarkupStyle::Bold ? QFont::Bold : QFont::Normal);
    fmt.setFontItalic(style == MarkupStyle::Italic);
    fmt.setFontUnderline(style == MarkupStyle::Underline);
}

const char *const kLineAddedProperty = "markupLineAdded";

} // namespace

QString StripMarkup(const QString &text)
{
    QString out = text;
    // Removes tags wherever they stand, inside words too: "a<B>b<R>c" gives "abc".
    for (const char16_t *tag : kTags)
        out.remove(QString::fromUtf16(tag));
    return out;
}

bool IsMarkupTag(QStringView text, qsizetype pos)
{
    // Rejects a tag cut off at the end of the text, such as a trailing "<B".
    if (pos < 0 || pos + 3 > text.size() || text[pos] != u'<' || text[pos + 2] != u'>')
        return false;
    const QChar t = text[pos + 1];
    return t == u'B' || t == u'I' || t == u'U' || t == u'R';
}

void AddMarkupLine(QTextDocument *document, const QString &text, const QTextCharFormat &base)
{
    if (!document)
        return;
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    // The first line goes into the empty document's first block; later ones,
    // an empty first line included, each into a new block.
    if (!document->isEmpty() || document->property(kLineAddedProperty).toBool())
        cursor.insertBlock();
    document->setProperty(kLineAddedProperty, true);

    // The colour of the last formatted character: a delimiter falls back to it,
    // so red once given stays to the end of the line, while a tag followed
    // directly by a delimiter loses its colour.
    QBrush lastColor = base.hasProperty(QTextFormat::ForegroundBrush) ? base.foreground() : QBrush();
    QBrush color = lastColor;
    MarkupStyle style = MarkupStyle::None;

    QTextCharFormat plain = base;
    QString run;
    QTextCharFormat runFormat = plain;
    // Characters collect in run and are inserted only when the format changes or at the end, so
    // insertText is called once per run rather than once per character.
    auto flush = [&] {
        if (!run.isEmpty())
            cursor.insertText(run, runFormat);
        run.clear();
    };
    auto put = [&](QChar c, const QTextCharFormat &fmt) {
        if (fmt != runFormat) {
            flush();
            runFormat = fmt;
        }
        run += c;
    };

    const QStringView view(text);
    qsizetype p = 0;
    while (p < view.size()) {
        // For example, "<B>ab c": the tag sets Bold, "a" and "b" are bold, the blank is plain and
        // resets the style, and "c" is plain.
        if (IsMarkupTag(view, p)) {
            switch (view[p + 1].unicode()) {
            case u'B': style = MarkupStyle::Bold; break;
            case u'U': style = MarkupStyle::Underline; break;
            case u'I': style = MarkupStyle::Italic; break;
            default: color = QBrush(MarkupRed()); break;
            }
            p += 3;
            continue;
        }
        const QChar c = view[p];
        if (isDelimiter(c)) {
            // A delimiter always gets the plain base format, whatever tag came before it.
            color = lastColor;
            style = MarkupStyle::None;
            put(c, plain);
        } else {
            QTextCharFormat fmt = base;
            applyStyle(fmt, style);
            if (color.style() == Qt::NoBrush)
                fmt.clearForeground();
            else
                fmt.setForeground(color);
            lastColor = color;
            put(c, fmt);
        }
        ++p;
    }
    flush();
}

QList<TMarkupRun> MarkupItemRuns(const QString &text, const QColor &startColor)
{
    QList<TMarkupRun> runs;
    QColor canvas = startColor;
    for (const QString &whole : SplitWords(text)) {
        qsizetype lead = 0;
        // Leading blanks, "(" and "*" are set aside so a tag right after them still counts.
        // "(<B>word" gives prefix "(" and the bold text "(word".
        while (lead < whole.size() && (whole[lead] == u' ' || whole[lead] == u'(' || whole[lead] == u'*'))
            ++lead;
        const QString prefix = whole.left(lead);
        const QString word = whole.mid(lead);

        TMarkupRun r;
        QString first = word.left(3);
        QString second = word.mid(3, 3);
        const QString rest = word.mid(6);
        // Only the first six characters are checked for tags; a tag later in the word stays in its
        // text.
        if (IsMarkupTag(first, 0)) {
            switch (first[1].unicode()) {
            case u'U': r.style = MarkupStyle::Underline; break;
            case u'B': r.style = MarkupStyle::Bold; break;
            case u'I': r.style = MarkupStyle::Italic; break;
            // Red changes canvas, which outlives this word, so every later word of the item starts
            // red too.
            default: canvas = MarkupRed(); break;
            }
            first.clear();
        }
        // A second "<R>" is not treated as a tag and stays in the text.
        if (IsMarkupTag(second, 0) && second[1] != u'R') {
            switch (second[1].unicode()) {
            case u'U': r.style = MarkupStyle::Underline; break;
            case u'B': r.style = MarkupStyle::Bold; break;
            default: r.style = MarkupStyle::Italic; break;
            }
            second.clear();
        }
        r.text = prefix + first + second + rest;
        r.color = canvas;
        runs << r;
    }
    return runs;
}
