#pragma once

// Routines over the Windows-1251 bytes a repertory keeps its texts in. They
// work on bytes rather than QString so that loading, searching and building
// remedy names over hundreds of thousands of rubrics stay cheap.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <string>
#include <vector>

namespace RubricText {

// Upper and lower case of the code page, byte by byte.
const std::array<unsigned char, 256> &LowerTable();
const std::array<unsigned char, 256> &UpperTable();

// One of the four markup tags at the start of the text.
bool StartsWithTag(QByteArrayView text);
// True when the text begins with "<B>".
inline bool StartsWithBold(QByteArrayView text)
{
    return text.size() >= 3 && text[0] == '<' && text[1] == 'B' && text[2] == '>';
}

// The text with every "<B>", "<I>", "<U>" and "<R>" removed.
std::string StripMarkup(QByteArrayView text);

// Length of the indentation prefix of a level-2 caption: 1 to 8 dashes and a
// blank, so 2 to 9; 0 when the caption has none.
int DashPrefixLength(QByteArrayView caption);

// The caption without its leading dashes and blanks.
QByteArrayView WithoutLeadingDashes(QByteArrayView caption);

// The page after the first "стр." of a book reference (leading blanks
// allowed); 0 when there is none or the rest is not a whole number.
int PageOfBookRef(QByteArrayView bookRef);

// A whole number written as the whole of the text (optional sign, digits);
// false for anything else, also for values outside int.
bool ParseInt(QByteArrayView text, int *value);

// The normalised remedy names of a remedies text: tags and parenthesised
// remarks removed, lower case, no dots or blanks, ",," made "," once, split at
// commas (inner empty names kept, a trailing empty one dropped).
void NormalizeRemedyNames(QByteArrayView remedies, std::vector<std::string> *names);

// The grade digits the notation of a remedies text gives: "<B>" 3, "<I>" 2,
// all capitals 4, otherwise 1, an empty item 0.
QByteArray DeriveGrades(QByteArrayView remedies);

// Text helpers between QString and the code page.
QString Decode(QByteArrayView bytes);
QByteArray Encode(const QString &text);

} // namespace RubricText
