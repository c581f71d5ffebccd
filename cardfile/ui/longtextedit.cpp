#include "longtextedit.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Set on a display paragraph that goes on the line of the paragraph before it.
constexpr int ContinuesLine = QTextFormat::UserProperty + 1;

bool continuesLine(const QTextBlock &b)
{
    return b.isValid() && b.blockFormat().boolProperty(ContinuesLine);
}

// Where a display paragraph of a long line ends: after a blank in its second
// half, so that prose still breaks between words, or else at the full length
// (never between the halves of a surrogate pair).
qsizetype pieceEnd(const QString &text, qsizetype from, qsizetype lineEnd)
{
    qsizetype end = from + TLongTextEdit::DisplayLine;
    if (end >= lineEnd)
        return lineEnd;
    for (qsizetype i = end; i > from + TLongTextEdit::DisplayLine / 2; --i)
        if (text[i - 1] == u' ')
            return i;
    if (text[end - 1].isHighSurrogate())
        --end;
    return end;
}

// Line breaks as they come from a file or the clipboard, as '\n'.
QString withLineFeeds(QString text)
{
    if (text.contains(u'\r')) {
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(u'\r', u'\n');
    }
    if (text.contains(QChar::ParagraphSeparator))
        text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

// Inserts text ('\n' breaks) at the cursor: its line breaks as real
// paragraphs, its long lines as display paragraphs. A paragraph made by
// insertText takes the format of the one the cursor is in, so text with
// breaks goes in only where that one is real; a run of ordinary lines goes
// in at once.
void insertLines(QTextCursor &c, const QString &text)
{
    QTextBlockFormat real = c.blockFormat();
    real.clearProperty(ContinuesLine);
    QTextBlockFormat cont = real;
    cont.setProperty(ContinuesLine, true);
    const qsizetype n = text.size();
    const auto lineEnd = [&](qsizetype from) {
        const qsizetype e = text.indexOf(u'\n', from);
        return e < 0 ? n : e;
    };
    for (qsizetype from = 0, line = 0;; ++line) {
        qsizetype end = lineEnd(from);
        if (end - from > TLongTextEdit::DisplayLine) {
            for (qsizetype at = from;;) {
                const qsizetype stop = pieceEnd(text, at, end);
                c.insertText(QStringView(text).mid(at, stop - at).toString());
                at = stop;
                if (at >= end)
                    break;
                c.insertBlock(cont);
            }
        } else if (line == 0) {
            c.insertText(QStringView(text).mid(from, end - from).toString());
        } else {
            // Here the cursor stands in a real paragraph: ordinary lines up to
            // the next long one go in together.
            while (end < n) {
                const qsizetype next = lineEnd(end + 1);
                if (next - (end + 1) > TLongTextEdit::DisplayLine)
                    break;
                end = next;
            }
            c.insertText(QStringView(text).mid(from, end - from).toString());
        }
        if (end >= n)
            break;
        c.insertBlock(real);
        from = end + 1;
    }
}

} // namespace

void TLongTextEdit::SetText(const QString &text)
{
    // An empty document as setPlainText leaves it (cursor, scroll position),
    // then the text, with nothing to undo.
    setPlainText(QString());
    QTextDocument *doc = document();
    doc->setUndoRedoEnabled(false);
    QTextCursor c(doc);
    c.beginEditBlock();
    insertLines(c, withLineFeeds(text));
    c.endEditBlock();
    doc->setUndoRedoEnabled(true);
    doc->setModified(false);
    moveCursor(QTextCursor::Start);
    m_text = text;
    m_textDocument = doc;
    m_textRevision = doc->revision();
}

QString TLongTextEdit::Text() const
{
    if (document() == m_textDocument && document()->revision() == m_textRevision)
        return m_text;
    return textBetween(0, document()->characterCount());
}

// The text from one document position to another, as Text() gives it.
QString TLongTextEdit::textBetween(int from, int to) const
{
    QString out;
    out.reserve(qMax(to - from, 0));
    for (QTextBlock b = document()->findBlock(from); b.isValid() && b.position() < to; b = b.next()) {
        const int start = b.position();
        const QString text = b.text();
        const int a = qMax(from - start, 0);
        const int z = qMin<int>(to - start, int(text.size()));
        if (z > a)
            out += QStringView(text).mid(a, z - a);
        // The break after this paragraph, when it is selected and is a line break.
        const QTextBlock next = b.next();
        if (next.isValid() && next.position() <= to && !continuesLine(next))
            out += u'\n';
    }
    // Shift+Enter: a line break inside a paragraph.
    out.replace(QChar::LineSeparator, u'\n');
    return out;
}

void TLongTextEdit::keyPressEvent(QKeyEvent *e)
{
    // Enter makes a line break, also inside a display paragraph of a long line
    // (the new paragraph would otherwise take over its mark).
    if (!isReadOnly() && e == QKeySequence::InsertParagraphSeparator) {
        QTextCursor c = textCursor();
        QTextBlockFormat real = c.blockFormat();
        real.clearProperty(ContinuesLine);
        c.insertBlock(real);
        setTextCursor(c);
        ensureCursorVisible();
        e->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

QMimeData *TLongTextEdit::createMimeDataFromSelection() const
{
    const QTextCursor c = textCursor();
    auto *data = new QMimeData;
    data->setText(textBetween(c.selectionStart(), c.selectionEnd()));
    return data;
}

void TLongTextEdit::insertFromMimeData(const QMimeData *source)
{
    if (isReadOnly() || !source || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    const QString text = withLineFeeds(source->text());
    QTextCursor c = textCursor();
    c.beginEditBlock();
    c.removeSelectedText();
    insertLines(c, text);
    c.endEditBlock();
    setTextCursor(c);
    ensureCursorVisible();
}
