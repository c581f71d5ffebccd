/*
 * Keeps a questioning grid as rows of cells. Each section is a head row, marked "*" in its number
 * cell and built from a template entry's title and code, followed by symptom rows numbered from 1.
 * A stored field is split at "|" into sections, each section into lines, and each line at "/" into
 * cells. GridToSections reverses this: it reuses a row's line as read while its cells still match,
 * and it appends the lines past the row limit and the sections past the template. The edit
 * commands keep each section non-empty and numbered, and emit Changed, CellChanged or
 * CurrentChanged.
 */
#include "quesgrid.h"

#include "fixedsections.h"

#include "common/model/markup.h"
#include "common/model/messages.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Up to max lines of text (split at CR LF, a lone CR or a lone LF; every
// break starts a line, so "a\r\n" is "a" and an empty line). When more
// follow, rest gets the text from the break after the max-th line on, so
// that the lines joined with CR LF and rest give the text back. An empty
// text has no lines.
void takeLines(const QString &text, int max, QStringList &lines, QString &rest)
{
    lines.clear();
    rest.clear();
    if (text.isEmpty())
        return;
    qsizetype from = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines << text.mid(from, i - from);
        if (lines.size() >= max) {
            // With max 2, "a\r\nb\r\nc" gives "a", "b" and rest "\r\nc".
            rest = text.mid(i);
            return;
        }
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        from = i + 1;
    }
    lines << text.mid(from);
}

} // namespace

TQuesGrid::TQuesGrid(int tag, QObject *parent)
    : QObject(parent), m_tag(tag)
{
    // A fixed-tag grid takes the fixed section titles. A PIM grid starts with the single catch-all
    // head. Any other tag has no template and so no rows until SetTemplate and a reload.
    if (tag == TagFixed)
        m_template = FixedTemplate();
    else if (tag == TagPim)
        m_template = PimTemplate(TQuesLinks(), -1);
    // Builds one empty symptom row under each template head.
    ResetQuesGrid();
}

QString TQuesGrid::HeadMark()
{
    return QStringLiteral("*");
}

QString TQuesGrid::ModalityHeadText()
{
    return QString(16, u' ') + QStringLiteral("мод:");
}

QList<TQuesGrid::THead> TQuesGrid::FixedTemplate()
{
    QList<THead> heads;
    for (int i = 0; i < FixedSections::Count; ++i)
        heads << THead{FixedSections::Title(i), HeadMark()};
    return heads;
}

QList<TQuesGrid::THead> TQuesGrid::LinkTemplate(const QList<TQuesLink> &table)
{
    QList<THead> heads;
    for (const TQuesLink &link : table)
        heads << THead{link.Title(), link.Level()};
    return heads;
}

QList<TQuesGrid::THead> TQuesGrid::PimTemplate(const TQuesLinks &links, int currentFunction)
{
    // Only function indices below TableCount - 1 have a link table here. Any other index, -1
    // included, gives one head with code "1".
    if (currentFunction < 0 || currentFunction >= TQuesLinks::TableCount - 1)
        return {THead{QStringLiteral("Любые данные"), QStringLiteral("1")}};
    return LinkTemplate(links.Pim(currentFunction));
}

void TQuesGrid::SetTemplate(const QList<THead> &heads)
{
    m_template = heads;
}

void TQuesGrid::ResetQuesGrid()
{
    SectionsToGrid({});
}

QString TQuesGrid::Cell(int col, int row) const
{
    if (row < 0 || row >= m_rows.size() || col < 0 || col >= ColumnCount)
        return {};
    return m_rows[row].c[size_t(col)];
}

void TQuesGrid::SetCell(int col, int row, const QString &value)
{
    if (row < 0 || row >= m_rows.size() || col < 0 || col >= ColumnCount)
        return;
    m_rows[row].c[size_t(col)] = value;
    emit CellChanged(row, col);
}

bool TQuesGrid::IsHead(int row) const
{
    return row >= 0 && row < m_rows.size() && m_rows[row].c[ColNumber] == HeadMark();
}

int TQuesGrid::Number(int row) const
{
    // Heads number 0; a number cell that is no integer also gives 0.
    return IsHead(row) ? 0 : Cell(ColNumber, row).toInt();
}

int TQuesGrid::SectionCount() const
{
    int n = 0;
    for (int r = 0; r < m_rows.size(); ++r)
        n += IsHead(r) ? 1 : 0;
    return n;
}

int TQuesGrid::SectionOfRow(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return -1;
    // The count starts at -1, so the first head makes it section 0.
    int n = -1;
    for (int r = 0; r <= row; ++r)
        n += IsHead(r) ? 1 : 0;
    return n;
}

int TQuesGrid::HeadRow(int section) const
{
    if (section < 0)
        return -1;
    int n = -1;
    for (int r = 0; r < m_rows.size(); ++r)
        if (IsHead(r) && ++n == section)
            return r;
    return -1;
}

int TQuesGrid::SectionEnd(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return -1;
    // Gives the last row before the next head. With a head at 0, rows 1 to 3 and a head at 4, both
    // SectionEnd(0) and SectionEnd(2) give 3.
    int r = IsHead(row) ? row + 1 : row;
    if (r >= m_rows.size())
        return row;
    while (r + 1 < m_rows.size() && !IsHead(r + 1))
        ++r;
    return r;
}

bool TQuesGrid::RowEmpty(int row) const
{
    // Only the cells from the text column on are checked, so a row that has only its number counts
    // as empty.
    for (int c = ColText; c < ColumnCount; ++c)
        if (!Cell(c, row).isEmpty())
            return false;
    return true;
}

bool TQuesGrid::CheckInvariants(QString *why) const
{
    const auto fail = [&](const QString &text) {
        if (why)
            *why = text;
        return false;
    };
    if (m_rows.isEmpty())
        return true;
    if (!IsHead(0))
        return fail(QStringLiteral("row 0 is no head"));
    // Row 0 must be a head, every head must have at least one symptom row, and numbering restarts
    // at 1 after each head. Rows "*,1,2,*,1" pass, while "*,1,3" fails at the third row.
    int expected = 0;
    for (int r = 0; r < m_rows.size(); ++r) {
        if (IsHead(r)) {
            if (r + 1 >= m_rows.size() || IsHead(r + 1))
                return fail(QStringLiteral("head %1 has no rows").arg(r));
            expected = 1;
        } else if (Number(r) != expected++) {
            return fail(QStringLiteral("row %1 is numbered %2").arg(r).arg(Cell(ColNumber, r)));
        }
    }
    return true;
}

bool TQuesGrid::CanSelect(int row, int col) const
{
    // Only the text and modality cells of symptom rows can be current.
    return row >= 0 && row < m_rows.size() && !IsHead(row) && (col == ColText || col == ColModality);
}

bool TQuesGrid::Select(int row, int col)
{
    // Column -1 keeps the current column when only the row changes.
    if (col < 0)
        col = m_col;
    if (!CanSelect(row, col))
        return false;
    m_row = row;
    m_col = col;
    emit CurrentChanged(row, col);
    return true;
}

int TQuesGrid::NextSymptomRow(int row) const
{
    // Starting from max(row + 1, 0) lets -1 search from row 0.
    for (int r = std::max(row + 1, 0); r < m_rows.size(); ++r)
        if (!IsHead(r))
            return r;
    return -1;
}

int TQuesGrid::PrevSymptomRow(int row) const
{
    for (int r = std::min(row - 1, int(m_rows.size()) - 1); r >= 0; --r)
        if (!IsHead(r))
            return r;
    return -1;
}

int TQuesGrid::FirstSymptomRow() const
{
    return NextSymptomRow(-1);
}

int TQuesGrid::LastSymptomRow() const
{
    return PrevSymptomRow(int(m_rows.size()));
}

// ---- encoding ----

QString TQuesGrid::CleanText(const QString &text)
{
    const QString bare = RemoveSeparators(text);
    // Right to left, so that "\\n" loses both backslashes.
    QString out(bare.size(), Qt::Uninitialized);
    // out is filled from its end, and o marks where the kept characters begin. So the text x\ny,
    // with a backslash before n, becomes xny.
    qsizetype o = bare.size();
    QChar next;
    for (qsizetype i = bare.size() - 1; i >= 0; --i) {
        const QChar c = bare[i];
        if (c == u'\\' && next == u'n')
            continue;
        out[--o] = c;
        next = c;
    }
    return out.mid(o);
}

TDinArray TQuesGrid::DecodeField(const QString &stored, int maxSections, QString *rest)
{
    // Line breaks are unescaped before splitting, so a "|" inside a row's text also splits
    // sections.
    const QString text = UnescapeLineBreaks(stored);
    TDinArray out;
    if (rest)
        rest->clear();
    qsizetype from = 0;
    for (;;) {
        // maxSections -1 means no limit. When the limit is reached, rest gets everything after the
        // last "|" taken. With limit 2, "a|b|c|d" gives "a", "b" and rest "c|d".
        if (maxSections >= 0 && out.size() >= maxSections) {
            if (rest)
                *rest = text.mid(from);
            break;
        }
        const qsizetype at = text.indexOf(u'|', from);
        if (at < 0) {
            // A trailing "|" adds no empty section, and an empty field gives none. "a||b" keeps
            // its empty middle section.
            if (from < text.size())
                out << text.mid(from);
            break;
        }
        out << text.mid(from, at - from);
        from = at + 1;
    }
    return out;
}

QString TQuesGrid::EncodeField(const TDinArray &sections)
{
    // An empty last section is dropped on decode, which SectionsToGrid makes up for with an empty
    // row.
    return EscapeLineBreaks(sections.join(u'|'));
}

void TQuesGrid::SectionsToGrid(const TDinArray &sections, bool stateMode)
{
    // Overflow and surplus are rebuilt from the given sections only.
    m_rows.clear();
    m_overflow.clear();
    m_surplus.clear();
    QStringList lines;
    QString rest;
    for (int k = 0; k < m_template.size(); ++k) {
        RowCells head;
        head.c = {HeadMark(), m_template[k].Title, m_template[k].Code, HeadMark(), ModalityHeadText()};
        m_rows << head;
        // A section missing from the list reads as empty. Lines past MaxRowsPerSection go to
        // m_overflow, with one entry per head, so that GridToSections can append them unchanged.
        takeLines(sections.value(k), MaxRowsPerSection, lines, rest);
        m_overflow << rest;
        if (lines.isEmpty())
            lines << QString();
        for (int i = 0; i < lines.size(); ++i) {
            RowCells row;
            row.c[ColNumber] = QString::number(i + 1);
            const QString &line = lines[i];
            // The line as read is kept so that sectionLine can return it unchanged while the cells
            // still match.
            row.line = line;
            // State mode splits "text/state/extra", while the other mode splits "text/modality".
            // Further "/" parts stay only in the kept line.
            if (stateMode) {
                row.c[ColText] = line.section(u'/', 0, 0);
                row.c[ColCode] = line.section(u'/', 1, 1);
                row.c[ColExtra] = line.section(u'/', 2, 2);
            } else {
                row.c[ColText] = line.section(u'/', 0, 0);
                row.c[ColModality] = line.section(u'/', 1, 1);
            }
            m_rows << row;
        }
    }
    if (sections.size() > m_template.size())
        m_surplus = sections.mid(m_template.size()).join(u'|');
    // With no template the current row becomes -1.
    m_row = FirstSymptomRow();
    m_col = ColText;
    emit Changed();
    emit CurrentChanged(m_row, m_col);
}

QString TQuesGrid::sectionLine(int row, bool stateMode) const
{
    const RowCells &r = m_rows[row];
    if (!r.line.isEmpty()) {
        const QString &l = r.line;
        // A read line is returned while its cells still match it, which keeps parts the cells
        // lack. In state mode, "a/b/c/d" keeps "/d".
        const bool asRead = stateMode ? l.section(u'/', 0, 0) == r.c[ColText] && l.section(u'/', 1, 1) == r.c[ColCode]
                                            && l.section(u'/', 2, 2) == r.c[ColExtra]
                                      : l.section(u'/', 0, 0) == r.c[ColText]
                                            && l.section(u'/', 1, 1) == r.c[ColModality];
        if (asRead)
            return l;
    }
    if (stateMode) {
        // A row without code and extra is written as bare text. Otherwise all three parts are
        // written, for example "a//x".
        if (r.c[ColCode].isEmpty() && r.c[ColExtra].isEmpty())
            return r.c[ColText];
        return r.c[ColText] + u'/' + r.c[ColCode] + u'/' + r.c[ColExtra];
    }
    return r.c[ColModality].isEmpty() ? r.c[ColText] : r.c[ColText] + u'/' + r.c[ColModality];
}

TDinArray TQuesGrid::GridToSections(bool stateMode) const
{
    TDinArray out;
    QString current;
    bool first = true;
    int section = -1;
    // The stored overflow begins with its own line break, so it joins the section's last row
    // directly.
    const auto finish = [&] {
        if (section >= 0)
            out << current + m_overflow.value(section);
    };
    for (int r = 0; r < m_rows.size(); ++r) {
        if (IsHead(r)) {
            finish();
            ++section;
            current.clear();
            first = true;
            continue;
        }
        // Rows are joined with CR LF whatever break they were read with; a line read after a lone
        // LF comes back after CR LF.
        if (!first)
            current += kCrLf;
        current += sectionLine(r, stateMode);
        first = false;
    }
    finish();
    if (!m_surplus.isEmpty())
        out << m_surplus;
    return out;
}

void TQuesGrid::LoadField(const QString &stored, bool stateMode)
{
    QString rest;
    // Only as many sections as the template has are split off; the rest becomes one extra element.
    // With two heads, "a|b|c|d" gives "a", "b" and "c|d", and "c|d" is kept as surplus.
    TDinArray sections = DecodeField(stored, int(m_template.size()), &rest);
    if (!rest.isEmpty())
        sections << rest;
    SectionsToGrid(sections, stateMode);
}

QString TQuesGrid::FieldText(bool stateMode) const
{
    return EncodeField(GridToSections(stateMode));
}

void TQuesGrid::CopyGrid(const TQuesGrid &from)
{
    // Copying a grid onto itself returns at once, without signals.
    if (&from == this)
        return;
    m_template = from.m_template;
    m_rows = from.m_rows;
    m_overflow = from.m_overflow;
    m_surplus = from.m_surplus;
    // m_rows is already copied here, so the source's current cell is tested against the new rows
    // and kept when selectable. Otherwise the first row's text becomes current.
    m_row = CanSelect(from.m_row, from.m_col) ? from.m_row : FirstSymptomRow();
    m_col = CanSelect(from.m_row, from.m_col) ? from.m_col : int(ColText);
    emit Changed();
    emit CurrentChanged(m_row, m_col);
}

QStringList TQuesGrid::SymptomColumn(int col) const
{
    // In row order across sections, with heads skipped. SetSymptomColumn reads a list in this same
    // order.
    QStringList out;
    for (int r = 0; r < m_rows.size(); ++r)
        if (!IsHead(r))
            out << Cell(col, r);
    return out;
}

void TQuesGrid::SetSymptomColumn(int col, const QStringList &items)
{
    // Columns before the text column cannot be written this way, so the numbers stay intact. Rows
    // past the list's end get empty text.
    if (col < ColText || col >= ColumnCount)
        return;
    int i = 0;
    for (int r = 0; r < m_rows.size(); ++r)
        if (!IsHead(r))
            m_rows[r].c[size_t(col)] = items.value(i++);
    emit Changed();
}

// ---- commands ----

void TQuesGrid::renumberFrom(int row, int first)
{
    // Renumbering stops at the next head, so later sections keep their own numbering.
    for (int r = row; r < m_rows.size() && !IsHead(r); ++r)
        m_rows[r].c[ColNumber] = QString::number(first++);
}

void TQuesGrid::insertAfter(int row)
{
    // After a head, Number gives 0, so the new row becomes row 1 and the old rows shift to 2 and
    // on.
    m_rows.insert(row + 1, RowCells{});
    renumberFrom(row + 1, Number(row) + 1);
}

bool TQuesGrid::InsertRow(int after)
{
    // -1 inserts after the current row. A read-only grid, or an index out of range, refuses.
    if (after == -1)
        after = m_row;
    if (m_readOnly || after < 0 || after >= m_rows.size())
        return false;
    insertAfter(after);
    emit Changed();
    Select(after + 1);
    return true;
}

bool TQuesGrid::removeRow(int row)
{
    // The row is alone in its section when it is numbered 1 or follows a head, and also is last or
    // comes before a head. Such a row is emptied instead of removed, and false reports that the
    // row count did not change.
    const bool onlyRow = (Number(row) == 1 || (row > 0 && IsHead(row - 1)))
                         && (row == m_rows.size() - 1 || IsHead(row + 1));
    if (onlyRow) {
        for (int c = ColText; c < ColumnCount; ++c)
            m_rows[row].c[size_t(c)].clear();
        m_rows[row].line.clear();
        return false;
    }
    const int number = Number(row);
    m_rows.removeAt(row);
    // The following rows take over the removed row's number onward.
    renumberFrom(row, number);
    return true;
}

bool TQuesGrid::DeleteRow(int row)
{
    if (row == -1)
        row = m_row;
    if (m_readOnly || row < 0 || row >= m_rows.size() || IsHead(row))
        return false;
    // Only a row with text asks for confirmation; an empty row goes at once.
    if (!Cell(ColText, row).isEmpty() && AskConfirm(QStringLiteral("Удалить строку?"), MB_Ok | MB_Cancel) != MB_Ok)
        return false;
    removeRow(row);
    emit Changed();
    // The same index now holds the next row. When that is a head or past the end, the row above is
    // chosen, which is in the same section because a section's only row is emptied, not removed.
    Select(row < m_rows.size() && !IsHead(row) ? row : row - 1);
    return true;
}

bool TQuesGrid::ClearCell()
{
    if (m_readOnly || !CanSelect(m_row, m_col))
        return false;
    m_rows[m_row].c[size_t(m_col)].clear();
    emit CellChanged(m_row, m_col);
    return true;
}

bool TQuesGrid::SetEditedText(int row, int col, const QString &typed)
{
    if (m_readOnly || !CanSelect(row, col))
        return false;
    // Typed text is stored only after CleanText.
    m_rows[row].c[size_t(col)] = CleanText(typed);
    emit CellChanged(row, col);
    return true;
}

void TQuesGrid::copyCells(const TQuesGrid &from, int fromRow, int toRow)
{
    for (int c = ColText; c < ColumnCount; ++c)
        m_rows[toRow].c[size_t(c)] = from.Cell(c, fromRow);
    // The read line is copied too, so an unchanged row keeps its stored text.
    m_rows[toRow].line = from.m_rows[fromRow].line;
}

bool TQuesGrid::MoveRowUp()
{
    const int r = m_row;
    // Row 1 is the grid's first symptom row and cannot move up; a row without text is not moved.
    if (m_readOnly || !CanSelect(r, ColText) || r <= 1 || Cell(ColText, r).isEmpty())
        return false;
    int target = r - 2;
    int moved = r;
    // If the row above is a head and the previous section's last row is empty, the text fills that
    // row. Otherwise a blank row is inserted after r - 2, which shifts this row to r + 1. With
    // head, a, b and b current, the result is head, b, a.
    if (!(IsHead(r - 1) && RowEmpty(r - 2))) {
        insertAfter(r - 2);
        target = r - 1;
        moved = r + 1;
    }
    copyCells(*this, moved, target);
    m_rows[moved].c[ColText].clear();
    removeRow(moved);
    emit Changed();
    Select(target);
    return true;
}

bool TQuesGrid::MoveRowDown()
{
    const int r = m_row;
    if (m_readOnly || !CanSelect(r, ColText) || r >= m_rows.size() - 1 || Cell(ColText, r).isEmpty())
        return false;
    int target = r + 2;
    // This mirrors MoveRowUp. If the next section's first row is empty, the text fills it.
    // Otherwise a blank row is inserted after r + 1, which is the start of the next section when r
    // + 1 is a head. With head, a, b and a current, the result is head, b, a.
    if (!(IsHead(r + 1) && RowEmpty(r + 2)))
        insertAfter(r + 1);
    copyCells(*this, r, target);
    m_rows[r].c[ColText].clear();
    // When the old row was removed, the rows below it move up by one. When it was only emptied,
    // the target stays where it was.
    if (removeRow(r))
        --target;
    emit Changed();
    Select(target);
    return true;
}

QString TQuesGrid::CopyCell() const
{
    return Cell(m_col, m_row);
}

bool TQuesGrid::PasteCell(const QString &clipboardText)
{
    return SetEditedText(m_row, m_col, clipboardText);
}

int TQuesGrid::FindRow(const QString &what, bool inHeads, int start) const
{
    // The match is case-insensitive and by substring. An empty search finds nothing.
    const QString needle = what.toLower();
    if (needle.isEmpty())
        return -1;
    for (int r = std::max(start, 0); r < m_rows.size(); ++r) {
        if (IsHead(r) != inHeads)
            continue;
        QString text = Cell(ColText, r).toLower();
        // Numbered and dashed lines ("1. ...", "12. ...", "- ...") are matched after their mark.
        if ((text.size() > 1 && text[1] == u'.') || (text.size() > 2 && text[2] == u'.') || text.startsWith(u'-')) {
            const qsizetype blank = text.indexOf(u' ');
            if (blank >= 0)
                text.remove(0, blank + 1);
        }
        if (text.contains(needle))
            return inHeads ? (r + 1 < m_rows.size() ? r + 1 : -1) : r;
    }
    return -1;
}

bool TQuesGrid::SearchGrid(const QString &what, bool inHeads)
{
    // The search starts after the current row. At the end, Yes restarts it from row 0, while No or
    // Cancel stops it.
    int start = m_row < 0 ? 0 : m_row + 1;
    for (;;) {
        const int r = FindRow(what, inHeads, start);
        if (r >= 0)
            return Select(r, ColText);
        const MsgButton answer =
            AskConfirm(QStringLiteral("Поиск завершен. Начать сначала?"), MB_Yes | MB_No | MB_Cancel);
        // A pass from the top that found nothing would find nothing again.
        if (answer != MB_Yes || start == 0)
            return false;
        start = 0;
    }
}

int TQuesGrid::CopyRowBetweenGrids(const TQuesGrid &source, int sourceRow, int targetRow)
{
    if (m_readOnly || sourceRow < 0 || sourceRow >= source.RowCount() || targetRow < 0 || targetRow >= m_rows.size())
        return -1;
    if (source.IsHead(sourceRow)) {
        ShowWarning(QStringLiteral("Перемещение раздела целиком в этой версии программы недоступно."));
        return -1;
    }
    // A source row without text is skipped silently, so automatic transfers copy only rows with
    // text.
    if (source.Cell(ColText, sourceRow).isEmpty())
        return -1;
    RowCells cells;
    for (int c = ColText; c < ColumnCount; ++c)
        cells.c[size_t(c)] = source.Cell(c, sourceRow);
    cells.line = source.m_rows[sourceRow].line;
    const int end = SectionEnd(targetRow);
    // Dropping on a head targets the section's last row. That row is filled when empty; otherwise
    // a new row is appended at the section's end, even when the drop was on an earlier row.
    int target = IsHead(targetRow) ? end : targetRow;
    if (!RowEmpty(target)) {
        insertAfter(end);
        target = end + 1;
    }
    for (int c = ColText; c < ColumnCount; ++c)
        m_rows[target].c[size_t(c)] = cells.c[size_t(c)];
    m_rows[target].line = cells.line;
    emit Changed();
    Select(target);
    return target;
}

bool TQuesGrid::DropListItem(const QString &itemText, int row, int col)
{
    if (m_readOnly || !CanSelect(row, col))
        return false;
    m_rows[row].c[size_t(col)] = CleanText(StripMarkup(itemText));
    emit Changed();
    Select(row, col);
    return true;
}

// ---- automatic transfer ----

void AutoFromMain(const TQuesGrid &main, TQuesGrid &target, const QList<TQuesLink> &table)
{
    // For each target section k, every fixed section named in link k's FromList is copied row by
    // row to section k's end. A missing link gives an empty list, and a read-only target takes
    // nothing.
    const int sections = target.SectionCount();
    for (int k = 0; k < sections; ++k) {
        const QStringList from = table.value(k).FromList();
        for (int f = 0; f < FixedSections::Count; ++f) {
            if (!from.contains(FixedSections::Name(f)))
                continue;
            const int head = main.HeadRow(f);
            if (head < 0)
                continue;
            const int end = main.SectionEnd(head);
            // Each row lands in an empty row or at the section's end, so the copied rows keep
            // their order.
            for (int r = head + 1; r <= end; ++r)
                target.CopyRowBetweenGrids(main, r, target.HeadRow(k));
        }
    }
}

// This is the reverse of AutoFromMain. The rows of each source section k go to every fixed section
// of main named in link k's ToList.
void AutoToMain(const TQuesGrid &source, TQuesGrid &main, const QList<TQuesLink> &table)
{
    const int sections = source.SectionCount();
    for (int k = 0; k < sections; ++k) {
        const QStringList to = table.value(k).ToList();
        const int head = source.HeadRow(k);
        const int end = source.SectionEnd(head);
        for (int f = 0; f < FixedSections::Count; ++f) {
            if (!to.contains(FixedSections::Name(f)) || main.HeadRow(f) < 0)
                continue;
            for (int r = head + 1; r <= end; ++r)
                main.CopyRowBetweenGrids(source, r, main.HeadRow(f));
        }
    }
}
