#pragma once

#include "officexml.h"

#include <QList>
#include <QSet>
#include <QString>

#include <vector>

// How a run of text looks: bold, a colour ("RRGGBB" as a number; -1 is the
// automatic colour) and a size in half points (0 keeps the style's).
struct TRunFormat
{
    bool Bold = false;
    int Color = -1;
    int HalfPoints = 0;
};

// A table appended to a Word document; cells are addressed from 0.
class TWordTable
{
public:
    enum Align { AlignLeft, AlignCenter, AlignRight };

    int RowCount() const { return m_rows; }
    int ColumnCount() const { return m_cols; }
    bool IsValid() const { return m_rows > 0 && m_cols > 0; }

    // The text of a cell; a line feed is a line break.
    void SetText(int row, int col, const QString &text, const TRunFormat &format = {});
    // The cell's own fill (Word's cell shading, not a text highlight).
    void SetShading(int row, int col, unsigned rgb);
    void SetAlignment(int row, int col, Align align);
    // Text written upwards, for narrow columns with long headings.
    void SetVerticalText(int row, int col);
    // The row repeats at the top of every page the table runs over.
    void SetHeaderRow(int row);
    // At least this height (twips): room for text written upwards.
    void SetRowHeight(int row, int twips);

private:
    friend class TWordDocument;
    pugi::xml_node cell(int row, int col) const;
    pugi::xml_node paragraph(int row, int col) const;

    std::vector<pugi::xml_node> m_cells;
    std::vector<pugi::xml_node> m_trs;
    int m_rows = 0;
    int m_cols = 0;
    int m_halfPoints = 0;
};

// A Word document made from a template (.dotx) or opened from a .docx. The
// template's fields are names in square brackets; the fill routines replace
// them and append paragraphs and tables at the end of the body.
class TWordDocument : public TOfficeFile
{
public:
    enum Borders {
        BordersHorizontal,  // top, bottom and between rows; none at the sides, none between columns
        BordersAll,         // single lines all round and inside
    };

    // Replaces the field "[name]" by value: case-sensitive, whole words only,
    // the last occurrence in the template's text (so a second call reaches an
    // earlier one). A field the template splits across runs is still found;
    // an empty value removes the field; a line feed in value is a line break.
    // Only the template's own text is searched, never a value written before
    // or text appended after it. A template without the field is no error.
    // False, with the reason, only when the document has no body.
    bool ReplaceField(const QString &name, const QString &value, QString *error = nullptr);

    // A paragraph at the end of the document (line feeds are line breaks).
    void AppendParagraph(const QString &text = QString(), const TRunFormat &format = {});
    // A table at the end of the document with the given column widths (twips).
    TWordTable AppendTable(int rows, const QList<int> &widths, Borders borders, int halfPoints = 0);
    // The width between the page margins, in twips.
    int TextWidth() const;

    // Tables the template brings, counted in the body from 0: a row appended
    // after its last one, made like it (widths, borders) with the given
    // texts (a missing format is regular), and a whole table removed. False
    // with the reason when there is no such table.
    int TemplateTableCount() const;
    bool AppendTableRow(int table, const QStringList &cells, const QList<TRunFormat> &formats = {},
                        QString *error = nullptr);
    bool DeleteTemplateTable(int table, QString *error = nullptr);

    pugi::xml_node Body() const { return m_body; }
    const pugi::xml_document &Xml() const { return m_xml; }

protected:
    QString TemplateContentType() const override;
    QString DocumentContentType() const override;
    bool Load(QString *error) override;
    void Store() override;

private:
    pugi::xml_node appendBlock(const char *name);
    pugi::xml_node templateTable(int index, QString *error) const;

    pugi::xml_document m_xml;
    pugi::xml_node m_body;
    pugi::xml_node m_sectPr;        // the body's last section properties, kept last
    pugi::xml_node m_firstAppended; // where the template's own text ends
    QSet<const void *> m_written;   // text nodes holding replaced values
};
