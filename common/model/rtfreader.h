#pragma once

#include <QByteArrayView>
#include <QString>

class QTextDocument;

// Reads rich-text (RTF) documents into a QTextDocument: code pages and "\'xx",
// "\u" characters, fonts and sizes, bold, italic, underline, strike-through,
// colours, paragraphs with alignment, indents, spacing and tab stops, line
// breaks, simple tables and PNG/JPEG pictures. Destinations that hold no text
// (style sheet, document info, headers, field instructions, unknown "\*"
// groups) are skipped.
//
// Reading stops after the first complete document, so a document followed by
// anything else (the next article of a book file) shows that document only.
// Damaged input never crashes or hangs the reader: it shows what it could
// read.
class TRtfReader
{
public:
    // Pictures are decoded at the size they are drawn at, and all those of
    // one document together may unpack to at most this many pixels (their
    // full size, as the decoder sees them); a picture beyond that shows as a
    // grey placeholder of its size.
    static constexpr qint64 MaxDecodedPicturePixels = 64 * 1000 * 1000;

    // Clears the document and fills it from the first RTF document in data.
    // Returns false with a message in *error when data does not begin with an
    // RTF document; a document cut short is shown up to where the data ends.
    static bool read(QByteArrayView data, QTextDocument *document, QString *error = nullptr);
    static bool readFile(const QString &path, QTextDocument *document, QString *error = nullptr);

    // Where the first complete document of data ends (its length in bytes
    // from the start of data), 0 while the data holds only part of it, -1
    // when data does not begin an RTF document.
    static qsizetype documentEnd(QByteArrayView data);

    // The text of the error for data that is not RTF.
    static QString notRtfText();
};

// Finds where the first RTF document ends in data that arrives in pieces
// (an article read from a book file chunk by chunk). Every byte is looked at
// once, so a document that never closes costs the time of reading it, not of
// rescanning it for every piece. It agrees with the reader on groups,
// escapes and "\bin" data.
class TRtfEndScanner
{
public:
    // Feeds the next piece. Returns the document's length counted from the
    // start of the first piece once it has ended (in this piece or before),
    // 0 while it goes on, -1 when the data does not begin an RTF document.
    qsizetype feed(QByteArrayView piece);

private:
    enum class State : quint8 { Start, Text, Backslash, Name, Minus, Digits, Binary, Done, NotRtf };
    void step(char c);
    void endWord(bool hasParam);

    State m_state = State::Start;
    qsizetype m_consumed = 0;  // bytes fed before the current one
    qsizetype m_end = 0;
    int m_magic = 0;           // bytes of "{\rtf" matched
    qint64 m_depth = 0;
    int m_nameLength = 0;
    bool m_nameIsBin = false;
    bool m_negative = false;
    qint64 m_value = 0;
    qint64 m_binaryLeft = 0;
};
