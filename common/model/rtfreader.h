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
