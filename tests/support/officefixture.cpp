/*
 * Builds minimal Office Open XML packages through TOfficePackage: a Word template around a
 * caller-given body, and an Excel template with a number of empty sheets. It also reads parts of
 * produced packages back as pugixml documents. The remaining helpers walk WordprocessingML in the
 * document that ReadPart fills. Text flattens a paragraph or cell; BodyParagraphs and Tables list
 * the direct children of w:body. Cell, RowCount and ColumnCount index into one table.
 */
#include "officefixture.h"

#include "common/model/officepackage.h"

#include <cstring>

namespace OfficeFixture {

// The package has three parts. The content types declare document.xml as a template main part, and
// the root relationship points to it. The document places bodyXml inside w:body, before a fixed
// section properties block. bodyXml is inserted as is, so it must be well-formed WordprocessingML
// using the w: prefix bound here.
QByteArray WordTemplate(const QByteArray &bodyXml)
{
    TOfficePackage p;
    p.SetPart(QStringLiteral("[Content_Types].xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
              "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
              "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
              "ContentType=\"application/xml\"/><Override PartName=\"/word/document.xml\" "
              "ContentType=\"application/"
              "vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml\"/></Types>");
    p.SetPart(QStringLiteral("_rels/.rels"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
              "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
              "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
              "Target=\"word/document.xml\"/></Relationships>");
    p.SetPart(QStringLiteral("word/document.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document "
              "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
                  + bodyXml
                  + "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:left=\"1418\" "
                    "w:right=\"850\"/></w:sectPr></w:body></w:document>");
    return p.Save(nullptr);
}

// Each pass i from 1 to sheets adds a content-type override, a workbook sheet entry with id rIdi,
// a matching relationship and the worksheet part itself. With sheets 2 the workbook lists two
// sheets targeting worksheets/sheet1.xml and sheet2.xml. With sheets 0 or less the loop does not
// run and the workbook's sheets list is empty.
QByteArray ExcelTemplate(int sheets)
{
    TOfficePackage p;
    QByteArray overrides, list, rels;
    for (int i = 1; i <= sheets; ++i) {
        const QByteArray n = QByteArray::number(i);
        overrides += "<Override PartName=\"/xl/worksheets/sheet" + n
            + ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
        // The name, sheetId and r:id all reuse the loop number, so each stays unique across sheets
        // and r:id matches the relationship built below.
        list += "<sheet name=\"Лист" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n
            + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
              "Target=\"worksheets/sheet"
            + n + ".xml\"/>";
        // Column 1 uses style 2 and row 1 uses style 1; both are indexes into the cellXfs list
        // written to styles.xml below.
        p.SetPart(QStringLiteral("xl/worksheets/sheet%1.xml").arg(i),
                  "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><cols><col min=\"1\" "
                  "max=\"1\" width=\"40\" style=\"2\"/></cols><sheetData><row r=\"1\" s=\"1\" "
                  "customFormat=\"1\"/></sheetData><pageMargins left=\"0.4\" right=\"0.4\" top=\"0.6\" "
                  "bottom=\"0.6\" header=\"0.3\" footer=\"0.3\"/></worksheet>");
    }
    p.SetPart(QStringLiteral("[Content_Types].xml"),
              "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default "
              "Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default "
              "Extension=\"xml\" ContentType=\"application/xml\"/><Override PartName=\"/xl/workbook.xml\" "
              "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml\"/>"
                  + overrides + "</Types>");
    p.SetPart(QStringLiteral("_rels/.rels"),
              "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
              "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
              "Target=\"xl/workbook.xml\"/></Relationships>");
    p.SetPart(QStringLiteral("xl/workbook.xml"),
              "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
              "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
                  + list + "</sheets></workbook>");
    // The styles relationship has the fixed id rIdS, which cannot collide with the numbered sheet
    // ids.
    p.SetPart(QStringLiteral("xl/_rels/workbook.xml.rels"),
              "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + rels
                  + "<Relationship Id=\"rIdS\" "
                    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
                    "Target=\"styles.xml\"/></Relationships>");
    // cellXfs holds three formats: 0 plain, 1 with text rotated 90 degrees, and 2 with wrapped
    // text. These match the s and style indexes the worksheets use.
    p.SetPart(QStringLiteral("xl/styles.xml"),
              "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><fonts "
              "count=\"1\"><font><sz val=\"10\"/><name val=\"Arial\"/></font></fonts><fills count=\"2\"><fill><patternFill "
              "patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill></fills><borders "
              "count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders><cellStyleXfs "
              "count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs><cellXfs "
              "count=\"3\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/><xf numFmtId=\"0\" "
              "fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"><alignment textRotation=\"90\"/></xf><xf "
              "numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"><alignment "
              "wrapText=\"1\"/></xf></cellXfs></styleSheet>");
    return p.Save(nullptr);
}

// Returns false when the bytes do not load as a package, the part is absent, or pugixml cannot
// parse it. parse_ws_pcdata_single keeps a whitespace-only text node that is an element's only
// child, so a w:t holding just spaces still yields its text.
bool ReadPart(const QByteArray &zip, const QString &part, pugi::xml_document &doc)
{
    TOfficePackage p;
    if (!p.LoadBytes(zip, nullptr) || !p.Has(part))
        return false;
    const QByteArray bytes = p.Part(part);
    return bool(doc.load_buffer(bytes.constData(), size_t(bytes.size()), pugi::parse_default | pugi::parse_ws_pcdata_single));
}

QString Text(pugi::xml_node node)
{
    QString out;
    // traverse calls for_each for every descendant of node in document order, but not for node
    // itself.
    struct Walker : pugi::xml_tree_walker
    {
        QString *out;
        bool for_each(pugi::xml_node &n) override
        {
            // A w:p adds a line feed only once some text has been collected. Paragraphs inside a
            // cell are therefore separated without a leading line feed, and leading empty
            // paragraphs add nothing.
            if (std::strcmp(n.name(), "w:t") == 0)
                *out += QString::fromUtf8(n.text().get());
            else if (std::strcmp(n.name(), "w:br") == 0)
                *out += u'\n';
            else if (std::strcmp(n.name(), "w:p") == 0 && !out->isEmpty())
                *out += u'\n';
            // Returning true lets the walk run to the end.
            return true;
        }
    } w;
    w.out = &out;
    node.traverse(w);
    return out;
}

QStringList BodyParagraphs(const pugi::xml_document &document)
{
    QStringList out;
    // Only direct children of w:body count, so paragraphs inside tables are not listed. A document
    // without a body gives an empty list, because child() on a missing node yields null nodes.
    for (pugi::xml_node p : document.document_element().child("w:body").children("w:p"))
        out << Text(p);
    return out;
}

QList<pugi::xml_node> Tables(const pugi::xml_document &document)
{
    QList<pugi::xml_node> out;
    // Tables nested inside cells are not included, only those directly in the body.
    for (pugi::xml_node t : document.document_element().child("w:body").children("w:tbl"))
        out << t;
    return out;
}

// Counts only w:tr children and the w:tc inside them, so a cell spanning several grid columns
// counts once. Row 1, col 0 returns the first w:tc of the second w:tr. Returns a null node when
// row or col is negative or past the end.
pugi::xml_node Cell(pugi::xml_node table, int row, int col)
{
    int r = 0;
    for (pugi::xml_node tr : table.children("w:tr")) {
        if (r++ != row)
            continue;
        int c = 0;
        for (pugi::xml_node tc : tr.children("w:tc"))
            if (c++ == col)
                return tc;
    }
    return {};
}

// Counts the w:tr children; header or nested rows are counted only if they are direct children.
int RowCount(pugi::xml_node table)
{
    int n = 0;
    for (pugi::xml_node tr : table.children("w:tr")) {
        Q_UNUSED(tr);
        ++n;
    }
    return n;
}

// Columns come from the w:tblGrid gridCol entries, not from the cells, so a table without a
// tblGrid gives 0 even if its rows have cells.
int ColumnCount(pugi::xml_node table)
{
    int n = 0;
    for (pugi::xml_node g : table.child("w:tblGrid").children("w:gridCol")) {
        Q_UNUSED(g);
        ++n;
    }
    return n;
}

} // namespace OfficeFixture
