#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QTextCharFormat>

class QTextDocument;

// Reference and display texts carry four tags without closing tags: "<B>"
// bold, "<I>" italic, "<U>" underline and "<R>" red. A style tag replaces the
// style in force; red combines with it.

enum class MarkupStyle { None, Bold, Italic, Underline };

// The red of the markup.
inline QColor MarkupRed()
{
    return QColor(255, 0, 0);
}

// The text with every "<B>", "<I>", "<U>" and "<R>" removed.
QString StripMarkup(const QString &text);

// Whether the three characters at pos form one of the four tags.
bool IsMarkupTag(QStringView text, qsizetype pos);

// Appends text as one new line of the document with its tags rendered: a style
// tag reaches to the next delimiter (blank, punctuation, brackets), red to the
// end of the line. Characters outside the tags' reach and the delimiters keep
// base; a style tag sets exactly that style on the characters it reaches.
void AddMarkupLine(QTextDocument *document, const QString &text, const QTextCharFormat &base = {});

// One word of a list item with markup, as the item painter draws it.
struct TMarkupRun
{
    QString text;  // the word with its leading blanks, "(" and "*", tags removed
    MarkupStyle style = MarkupStyle::None;
    QColor color;
};

// Splits a list item into its drawn words. Each word starts from the colour in
// force (startColor, red once a word turned it red) and no style; at most two
// leading tags count, the second replacing the style of the first, and "<R>"
// only in first place.
QList<TMarkupRun> MarkupItemRuns(const QString &text, const QColor &startColor);
