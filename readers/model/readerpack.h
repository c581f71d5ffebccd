#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Builds the readers' data files from readable sources (UTF-8):
//
// classification  a TSV file "level<TAB>code<TAB>title" per line (a first
//                 line that is not a number is a header); a node's text is
//                 the code, a blank and the title.
// encyclopedia    a folder of articles "*.txt", in file-name order, each in
//                 a light markup: "# " the entry name, "@latin " a subtitle,
//                 "## " a section, "- " a list item, "| a | b |" a table
//                 row, other lines paragraphs (a blank line ends one);
//                 inline **bold**, *italic*, __underlined__ and !!red!!.
//                 The articles become RTF, the sections the ".ndx" file.
// book            the same articles, all in one file, each beginning with
//                 its "# " line (a materia-medica book or table of the
//                 remedy comparison); "//" lines are notes.
// handbook        a folder of chapters "*.txt", in file-name order: each
//                 "@node L;I;Caption" line starts a node (level, image,
//                 caption), the lines up to the next one are its page body in
//                 HTML. Pictures named in src="..." are taken from the
//                 folder's "images" subfolder. Every page becomes an MHT
//                 archive in the Windows Cyrillic code page.
namespace ReaderPack {

// Each returns the file's bytes, or false with the reason in *error. The files
// hold text in the Windows Cyrillic code page: a character it cannot hold is
// written as "?", and *warnings (when given) gets a line naming the record
// and the characters.
bool classificationFromTsv(const QByteArray &tsv, QByteArray *out, QString *error, QStringList *warnings = nullptr);
bool encyclopediaFromFolder(const QString &folder, QByteArray *data, QByteArray *sections, QString *error,
                            QStringList *warnings = nullptr);
bool bookFromFile(const QString &path, QByteArray *data, QByteArray *sections, QString *error,
                  QStringList *warnings = nullptr);
bool handbookFromFolder(const QString &folder, QByteArray *out, QString *error, QStringList *warnings = nullptr);

// One article of the markup as an RTF document, and its section names.
QByteArray articleToRtf(const QString &markup, QString *name, QStringList *sections);
// One page body as a web archive; path names the chapter and disease above it.
QByteArray pageToMht(const QString &caption, int level, const QString &body, const QString &imagesFolder,
                     const QStringList &path = {});

// Text as RTF: escapes, Cyrillic as "\'xx" of the Windows code page, other
// characters as "\u".
QByteArray rtfEscape(const QString &text);

// Writes bytes to a file; false with the reason on failure.
bool writeFile(const QString &path, const QByteArray &bytes, QString *error);

} // namespace ReaderPack
