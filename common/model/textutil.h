#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <utility>

// The general list of texts passed between the programs' routines. The
// routines that fill one also return the number of entries filled.
using TDinArray = QStringList;

// Stored values keep line breaks as the two characters backslash and "n".

// Drops every LF, then turns every CR into "\n" (so CR LF and a lone CR become
// "\n"; a lone LF disappears).
QString EscapeLineBreaks(const QString &text);
// Every "\n" becomes CR LF.
QString UnescapeLineBreaks(const QString &stored);
// Every "\n" becomes " | ", for one-line display.
QString EscapedToDisplay(const QString &stored);
// The non-empty lines, each but the list's last followed by "\n".
QString JoinLines(const QStringList &lines);
// The pieces between "\n" (empty ones included) and the remainder when not empty.
QStringList SplitLines(const QString &stored);

QString IfThenText(bool condition, const QString &a, const QString &b);
int IfThenInt(bool condition, int a, int b);

// True when the text is not empty and every character is one of chars.
bool ConsistsOf(const QString &text, const QString &chars);

// The pieces before each separator (empty ones included) plus the remainder
// when it is not empty. Fills out and returns the count.
int SplitToArray(const QString &text, QChar separator, TDinArray &out);
TDinArray SplitToArray(const QString &text, QChar separator);
// The same pieces into list, cleared first; returns the count.
int SplitToList(const QString &text, QChar separator, QStringList &list);

// Three numbers from "a*b*c". Text that does not split into exactly three
// pieces gives -1 for all three; a piece that is not a number gives -1.
void ParseIdTriple(const QString &text, int &a, int &b, int &c);
std::array<int, 3> ParseIdTriple(const QString &text);

// The index-th piece (from 1) between separators of any length; the default
// when the text is empty, the index is below 1 or there are fewer pieces.
QString GetPiece(const QString &text, const QString &separator, int index, const QString &defaultValue = {});

// Every occurrence, left to right; replaced text is not scanned again.
QString ReplaceAll(const QString &text, const QString &pattern, const QString &replacement);
// As ReplaceAll, except occurrences at the very start or directly after `after`.
QString ReplaceUnlessAfter(const QString &text, const QString &pattern, const QString &replacement, QChar after);

// The text before the first separator and after it; without one, the whole
// text and an empty text.
std::pair<QString, QString> SplitAtFirst(const QString &text, const QString &separator);

// The first count entries joined with the separator.
QString JoinArray(const TDinArray &array, int count, const QString &separator);

// The prefix before the text and after every blank in it ("a b", "+" -> "+a +b").
QString PrefixWords(const QString &text, const QString &prefix);

// Removes each "(" with everything up to and including the next ")", or up to
// the end of the text when none follows.
QString RemoveBracketed(const QString &text);

// One character per line, separated by CR.
QString CharsToLines(const QString &text);

// Pads to exactly width with pad (at the left or the right); cuts a longer text.
QString PadText(const QString &text, int width, bool padLeft, QChar pad);

// Without ";", "/", "|", "&", LF and CR.
QString RemoveSeparators(const QString &text);

// The words, each followed by the one whitespace character (tab, LF, CR,
// blank) that ended it; the last entry is the rest, also when empty.
int SplitWords(const QString &text, TDinArray &out);
TDinArray SplitWords(const QString &text);
