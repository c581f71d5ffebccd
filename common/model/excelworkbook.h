#pragma once

#include "officexml.h"

#include <QString>

#include <map>
#include <memory>
#include <tuple>
#include <vector>

class TExcelWorkbook;

// One worksheet of a workbook. Rows and columns count from 1; a cell is
// made when first written, in its place among the others, with the style
// of its row or column as the template sets them.
class TExcelSheet
{
public:
    QString Name() const { return m_name; }

    void SetText(int row, int col, const QString &text);
    void SetNumber(int row, int col, int value);
    // A fraction, written with the given decimals (shortest form).
    void SetDecimal(int row, int col, double value, int decimals);
    // The cell's own fill (solid, explicit RGB).
    void SetFill(int row, int col, unsigned rgb);
    void SetFontColor(int row, int col, unsigned rgb);
    void SetAlignment(int row, int col, const char *horizontal);
    // Thin lines round and between every cell of the used range.
    void BorderUsedRange();
    // A fixed height in points (a wrapped text gets no height of its own in
    // every program that opens the file).
    void SetRowHeight(int row, double points);
    double RowHeight(int row) const;   // 0 when the row has none of its own
    // The column's width in characters as the template sets it (8.43 else).
    double ColumnWidth(int col) const;
    // Printed landscape, scaled so that the sheet is pagesWide pages wide and
    // as many pages long as it needs.
    void SetLandscapeFitToWidth(int pagesWide);

    // What a cell holds (tests and checks): its text or number as text.
    QString CellText(int row, int col) const;
    int CellStyle(int row, int col) const;
    int RowCount() const;
    int ColumnCount() const;

private:
    friend class TExcelWorkbook;
    pugi::xml_node cell(int row, int col, bool create);
    pugi::xml_node rowNode(int row, bool create);
    int defaultStyle(int row, int col) const;
    void restyle(int row, int col, int kind, unsigned value);
    void store();

    TExcelWorkbook *m_book = nullptr;
    QString m_name;
    QString m_part;
    pugi::xml_document m_xml;
    pugi::xml_node m_sheetData;
    std::map<int, pugi::xml_node> m_rows;
    std::map<int, std::map<int, pugi::xml_node>> m_cells;
    std::vector<std::tuple<int, int, int>> m_colStyles;  // min, max, style
    std::vector<std::tuple<int, int, double>> m_colWidths;  // min, max, width
};

// An Excel workbook made from a template (.xltx) or opened from a .xlsx.
class TExcelWorkbook : public TOfficeFile
{
public:
    TExcelWorkbook();
    ~TExcelWorkbook() override;

    int SheetCount() const { return int(m_sheetParts.size()); }
    // The sheet at index (from 0) in the workbook's order; nullptr, with the
    // reason, when there is none or it cannot be read.
    TExcelSheet *Sheet(int index, QString *error = nullptr);

    // Changes of a cell style; each gives a style derived from the cell's.
    enum StyleChange { ChangeFill, ChangeFont, ChangeBorder, ChangeAlign };
    int DerivedStyle(int style, StyleChange change, unsigned value);

    // Rows 1 to lastRow and columns A to lastCol are printed on every page
    // of the sheet at index (0 for none of them).
    void SetPrintTitles(int index, int lastRow, int lastCol);
    // The print titles of the sheet at index as stored, "" when none.
    QString PrintTitles(int index) const;
    const pugi::xml_document &Styles() const { return m_styles; }

protected:
    QString TemplateContentType() const override;
    QString DocumentContentType() const override;
    bool Load(QString *error) override;
    void Store() override;

private:
    int addFill(unsigned rgb);
    int addFont(int baseFont, unsigned rgb);
    int thinBorder();

    pugi::xml_document m_workbook;
    bool m_workbookChanged = false;
    std::vector<QString> m_sheetParts;
    std::vector<QString> m_sheetNames;
    std::map<int, std::unique_ptr<TExcelSheet>> m_sheets;
    QString m_stylesPart;
    pugi::xml_document m_styles;
    pugi::xml_node m_cellXfs;
    std::map<std::tuple<int, int, unsigned>, int> m_derived;
    int m_thinBorder = -1;
};

// "A", "B", ... "AA" for column numbers from 1.
QString ColumnName(int col);
