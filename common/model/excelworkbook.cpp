/*
 * Edits an Office Open XML spreadsheet held as pugixml documents. Load reads the workbook part,
 * matches each sheet to its part through the relationships and reads the styles; Sheet then reads
 * a sheet on first request and indexes its rows and cells into maps keyed by number. The
 * TExcelSheet setters create cells in row and column order and restyle them through DerivedStyle,
 * which appends modified copies of cell formats to cellXfs and caches each one. Store writes every
 * sheet that was opened, the styles, and the workbook part only after print titles changed; Load
 * must come before Sheet, and Store after the edits.
 */
#include "excelworkbook.h"

#include <QStringList>

#include <cstring>

namespace {

// The largest row and column numbers a sheet can have; references and indexes beyond them are
// refused or dropped.
constexpr int MaxRow = 1048576;
constexpr int MaxCol = 16384;

// Always returns false, so callers can write return fail(...); the reason is stored only when the
// caller passed somewhere to put it.
bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

// Returns the existing attribute or appends one, so an assignment overwrites a value instead of
// adding a duplicate attribute.
pugi::xml_attribute attr(pugi::xml_node n, const char *name)
{
    pugi::xml_attribute a = n.attribute(name);
    return a ? a : n.append_attribute(name);
}

// "B12" -> column 2, row 12; false when it is no cell reference.
bool parseRef(const char *ref, int *row, int *col)
{
    // Example "AB7": A gives c=1, B gives 1*26+2=28, the digits give r=7. Lowercase letters, a
    // missing row, row 0, or trailing characters make it fail. Each step is checked against the
    // limit, so neither number can overflow.
    int c = 0, r = 0;
    const char *p = ref;
    while (*p >= 'A' && *p <= 'Z') {
        c = c * 26 + (*p - 'A' + 1);
        if (c > MaxCol)
            return false;
        ++p;
    }
    if (p == ref)
        return false;
    const char *digits = p;
    while (*p >= '0' && *p <= '9') {
        r = r * 10 + (*p - '0');
        if (r > MaxRow)
            return false;
        ++p;
    }
    if (p == digits || *p || r == 0)
        return false;
    *row = r;
    *col = c;
    return true;
}

// Builds the text of an r attribute, e.g. row 12, column 28 gives "AB12".
QByteArray cellRef(int row, int col)
{
    return (ColumnName(col) + QString::number(row)).toLatin1();
}

// Counts a collection's children and writes the count attribute.
void recount(pugi::xml_node collection, const char *child)
{
    // The count comes from the actual children, so a stale count attribute in the template is
    // corrected; callers take count - 1 as the index of the child they just appended.
    int n = 0;
    for (pugi::xml_node c = collection.child(child); c; c = c.next_sibling(child))
        ++n;
    attr(collection, "count") = n;
}

// Index from 0; an empty node, which tests false, when there are fewer children.
pugi::xml_node nth(pugi::xml_node collection, const char *child, int index)
{
    int i = 0;
    for (pugi::xml_node c = collection.child(child); c; c = c.next_sibling(child), ++i)
        if (i == index)
            return c;
    return {};
}

// Places a new child of a parent before the first existing child named in
// later (the schema's order); at the end when none is there.
pugi::xml_node insertOrdered(pugi::xml_node parent, const char *name, std::initializer_list<const char *> later)
{
    // The first child, in document order, that matches any of the later names wins. Example: a
    // worksheet holding sheetData and headerFooter gets a new pageSetup placed before
    // headerFooter.
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        for (const char *l : later)
            if (std::strcmp(c.name(), l) == 0)
                return parent.insert_child_before(name, c);
    return parent.append_child(name);
}

// Puts FF as the alpha byte, meaning fully opaque, in front of the colour text produced by
// OfficeXml::Rgb.
QByteArray argb(unsigned rgb)
{
    return "FF" + OfficeXml::Rgb(rgb);
}

} // namespace

// Bijective base 26. Example 28: rem = 27 % 26 = 1 gives 'B', col = 27 / 26 = 1; then rem 0 gives
// 'A', so the result is "AB". Zero or a negative number gives "".
QString ColumnName(int col)
{
    QString name;
    while (col > 0) {
        const int rem = (col - 1) % 26;
        name.prepend(QChar(u'A' + rem));
        col = (col - 1) / 26;
    }
    return name;
}

// ------------------------------------------------------------------ sheet

pugi::xml_node TExcelSheet::rowNode(int row, bool create)
{
    // m_rows maps each row number to its row node.
    auto it = m_rows.find(row);
    if (it != m_rows.end() || !create)
        return it == m_rows.end() ? pugi::xml_node() : it->second;
    // A new row goes before the next higher row, so the row nodes stay in ascending order.
    auto next = m_rows.upper_bound(row);
    pugi::xml_node r = next == m_rows.end() ? m_sheetData.append_child("row")
                                            : m_sheetData.insert_child_before("row", next->second);
    r.append_attribute("r") = row;
    m_rows[row] = r;
    return r;
}

// The row's s is used only when the row sets customFormat; otherwise the first col range that
// contains the column applies. 0 is the default format.
int TExcelSheet::defaultStyle(int row, int col) const
{
    auto it = m_rows.find(row);
    if (it != m_rows.end() && it->second.attribute("customFormat").as_bool())
        return it->second.attribute("s").as_int();
    for (const auto &[min, max, style] : m_colStyles)
        if (col >= min && col <= max)
            return style;
    return 0;
}

pugi::xml_node TExcelSheet::cell(int row, int col, bool create)
{
    // An empty node for a position beyond the sheet's limits; every setter then does nothing.
    if (row < 1 || row > MaxRow || col < 1 || col > MaxCol)
        return {};
    // operator[] adds an empty map even when the call does not create a cell. RowCount,
    // ColumnCount and BorderUsedRange skip empty maps, so such entries count for nothing.
    auto &cells = m_cells[row];
    auto it = cells.find(col);
    if (it != cells.end() || !create)
        return it == cells.end() ? pugi::xml_node() : it->second;
    pugi::xml_node r = rowNode(row, true);
    auto next = cells.upper_bound(col);
    pugi::xml_node c = next == cells.end() ? r.append_child("c") : r.insert_child_before("c", next->second);
    c.append_attribute("r") = cellRef(row, col).constData();
    // A new cell takes its row's or column's style, so written values keep the template's
    // formatting; style 0 leaves s out.
    if (const int s = defaultStyle(row, col))
        c.append_attribute("s") = s;
    cells[col] = c;
    return c;
}

void TExcelSheet::SetText(int row, int col, const QString &text)
{
    pugi::xml_node c = cell(row, col, true);
    if (!c)
        return;
    // Clears the old value but keeps the s attribute, so rewriting a cell keeps its style.
    c.remove_children();
    // A cell holds at most 32767 characters.
    const QByteArray bytes = OfficeXml::Utf8(text.left(32767));
    // Written as an inline string, so the workbook's shared-string table is left untouched.
    attr(c, "t") = "inlineStr";
    pugi::xml_node t = c.append_child("is").append_child("t");
    t.text().set(bytes.constData());
    // xml:space="preserve" keeps leading or trailing spaces and line breaks when the file is read
    // back.
    if (!bytes.isEmpty() && (bytes.front() == ' ' || bytes.back() == ' ' || bytes.contains('\n')))
        t.append_attribute("xml:space") = "preserve";
}

void TExcelSheet::SetNumber(int row, int col, int value)
{
    pugi::xml_node c = cell(row, col, true);
    if (!c)
        return;
    c.remove_children();
    // Without t the cell reads as a number, even if it held text before.
    c.remove_attribute("t");
    c.append_child("v").text().set(value);
}

void TExcelSheet::SetDecimal(int row, int col, double value, int decimals)
{
    pugi::xml_node c = cell(row, col, true);
    if (!c)
        return;
    c.remove_children();
    c.remove_attribute("t");
    // "C" formatting: the file wants a point whatever the locale.
    const QByteArray text = QByteArray::number(value, 'f', decimals);
    c.append_child("v").text().set(text.constData());
}

// The new style derives from the cell's current s (0 when absent). The same change on the same
// style reuses DerivedStyle's cached format instead of adding another.
void TExcelSheet::restyle(int row, int col, int kind, unsigned value)
{
    pugi::xml_node c = cell(row, col, true);
    if (!c)
        return;
    const int s = m_book->DerivedStyle(c.attribute("s").as_int(), TExcelWorkbook::StyleChange(kind), value);
    attr(c, "s") = s;
}

void TExcelSheet::SetFill(int row, int col, unsigned rgb)
{
    restyle(row, col, TExcelWorkbook::ChangeFill, rgb);
}

void TExcelSheet::SetFontColor(int row, int col, unsigned rgb)
{
    restyle(row, col, TExcelWorkbook::ChangeFont, rgb);
}

void TExcelSheet::SetAlignment(int row, int col, const char *horizontal)
{
    // The position in this list (0, 1 or 2) becomes the change value; any other text leaves the
    // cell as it is.
    static const char *const values[] = {"left", "center", "right"};
    for (unsigned i = 0; i < 3; ++i)
        if (std::strcmp(horizontal, values[i]) == 0)
            restyle(row, col, TExcelWorkbook::ChangeAlign, i);
}

// The highest row number that has at least one cell, not the number of rows; 0 for an empty sheet.
// Rows created only for their height do not count.
int TExcelSheet::RowCount() const
{
    int n = 0;
    for (const auto &[row, cells] : m_cells)
        if (!cells.empty())
            n = row;
    return n;
}

// The highest column number used in any row.
int TExcelSheet::ColumnCount() const
{
    int n = 0;
    for (const auto &[row, cells] : m_cells)
        if (!cells.empty())
            n = std::max(n, cells.rbegin()->first);
    return n;
}

void TExcelSheet::BorderUsedRange()
{
    // Because the map is ordered, the first non-empty row is the lowest; the lowest column is the
    // smallest first column over all rows.
    int minRow = 0, minCol = 0;
    for (const auto &[row, cells] : m_cells)
        if (!cells.empty()) {
            if (!minRow)
                minRow = row;
            minCol = minCol ? std::min(minCol, cells.begin()->first) : cells.begin()->first;
        }
    // An empty sheet gets the range A1 alone, so one bordered cell is created.
    if (!minRow)
        minRow = minCol = 1;
    // Example: cells at B2 and D5 give the range B2:D5, 4 rows by 3 columns, so 12 cells are
    // restyled and the missing ones are created.
    const int maxRow = std::max(minRow, RowCount()), maxCol = std::max(minCol, ColumnCount());
    // A template with a stray cell far away would make the range too large
    // to fill in: then only the cells that are there get their lines.
    if (qint64(maxRow - minRow + 1) * qint64(maxCol - minCol + 1) > 1000000) {
        std::vector<std::pair<int, int>> present;
        for (const auto &[row, cells] : m_cells)
            for (const auto &[col, node] : cells)
                present.emplace_back(row, col);
        for (const auto &[row, col] : present)
            restyle(row, col, TExcelWorkbook::ChangeBorder, 1);
        return;
    }
    for (int r = minRow; r <= maxRow; ++r)
        for (int c = minCol; c <= maxCol; ++c)
            restyle(r, c, TExcelWorkbook::ChangeBorder, 1);
}

void TExcelSheet::SetRowHeight(int row, double points)
{
    // rowNode creates an empty row when needed; such a row does not affect RowCount.
    pugi::xml_node r = rowNode(row, true);
    if (!r)
        return;
    // customHeight marks the height as set by hand rather than fitted to the content.
    attr(r, "ht") = points;
    attr(r, "customHeight") = 1;
}

double TExcelSheet::RowHeight(int row) const
{
    auto it = m_rows.find(row);
    return it == m_rows.end() ? 0.0 : it->second.attribute("ht").as_double();
}

double TExcelSheet::ColumnWidth(int col) const
{
    for (const auto &[min, max, width] : m_colWidths)
        if (col >= min && col <= max)
            return width;
    return 8.43;
}

void TExcelSheet::SetLandscapeFitToWidth(int pagesWide)
{
    pugi::xml_node ws = m_xml.document_element();
    // fitToPage on pageSetUpPr is what makes the fitToWidth and fitToHeight below take effect.
    pugi::xml_node fit = OfficeXml::ChildOrAppend(OfficeXml::ChildOrPrepend(ws, "sheetPr"), "pageSetUpPr");
    attr(fit, "fitToPage") = 1;
    pugi::xml_node setup = ws.child("pageSetup");
    // A new pageSetup goes before the first element that the schema places after it.
    if (!setup)
        setup = insertOrdered(ws, "pageSetup",
                              {"headerFooter", "rowBreaks", "colBreaks", "customProperties", "cellWatches",
                               "ignoredErrors", "smartTags", "drawing", "legacyDrawing", "legacyDrawingHF",
                               "picture", "oleObjects", "controls", "webPublishItems", "tableParts", "extLst"});
    attr(setup, "orientation") = "landscape";
    // At least one page wide, whatever is passed.
    attr(setup, "fitToWidth") = std::max(1, pagesWide);
    // 0: as many pages down as the rows need.
    attr(setup, "fitToHeight") = 0;
}

QString TExcelSheet::CellText(int row, int col) const
{
    auto r = m_cells.find(row);
    if (r == m_cells.end())
        return QString();
    auto c = r->second.find(col);
    if (c == r->second.end())
        return QString();
    // An inline string written by SetText, otherwise the v text. For a template cell holding a
    // shared string, that text is its index into the shared strings.
    if (pugi::xml_node is = c->second.child("is"))
        return QString::fromUtf8(is.child("t").text().get());
    return QString::fromUtf8(c->second.child("v").text().get());
}

int TExcelSheet::CellStyle(int row, int col) const
{
    auto r = m_cells.find(row);
    if (r == m_cells.end())
        return 0;
    auto c = r->second.find(col);
    // 0 when the cell does not exist or has no s attribute.
    return c == r->second.end() ? 0 : c->second.attribute("s").as_int();
}

void TExcelSheet::store()
{
    pugi::xml_node ws = m_xml.document_element();
    // The dimension always starts at A1, even when the first cell is later; e.g. 12 rows and 28
    // columns give "A1:AB12".
    const int rows = RowCount(), cols = ColumnCount();
    pugi::xml_node dim = ws.child("dimension");
    // A missing dimension goes right after sheetPr when there is one, otherwise first.
    if (!dim)
        dim = ws.child("sheetPr") ? ws.insert_child_after("dimension", ws.child("sheetPr")) : ws.prepend_child("dimension");
    const QByteArray ref = rows && cols ? "A1:" + cellRef(rows, cols) : QByteArray("A1");
    attr(dim, "ref") = ref.constData();
}

// --------------------------------------------------------------- workbook

TExcelWorkbook::TExcelWorkbook() = default;
TExcelWorkbook::~TExcelWorkbook() = default;

QString TExcelWorkbook::TemplateContentType() const
{
    return QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml");
}

QString TExcelWorkbook::DocumentContentType() const
{
    return QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml");
}

// All per-workbook state is reset, so Load can run again on the same object; this also drops
// sheets read earlier.
bool TExcelWorkbook::Load(QString *error)
{
    m_sheets.clear();
    m_sheetParts.clear();
    m_sheetNames.clear();
    m_derived.clear();
    m_thinBorder = -1;
    m_workbookChanged = false;
    pugi::xml_document &book = m_workbook;
    if (!ReadXml(m_mainPart, book, error))
        return false;
    pugi::xml_document rels;
    if (!ReadXml(RelationshipsPartOf(m_mainPart), rels, error))
        return false;
    // Sheets are matched to their parts by r:id. A sheet with no matching relationship is skipped,
    // so m_sheetParts and m_sheetNames stay parallel and the indexes count only resolved sheets.
    for (pugi::xml_node s : book.document_element().child("sheets").children("sheet")) {
        const char *id = s.attribute("r:id").value();
        for (pugi::xml_node r : rels.document_element().children("Relationship"))
            if (std::strcmp(r.attribute("Id").value(), id) == 0) {
                m_sheetParts.push_back(
                    ResolvePartName(m_mainPart, QString::fromUtf8(r.attribute("Target").value())));
                m_sheetNames.push_back(QString::fromUtf8(s.attribute("name").value()));
                break;
            }
    }
    // Finds the styles part through the relationship whose type ends in "/styles".
    m_stylesPart = RelatedPart(m_mainPart, QStringLiteral("/styles"));
    if (m_stylesPart.isEmpty())
        return fail(error, QStringLiteral("В книге нет стилей."));
    if (!ReadXml(m_stylesPart, m_styles, error))
        return false;
    pugi::xml_node ss = m_styles.document_element();
    m_cellXfs = ss.child("cellXfs");
    // At least one xf, one font, and the fills and borders tables are required, since DerivedStyle
    // copies the first xf and appends to these tables.
    if (!m_cellXfs || !m_cellXfs.child("xf") || !ss.child("fonts").child("font") || !ss.child("fills")
        || !ss.child("borders"))
        return fail(error, m_stylesPart + QStringLiteral(": нет таблиц стилей."));
    return true;
}

void TExcelWorkbook::Store()
{
    // Only sheets opened through Sheet are written; the parts of the others are left as they were.
    for (auto &[index, sheet] : m_sheets) {
        sheet->store();
        WriteXml(sheet->m_part, sheet->m_xml);
    }
    WriteXml(m_stylesPart, m_styles);
    // The workbook part is rewritten only after SetPrintTitles.
    if (m_workbookChanged)
        WriteXml(m_mainPart, m_workbook);
}

namespace {

// The built-in name of a sheet's print titles, localSheetId = index.
pugi::xml_node printTitlesNode(pugi::xml_node book, int index, bool create)
{
    pugi::xml_node names = book.child("definedNames");
    // A lookup without create never adds a definedNames element.
    if (!names && !create)
        return {};
    if (!names)
        names = insertOrdered(book, "definedNames",
                              {"calcPr", "oleSize", "customWorkbookViews", "pivotCaches", "smartTagPr",
                               "smartTagTypes", "webPublishing", "fileRecoveryPr", "webPublishObjects", "extLst"});
    // as_int(-1) means a Print_Titles name without localSheetId never matches a sheet.
    for (pugi::xml_node n : names.children("definedName"))
        if (std::strcmp(n.attribute("name").value(), "_xlnm.Print_Titles") == 0
            && n.attribute("localSheetId").as_int(-1) == index)
            return n;
    if (!create)
        return {};
    pugi::xml_node n = names.append_child("definedName");
    n.append_attribute("name") = "_xlnm.Print_Titles";
    n.append_attribute("localSheetId") = index;
    return n;
}

} // namespace

void TExcelWorkbook::SetPrintTitles(int index, int lastRow, int lastCol)
{
    if (index < 0 || index >= SheetCount())
        return;
    pugi::xml_node book = m_workbook.document_element();
    QString sheet = m_sheetNames[size_t(index)];
    // Example: a sheet named Q1's becomes 'Q1''s', quoted with its apostrophe doubled.
    sheet = u'\'' + sheet.replace(u'\'', QStringLiteral("''")) + u'\'';
    QStringList parts;
    // Example: lastRow 2 and lastCol 1 on sheet Data give "'Data'!$A:$A,'Data'!$1:$2".
    if (lastCol > 0)
        parts << sheet + QStringLiteral("!$A:$") + ColumnName(std::min(lastCol, MaxCol));
    if (lastRow > 0)
        parts << sheet + QStringLiteral("!$1:$") + QString::number(std::min(lastRow, MaxRow));
    // When both are 0, any existing definition is removed; the workbook still counts as changed.
    if (parts.isEmpty()) {
        if (pugi::xml_node n = printTitlesNode(book, index, false))
            n.parent().remove_child(n);
    } else {
        printTitlesNode(book, index, true).text().set(OfficeXml::Utf8(parts.join(u',')).constData());
    }
    m_workbookChanged = true;
}

QString TExcelWorkbook::PrintTitles(int index) const
{
    const pugi::xml_node n = printTitlesNode(m_workbook.document_element(), index, false);
    return QString::fromUtf8(n.text().get());
}

TExcelSheet *TExcelWorkbook::Sheet(int index, QString *error)
{
    // Each index is read once. The sheet is owned by the workbook and its pointer stays valid
    // until the next Load or the workbook's destruction.
    auto found = m_sheets.find(index);
    if (found != m_sheets.end())
        return found->second.get();
    if (index < 0 || index >= SheetCount()) {
        fail(error, QStringLiteral("В книге нет листа ") + QString::number(index + 1) + u'.');
        return nullptr;
    }
    auto sheet = std::make_unique<TExcelSheet>();
    sheet->m_book = this;
    sheet->m_part = m_sheetParts[size_t(index)];
    sheet->m_name = m_sheetNames[size_t(index)];
    // On failure nothing is cached, so a later call tries to read the part again.
    if (!ReadXml(sheet->m_part, sheet->m_xml, error))
        return nullptr;
    pugi::xml_node ws = sheet->m_xml.document_element();
    if (std::strcmp(ws.name(), "worksheet") != 0) {
        fail(error, sheet->m_part + QStringLiteral(": это не лист."));
        return nullptr;
    }
    sheet->m_sheetData = ws.child("sheetData");
    // A missing sheetData is inserted before the first element that the schema places after it.
    if (!sheet->m_sheetData)
        sheet->m_sheetData = insertOrdered(
            ws, "sheetData",
            {"sheetCalcPr", "sheetProtection", "protectedRanges", "scenarios", "autoFilter", "sortState",
             "dataConsolidate", "customSheetViews", "mergeCells", "phoneticPr", "conditionalFormatting",
             "dataValidations", "hyperlinks", "printOptions", "pageMargins", "pageSetup", "headerFooter",
             "rowBreaks", "colBreaks", "customProperties", "cellWatches", "ignoredErrors", "smartTags", "drawing",
             "legacyDrawing", "legacyDrawingHF", "picture", "oleObjects", "controls", "webPublishItems",
             "tableParts", "extLst"});
    // The col ranges are kept for defaultStyle and ColumnWidth; a col with both a style and a
    // width goes into both lists.
    for (pugi::xml_node col : ws.child("cols").children("col")) {
        if (col.attribute("style"))
            sheet->m_colStyles.emplace_back(col.attribute("min").as_int(), col.attribute("max").as_int(),
                                            col.attribute("style").as_int());
        if (col.attribute("width"))
            sheet->m_colWidths.emplace_back(col.attribute("min").as_int(), col.attribute("max").as_int(),
                                            col.attribute("width").as_double());
    }
    // Index the template's rows and cells; a row or cell without its number
    // follows the one before, and one out of order or repeated is dropped.
    int lastRow = 0;
    for (pugi::xml_node r = sheet->m_sheetData.child("row"); r;) {
        pugi::xml_node nextRow = r.next_sibling("row");
        // Example: rows r=1, unnumbered, r=5, r=3. The second becomes 2, the third 5, and the
        // fourth (3 ≤ 5) is removed.
        const int rn = r.attribute("r") ? r.attribute("r").as_int() : lastRow + 1;
        if (rn <= lastRow || rn > MaxRow) {
            sheet->m_sheetData.remove_child(r);
            r = nextRow;
            continue;
        }
        lastRow = rn;
        if (!r.attribute("r"))
            r.append_attribute("r") = rn;
        sheet->m_rows[rn] = r;
        auto &cells = sheet->m_cells[rn];
        int lastCol = 0;
        for (pugi::xml_node c = r.child("c"); c;) {
            pugi::xml_node nextCell = c.next_sibling("c");
            int cr = 0, cc = 0;
            // A cell without r takes the next column. A reference that cannot be parsed sets cr to
            // 0, so that cell is removed.
            if (!c.attribute("r")) {
                cr = rn;
                cc = lastCol + 1;
            } else if (!parseRef(c.attribute("r").value(), &cr, &cc)) {
                cr = 0;
            }
            if (cr != rn || cc <= lastCol || cc > MaxCol) {
                r.remove_child(c);
                c = nextCell;
                continue;
            }
            lastCol = cc;
            // The reference is written back in canonical form, adding it where it was missing.
            attr(c, "r") = cellRef(rn, cc).constData();
            cells[cc] = c;
            c = nextCell;
        }
        r = nextRow;
    }
    TExcelSheet *raw = sheet.get();
    m_sheets[index] = std::move(sheet);
    return raw;
}

// Each call appends a new fill; reuse comes from DerivedStyle's cache. The index is count - 1
// after the recount.
int TExcelWorkbook::addFill(unsigned rgb)
{
    pugi::xml_node fills = m_styles.document_element().child("fills");
    pugi::xml_node pf = fills.append_child("fill").append_child("patternFill");
    pf.append_attribute("patternType") = "solid";
    pf.append_child("fgColor").append_attribute("rgb") = argb(rgb).constData();
    pf.append_child("bgColor").append_attribute("indexed") = 64;
    recount(fills, "fill");
    return fills.attribute("count").as_int() - 1;
}

int TExcelWorkbook::addFont(int baseFont, unsigned rgb)
{
    pugi::xml_node fonts = m_styles.document_element().child("fonts");
    pugi::xml_node base = nth(fonts, "font", baseFont);
    // A copy of the base font keeps its name, size and so on; a base index that does not exist
    // gives a new empty font.
    pugi::xml_node font = base ? fonts.append_copy(base) : fonts.append_child("font");
    font.remove_child("color");
    // color goes before name, family, charset and scheme, the elements the schema places after it.
    insertOrdered(font, "color", {"name", "family", "charset", "scheme"}).append_attribute("rgb") =
        argb(rgb).constData();
    recount(fonts, "font");
    return fonts.attribute("count").as_int() - 1;
}

int TExcelWorkbook::thinBorder()
{
    // One thin border is shared by every bordered style, created when first needed; Load resets
    // it.
    if (m_thinBorder >= 0)
        return m_thinBorder;
    pugi::xml_node borders = m_styles.document_element().child("borders");
    pugi::xml_node b = borders.append_child("border");
    for (const char *side : {"left", "right", "top", "bottom"}) {
        pugi::xml_node s = b.append_child(side);
        s.append_attribute("style") = "thin";
        s.append_child("color").append_attribute("indexed") = 64;
    }
    b.append_child("diagonal");
    recount(borders, "border");
    m_thinBorder = borders.attribute("count").as_int() - 1;
    return m_thinBorder;
}

int TExcelWorkbook::DerivedStyle(int style, StyleChange change, unsigned value)
{
    // Example: filling 100 cells of style 0 with one colour adds one xf and one fill; the other 99
    // calls hit this cache.
    const auto key = std::make_tuple(style, int(change), value);
    auto it = m_derived.find(key);
    if (it != m_derived.end())
        return it->second;
    pugi::xml_node base = nth(m_cellXfs, "xf", style);
    // A style index that does not exist falls back to the first xf, which Load has checked is
    // present.
    if (!base)
        base = m_cellXfs.child("xf");
    pugi::xml_node xf = m_cellXfs.append_copy(base);
    switch (change) {
    case ChangeFill:
        attr(xf, "fillId") = addFill(value);
        attr(xf, "applyFill") = 1;
        break;
    case ChangeFont:
        attr(xf, "fontId") = addFont(xf.attribute("fontId").as_int(), value);
        attr(xf, "applyFont") = 1;
        break;
    case ChangeBorder:
        attr(xf, "borderId") = thinBorder();
        attr(xf, "applyBorder") = 1;
        break;
    case ChangeAlign: {
        static const char *const values[] = {"left", "center", "right"};
        pugi::xml_node al = OfficeXml::ChildOrPrepend(xf, "alignment");
        // A value outside 0 to 2 becomes left.
        attr(al, "horizontal") = values[value < 3 ? value : 0];
        attr(xf, "applyAlignment") = 1;
        break;
    }
    }
    recount(m_cellXfs, "xf");
    const int index = m_cellXfs.attribute("count").as_int() - 1;
    m_derived[key] = index;
    return index;
}
