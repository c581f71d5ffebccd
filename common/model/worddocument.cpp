/*
 * Fills a Word document's main XML part through pugixml. Load parses it and finds the body and its
 * closing w:sectPr; ReplaceField then puts values into "[name]" fields of the template text.
 * AppendParagraph and AppendTable add blocks before the w:sectPr, and AppendTableRow and
 * DeleteTemplateTable work on the template's own top-level tables. Two pieces of state tie these
 * together: m_firstAppended marks where appended content begins, so template scans stop there, and
 * m_written holds the w:t nodes that received values, so a value is never searched for fields.
 * Load must come first, because it resets both; Store writes the tree back.
 */
#include "worddocument.h"

#include <cstring>

namespace {

using OfficeXml::Utf8;

bool isName(pugi::xml_node n, const char *name)
{
    // Only element nodes match; text and other node types never do.
    return n.type() == pugi::node_element && std::strcmp(n.name(), name) == 0;
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Sets a w:t's text, keeping blanks at either end.
void setText(pugi::xml_node t, const QByteArray &text)
{
    // The attribute is added only when absent, because pugixml's append_attribute would add a
    // second one.
    t.text().set(text.constData());
    if (!t.attribute("xml:space"))
        t.append_attribute("xml:space") = "preserve";
}

// Appends the runs' content: text with <w:br/> for each line feed.
void appendTextWithBreaks(pugi::xml_node run, const QString &text)
{
    // Example: "a\n\nb" gives w:t "a", w:br, w:br, w:t "b". Empty lines produce only their break.
    const QStringList lines = OfficeXml::SafeText(text).split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            run.append_child("w:br");
        if (!lines[i].isEmpty())
            setText(run.append_child("w:t"), lines[i].toUtf8());
    }
}

void appendRunProperties(pugi::xml_node run, const TRunFormat &f)
{
    // Nothing is set, so the run gets no w:rPr at all and takes the paragraph's formatting.
    if (!f.Bold && f.Color < 0 && f.HalfPoints <= 0)
        return;
    pugi::xml_node rPr = run.append_child("w:rPr");
    if (f.Bold) {
        rPr.append_child("w:b");
        rPr.append_child("w:bCs");
    }
    if (f.Color >= 0)
        rPr.append_child("w:color").append_attribute("w:val") = OfficeXml::Rgb(unsigned(f.Color)).constData();
    if (f.HalfPoints > 0) {
        // Sizes are in half points, so 24 is 12 pt; w:szCs repeats the size for complex-script
        // text.
        rPr.append_child("w:sz").append_attribute("w:val") = f.HalfPoints;
        rPr.append_child("w:szCs").append_attribute("w:val") = f.HalfPoints;
    }
}

void appendBorder(pugi::xml_node borders, const char *side, bool line)
{
    pugi::xml_node b = borders.append_child(side);
    // A "nil" side draws no line, so it needs no size, spacing or color.
    b.append_attribute("w:val") = line ? "single" : "nil";
    if (line) {
        b.append_attribute("w:sz") = 4;
        b.append_attribute("w:space") = 0;
        b.append_attribute("w:color") = "000000";
    }
}

// A text node of a paragraph with its place in the paragraph's text.
struct TextPiece
{
    pugi::xml_node t;
    qsizetype start;
    QString text;
};

struct Paragraph
{
    std::vector<TextPiece> pieces;
    QString text;  // the pieces' text; a written value counts as a blank between words
};

// The paragraphs of the template's text, in document order, without
// recursion (a hostile template may nest deeply).
std::vector<Paragraph> templateParagraphs(pugi::xml_node body, pugi::xml_node stopAt, const QSet<const void *> &written)
{
    // Each frame carries the index of the paragraph it lies in, or -1 outside any paragraph.
    std::vector<Paragraph> out;
    struct Frame
    {
        pugi::xml_node node;
        int paragraph;
    };
    std::vector<Frame> stack;
    std::vector<pugi::xml_node> tops;
    // Only blocks before stopAt are taken, so appended content is never searched.
    for (pugi::xml_node top = body.first_child(); top && top != stopAt; top = top.next_sibling())
        tops.push_back(top);
    // Pushed in reverse, popped in document order.
    for (auto it = tops.rbegin(); it != tops.rend(); ++it)
        stack.push_back({*it, -1});
    while (!stack.empty()) {
        const Frame f = stack.back();
        stack.pop_back();
        if (f.node.type() != pugi::node_element)
            continue;
        int paragraph = f.paragraph;
        if (isName(f.node, "w:p")) {
            out.emplace_back();
            paragraph = int(out.size()) - 1;
        } else if (isName(f.node, "w:t") && paragraph >= 0) {
            Paragraph &p = out[size_t(paragraph)];
            if (written.contains(f.node.internal_object())) {
                // A written value counts as a single non-word character. Its text is never
                // matched, and later pieces' start offsets still agree with p.text.
                p.text += QChar(u'\x1');
                continue;
            }
            const QString text = QString::fromUtf8(f.node.text().get());
            p.pieces.push_back({f.node, p.text.size(), text});
            p.text += text;
            continue;
        }
        // Children are pushed last to first, so the first child is popped first. A nested w:p
        // starts its own entry, while the outer paragraph's later text still goes to the outer
        // entry.
        for (pugi::xml_node c = f.node.last_child(); c; c = c.previous_sibling())
            if (c.type() == pugi::node_element)
                stack.push_back({c, paragraph});
    }
    return out;
}

// The last whole-word occurrence of needle in text, or -1.
qsizetype lastWholeWord(const QString &text, const QString &needle)
{
    // A from of -1 makes lastIndexOf search from the last character.
    qsizetype from = -1;
    for (;;) {
        const qsizetype at = text.lastIndexOf(needle, from);
        if (at < 0)
            return -1;
        const qsizetype end = at + needle.size();
        const bool before = at == 0 || !isWordChar(text[at - 1]) || !isWordChar(needle.front());
        const bool after = end >= text.size() || !isWordChar(text[end]) || !isWordChar(needle.back());
        if (before && after)
            return at;
        // Stopping here matters: at 0, from would become -1 and the search would restart from the
        // end and never finish.
        if (at == 0)
            return -1;
        from = at - 1;
    }
}

} // namespace

// ------------------------------------------------------------------ table

pugi::xml_node TWordTable::cell(int row, int col) const
{
    if (row < 0 || row >= m_rows || col < 0 || col >= m_cols)
        return {};
    // Cells are stored row-major: with 3 columns, row 2, column 1 is entry 7.
    return m_cells[size_t(row) * size_t(m_cols) + size_t(col)];
}

pugi::xml_node TWordTable::paragraph(int row, int col) const
{
    return cell(row, col).child("w:p");
}

void TWordTable::SetText(int row, int col, const QString &text, const TRunFormat &format)
{
    pugi::xml_node p = paragraph(row, col);
    if (!p)
        return;
    // The first run is looked up again after each removal. Only runs go; the paragraph's w:pPr
    // stays.
    for (pugi::xml_node r = p.child("w:r"); r; r = p.child("w:r"))
        p.remove_child(r);
    if (text.isEmpty())
        return;
    pugi::xml_node run = p.append_child("w:r");
    TRunFormat f = format;
    // A format without its own size takes the table's size given to AppendTable.
    if (f.HalfPoints <= 0)
        f.HalfPoints = m_halfPoints;
    appendRunProperties(run, f);
    appendTextWithBreaks(run, text);
}

void TWordTable::SetShading(int row, int col, unsigned rgb)
{
    pugi::xml_node c = cell(row, col);
    if (!c)
        return;
    pugi::xml_node tcPr = c.child("w:tcPr");
    pugi::xml_node shd = tcPr.child("w:shd");
    if (!shd) {
        // After the width, before the text direction.
        shd = tcPr.insert_child_after("w:shd", tcPr.child("w:tcW"));
        shd.append_attribute("w:val") = "clear";
        shd.append_attribute("w:color") = "auto";
        shd.append_attribute("w:fill");
    }
    shd.attribute("w:fill") = OfficeXml::Rgb(rgb).constData();
}

void TWordTable::SetAlignment(int row, int col, Align align)
{
    pugi::xml_node p = paragraph(row, col);
    if (!p)
        return;
    // w:pPr must be a paragraph's first child, hence prepend; w:jc is created once and then
    // reused.
    pugi::xml_node jc = OfficeXml::ChildOrAppend(OfficeXml::ChildOrPrepend(p, "w:pPr"), "w:jc");
    // align indexes these three values in this order.
    static const char *const values[] = {"left", "center", "right"};
    if (!jc.attribute("w:val"))
        jc.append_attribute("w:val");
    jc.attribute("w:val") = values[align];
}

void TWordTable::SetVerticalText(int row, int col)
{
    pugi::xml_node c = cell(row, col);
    if (!c)
        return;
    pugi::xml_node tcPr = c.child("w:tcPr");
    if (!tcPr.child("w:textDirection"))
        tcPr.append_child("w:textDirection").append_attribute("w:val") = "btLr";
}

static pugi::xml_node rowProperties(pugi::xml_node tr)
{
    // Row properties come before the row's cells, hence prepend.
    return OfficeXml::ChildOrPrepend(tr, "w:trPr");
}

void TWordTable::SetHeaderRow(int row)
{
    if (row < 0 || row >= m_rows)
        return;
    pugi::xml_node trPr = rowProperties(m_trs[size_t(row)]);
    if (!trPr.child("w:tblHeader"))
        trPr.append_child("w:tblHeader");
}

void TWordTable::SetRowHeight(int row, int twips)
{
    if (row < 0 || row >= m_rows)
        return;
    pugi::xml_node trPr = rowProperties(m_trs[size_t(row)]);
    pugi::xml_node h = trPr.child("w:trHeight");
    if (!h) {
        // Height in twentieths of a point, so 567 is about 1 cm. "atLeast" lets the row grow for
        // its content.
        h = trPr.prepend_child("w:trHeight");
        h.append_attribute("w:val");
        h.append_attribute("w:hRule") = "atLeast";
    }
    h.attribute("w:val") = twips;
}

// --------------------------------------------------------------- document

QString TWordDocument::TemplateContentType() const
{
    // Content type of a template's main part; the next method gives the one for a document.
    return QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml");
}

QString TWordDocument::DocumentContentType() const
{
    return QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
}

bool TWordDocument::Load(QString *error)
{
    if (!ReadXml(m_mainPart, m_xml, error))
        return false;
    m_body = m_xml.document_element().child("w:body");
    if (!isName(m_xml.document_element(), "w:document") || !m_body) {
        if (error)
            *error = m_mainPart + QStringLiteral(": нет текста документа (w:body).");
        return false;
    }
    // The w:sectPr, if it is the body's last child, holds the page settings. Appended blocks go
    // before it, so it stays last.
    m_sectPr = isName(m_body.last_child(), "w:sectPr") ? m_body.last_child() : pugi::xml_node();
    // Both are reset because they refer to nodes of the previously loaded tree.
    m_firstAppended = pugi::xml_node();
    m_written.clear();
    return true;
}

void TWordDocument::Store()
{
    WriteXml(m_mainPart, m_xml);
}

bool TWordDocument::ReplaceField(const QString &name, const QString &value, QString *error)
{
    if (!m_body) {
        if (error)
            *error = QStringLiteral("Нет текста документа.");
        return false;
    }
    const QString needle = u'[' + name + u']';
    // Rebuilt on every call, because each replacement changes the runs and nodes.
    std::vector<Paragraph> paragraphs = templateParagraphs(m_body, m_firstAppended, m_written);
    // Paragraphs are searched from the end and, within each, for the last occurrence. Each call
    // fills one field, so repeated calls fill equal fields from the last to the first. A missing
    // field still returns true.
    for (auto p = paragraphs.rbegin(); p != paragraphs.rend(); ++p) {
        const qsizetype at = lastWholeWord(p->text, needle);
        if (at < 0)
            continue;
        const qsizetype end = at + needle.size();
        // The pieces the field covers: first and last.
        size_t first = 0, last = 0;
        // first is the piece holding the field's first character, last the one holding its final
        // character. Example: pieces "Dear [na" (start 0) and "me]!" (start 8) with "[name]" at 5
        // and end 11 give first 0, last 1, prefix "Dear " and suffix "!".
        for (size_t i = 0; i < p->pieces.size(); ++i) {
            const TextPiece &piece = p->pieces[i];
            if (piece.start <= at && at < piece.start + piece.text.size())
                first = i;
            if (piece.start < end && end <= piece.start + piece.text.size())
                last = i;
        }
        const TextPiece &a = p->pieces[first];
        const QString prefix = a.text.left(at - a.start);
        const QString suffix = p->pieces[last].text.mid(end - p->pieces[last].start);
        // Pieces wholly inside the field are emptied, not removed, so the paragraph's structure
        // stays.
        for (size_t i = first + 1; i < last; ++i)
            setText(p->pieces[i].t, QByteArray());
        if (last != first)
            setText(p->pieces[last].t, Utf8(suffix));

        pugi::xml_node runA = a.t.parent();
        if (!isName(runA, "w:r")) {
            // Not where Word keeps text: the value goes into the same node.
            setText(a.t, Utf8(prefix + value + (last == first ? suffix : QString())));
            m_written.insert(a.t.internal_object());
            return true;
        }
        // The value goes into a run of its own after the field's run, with a copy of that run's
        // properties, so it keeps the field's formatting.
        setText(a.t, Utf8(prefix));
        pugi::xml_node rPr = runA.child("w:rPr");
        pugi::xml_node anchor = runA;
        if (!value.isEmpty()) {
            pugi::xml_node valueRun = runA.parent().insert_child_after("w:r", runA);
            if (rPr)
                valueRun.append_copy(rPr);
            appendTextWithBreaks(valueRun, value);
            for (pugi::xml_node t = valueRun.child("w:t"); t; t = t.next_sibling("w:t"))
                m_written.insert(t.internal_object());
            anchor = valueRun;
        }
        // What followed the field's start in its run moves behind the value.
        if (a.t.next_sibling() || (last == first && !suffix.isEmpty())) {
            pugi::xml_node rest = runA.parent().insert_child_after("w:r", anchor);
            if (rPr)
                rest.append_copy(rPr);
            if (last == first && !suffix.isEmpty())
                setText(rest.append_child("w:t"), Utf8(suffix));
            while (pugi::xml_node n = a.t.next_sibling())
                rest.append_move(n);
        }
        return true;
    }
    return true;
}

pugi::xml_node TWordDocument::appendBlock(const char *name)
{
    // The first appended block marks the end of the template for the scans in ReplaceField and the
    // table lookups.
    pugi::xml_node n = m_sectPr ? m_body.insert_child_before(name, m_sectPr) : m_body.append_child(name);
    if (!m_firstAppended)
        m_firstAppended = n;
    return n;
}

void TWordDocument::AppendParagraph(const QString &text, const TRunFormat &format)
{
    if (!m_body)
        return;
    pugi::xml_node p = appendBlock("w:p");
    // Empty text still adds an empty paragraph, that is, a blank line.
    if (text.isEmpty())
        return;
    pugi::xml_node run = p.append_child("w:r");
    appendRunProperties(run, format);
    appendTextWithBreaks(run, text);
}

TWordTable TWordDocument::AppendTable(int rows, const QList<int> &widths, Borders borders, int halfPoints)
{
    TWordTable table;
    if (!m_body || rows <= 0 || widths.isEmpty())
        return table;
    const int cols = int(widths.size());
    table.m_rows = rows;
    table.m_cols = cols;
    table.m_halfPoints = halfPoints;
    pugi::xml_node tbl = appendBlock("w:tbl");
    pugi::xml_node tblPr = tbl.append_child("w:tblPr");
    int total = 0;
    // Widths are in twentieths of a point (dxa); the table's width is their sum.
    for (int w : widths)
        total += w;
    pugi::xml_node tblW = tblPr.append_child("w:tblW");
    tblW.append_attribute("w:w") = total;
    tblW.append_attribute("w:type") = "dxa";
    pugi::xml_node b = tblPr.append_child("w:tblBorders");
    // Horizontal lines are always drawn; BordersAll adds the left, right and inner vertical lines.
    const bool all = borders == BordersAll;
    appendBorder(b, "w:top", true);
    appendBorder(b, "w:left", all);
    appendBorder(b, "w:bottom", true);
    appendBorder(b, "w:right", all);
    appendBorder(b, "w:insideH", true);
    appendBorder(b, "w:insideV", all);
    // A fixed layout keeps the given column widths whatever the content.
    tblPr.append_child("w:tblLayout").append_attribute("w:type") = "fixed";
    pugi::xml_node mar = tblPr.append_child("w:tblCellMar");
    for (const char *side : {"w:left", "w:right"}) {
        pugi::xml_node m = mar.append_child(side);
        // 57 twips is about 1 mm of space left and right in each cell.
        m.append_attribute("w:w") = 57;
        m.append_attribute("w:type") = "dxa";
    }
    pugi::xml_node grid = tbl.append_child("w:tblGrid");
    for (int w : widths)
        grid.append_child("w:gridCol").append_attribute("w:w") = w;
    // Cells are stored row by row, matching the index used in TWordTable::cell.
    table.m_cells.reserve(size_t(rows) * size_t(cols));
    table.m_trs.reserve(size_t(rows));
    for (int r = 0; r < rows; ++r) {
        pugi::xml_node tr = tbl.append_child("w:tr");
        table.m_trs.push_back(tr);
        for (int c = 0; c < cols; ++c) {
            pugi::xml_node tc = tr.append_child("w:tc");
            pugi::xml_node tcW = tc.append_child("w:tcPr").append_child("w:tcW");
            tcW.append_attribute("w:w") = widths[c];
            tcW.append_attribute("w:type") = "dxa";
            // Each cell gets one empty paragraph, which SetText and SetAlignment later fill.
            tc.append_child("w:p");
            table.m_cells.push_back(tc);
        }
    }
    return table;
}

int TWordDocument::TextWidth() const
{
    // An A4 page is 11906 twips wide, and 1134 twips is a 2 cm margin.
    constexpr int a4Width = 11906, margin = 1134;
    const pugi::xml_node pgSz = m_sectPr.child("w:pgSz");
    const pugi::xml_node pgMar = m_sectPr.child("w:pgMar");
    // Without a w:sectPr the nodes are empty and the defaults apply, giving 11906 - 2 * 1134 =
    // 9638.
    const int width = pgSz.attribute("w:w").as_int(a4Width);
    const int left = pgMar.attribute("w:left").as_int(margin);
    const int right = pgMar.attribute("w:right").as_int(margin);
    const int text = width - left - right;
    // A damaged page size still gives a usable table.
    return text >= 1440 && text <= 31680 ? text : a4Width - 2 * margin;
}

pugi::xml_node TWordDocument::templateTable(int index, QString *error) const
{
    int i = 0;
    for (pugi::xml_node n = m_body.first_child(); n && n != m_firstAppended; n = n.next_sibling())
        if (isName(n, "w:tbl") && i++ == index)
            return n;
    if (error)
        *error = QStringLiteral("В шаблоне нет таблицы ") + QString::number(index + 1) + u'.';
    return {};
}

int TWordDocument::TemplateTableCount() const
{
    int n = 0;
    for (pugi::xml_node c = m_body.first_child(); c && c != m_firstAppended; c = c.next_sibling())
        n += isName(c, "w:tbl") ? 1 : 0;
    return n;
}

bool TWordDocument::AppendTableRow(int table, const QStringList &cells, const QList<TRunFormat> &formats,
                                   QString *error)
{
    pugi::xml_node tbl = templateTable(table, error);
    if (!tbl)
        return false;
    // From the end: a table filled row by row stays linear however long it gets.
    pugi::xml_node last = tbl.last_child();
    while (last && !isName(last, "w:tr"))
        last = last.previous_sibling();
    if (!last) {
        if (error)
            *error = QStringLiteral("В таблице ") + QString::number(table + 1) + QStringLiteral(" нет строк.");
        return false;
    }
    // The copy keeps the last row's cells and their widths and properties.
    pugi::xml_node row = tbl.insert_copy_after(last, last);
    // The new row is the template row's shape without its content or header mark.
    row.remove_child("w:trPr");
    int c = 0;
    for (pugi::xml_node tc = row.child("w:tc"); tc; tc = tc.next_sibling("w:tc"), ++c) {
        // Shading is removed from each cell, while the rest of its w:tcPr stays.
        tc.child("w:tcPr").remove_child("w:shd");
        while (tc.child("w:p") || tc.child("w:tbl"))
            tc.remove_child(tc.child("w:p") ? tc.child("w:p") : tc.child("w:tbl"));
        // Every cell gets a fresh paragraph, empty when its text is missing or empty.
        pugi::xml_node p = tc.append_child("w:p");
        // Missing texts or formats give empty values, and texts beyond the row's cells are
        // ignored.
        const QString text = cells.value(c);
        if (text.isEmpty())
            continue;
        pugi::xml_node run = p.append_child("w:r");
        appendRunProperties(run, formats.value(c));
        appendTextWithBreaks(run, text);
    }
    return true;
}

bool TWordDocument::DeleteTemplateTable(int table, QString *error)
{
    const pugi::xml_node tbl = templateTable(table, error);
    // After a deletion, the indices of later template tables drop by one.
    return tbl && m_body.remove_child(tbl);
}
