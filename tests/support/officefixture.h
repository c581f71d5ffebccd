#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <pugixml.hpp>

// Small Office Open XML fixtures for the export tests, and reading the
// produced files back.
namespace OfficeFixture {

// A Word template (.dotx) whose body is the given XML (paragraphs, tables).
QByteArray WordTemplate(const QByteArray &bodyXml);
// An Excel template (.xltx) with the given number of empty sheets.
QByteArray ExcelTemplate(int sheets = 2);

// A part of a produced file, parsed; false when missing or not XML.
bool ReadPart(const QByteArray &zip, const QString &part, pugi::xml_document &doc);
// The text of a paragraph or cell: w:t joined, w:br as a line feed.
QString Text(pugi::xml_node node);
// The text of every paragraph directly in the body, in order.
QStringList BodyParagraphs(const pugi::xml_document &document);
// The body's tables, in order.
QList<pugi::xml_node> Tables(const pugi::xml_document &document);
// The cell (row, col) of a table, from 0.
pugi::xml_node Cell(pugi::xml_node table, int row, int col);
int RowCount(pugi::xml_node table);
int ColumnCount(pugi::xml_node table);

} // namespace OfficeFixture
