/*
 * Runs analysis 3 on grid 201. The chosen function picks the grid's section template, and each
 * symptom row stores its marks as a "|"-separated record in its ColExtra cell. PimValue reads and
 * writes those records, and RebuildPimLists turns them into the all-rows and marked lists, whose
 * rows point back to grid rows. Methods that change a mark either rebuild the lists or patch the
 * affected row, and LoadAnalyse3 and Analyse3 move the function and records in and out of the
 * stored fields.
 */
#include "analysis3.h"

#include <algorithm>

#include "functionlist.h"
#include "quesgrid.h"
#include "queslinks.h"

#include "common/model/messages.h"

TAnalysis3::TAnalysis3(TQuesGrid *grid, const TQuesLinks *links) : m_grid(grid), m_links(links) {}

void TAnalysis3::ResetToFunction(int function)
{
    m_function = function >= 0 && function < TFunctionList::FunctionCount ? function : -1;
    // Without links, an empty TQuesLinks is used.
    QList<TQuesGrid::THead> heads = TQuesGrid::PimTemplate(m_links ? *m_links : TQuesLinks(), m_function);
    // A function whose table the links file lacks still gets a section to write in.
    if (heads.isEmpty())
        heads = TQuesGrid::PimTemplate(TQuesLinks(), -1);
    m_grid->SetTemplate(heads);
    m_grid->ResetQuesGrid();
}

bool TAnalysis3::ChooseFunction(int function)
{
    if (m_readOnly || function < 0 || function >= TFunctionList::FunctionCount)
        return false;
    // Only Yes changes anything; No and Cancel both keep the function and the grid.
    if (AskConfirm(QStringLiteral("Изменить функцию?\r(Все предыдущие данные будут утеряны)"),
                   MB_Yes | MB_No | MB_Cancel, MB_No)
        != MB_Yes)
        return false;
    ResetToFunction(function);
    // The grid was just emptied, so both lists are rebuilt from it.
    RebuildPimLists();
    return true;
}

bool TAnalysis3::symptom(int row) const
{
    return row >= 0 && row < m_grid->RowCount() && !m_grid->IsHead(row);
}

QString TAnalysis3::PimValue(int row, int field, int change)
{
    // An invalid row or field reads "0" and writes nothing, whatever change asks.
    if (!symptom(row) || field < FieldMarked || field > FieldRepertory)
        return QStringLiteral("0");
    QStringList fields = m_grid->Cell(TQuesGrid::ColExtra, row).split(u'|');
    // Fields are numbered from 1. For example, in "1||0" the marked field is "1", and the empty
    // grade reads "0".
    const QString value = fields.value(field - 1).isEmpty() ? QStringLiteral("0") : fields.value(field - 1);
    if (change < 0 || m_readOnly)
        return value;
    QString next;
    if (change == 0 || change == 1)
        next = QString::number(change);
    else if (change == 2 && field == FieldGrade)
        next = QString::number((qBound(0, value.toInt(), 3) + 1) % 4);
    else
        next = QStringLiteral("0");
    // Padding to three fields makes the index valid. For example, setting the grade to 2 on "1"
    // stores "1|2|".
    while (fields.size() < FieldRepertory)
        fields << QString();
    fields[field - 1] = next;
    m_grid->SetCell(TQuesGrid::ColExtra, row, fields.join(u'|'));
    return next;
}

void TAnalysis3::RebuildPimLists()
{
    m_all.clear();
    m_marked.clear();
    // With no function chosen, both lists stay empty.
    if (m_function < 0)
        return;
    QString header;
    bool headerAll = false, headerMarked = false;
    for (int r = 0; r < m_grid->RowCount(); ++r) {
        if (m_grid->IsHead(r)) {
            header = QStringLiteral("<B>") + m_grid->Cell(TQuesGrid::ColText, r);
            // Each section's header enters each list only before that list's first row from the
            // section. Rows above any grid header get a header with empty text.
            headerAll = headerMarked = false;
            continue;
        }
        // Rows without text appear in neither list.
        if (m_grid->Cell(TQuesGrid::ColText, r).isEmpty())
            continue;
        const QString text = m_grid->Cell(TQuesGrid::ColText, r);
        const bool marked = PimValue(r, FieldMarked, -1) != u"0";
        if (!headerAll) {
            m_all << TPimRow{header, true, false, -2};
            headerAll = true;
        }
        m_all << TPimRow{text, false, marked, r};
        if (!marked)
            continue;
        if (!headerMarked) {
            m_marked << TPimRow{header, true, false, -2};
            headerMarked = true;
        }
        // In the all-rows list the tick is the marked field; in the marked list it is the
        // repertory field.
        m_marked << TPimRow{text, false, PimValue(r, FieldRepertory, -1) != u"0", r};
    }
}

bool TAnalysis3::SetMarked(int index, bool on)
{
    if (m_readOnly || index < 0 || index >= m_all.size() || m_all[index].Header)
        return false;
    PimValue(m_all[index].GridRow, FieldMarked, on ? 1 : 0);
    // Marking adds a row to the marked list or removes one, so both lists are rebuilt.
    RebuildPimLists();
    return true;
}

bool TAnalysis3::SetToRepertory(int index, bool on)
{
    if (m_readOnly || index < 0 || index >= m_marked.size() || m_marked[index].Header)
        return false;
    PimValue(m_marked[index].GridRow, FieldRepertory, on ? 1 : 0);
    // The marked list stays the same, so only the cached tick is patched.
    m_marked[index].Checked = on;
    return true;
}

bool TAnalysis3::AdvanceGrade(int index)
{
    if (m_readOnly || index < 0 || index >= m_marked.size() || m_marked[index].Header)
        return false;
    // Grades are not cached in the rows, so nothing in the lists needs patching.
    PimValue(m_marked[index].GridRow, FieldGrade, 2);
    return true;
}

QList<TCheckedItem> TAnalysis3::MarkedItems() const
{
    QList<TCheckedItem> rows;
    for (const TPimRow &r : m_marked)
        rows << TCheckedItem{r.Text, r.Header, r.Checked, 0};
    return rows;
}

void TAnalysis3::LoadAnalyse3(const TDinArray &quesPim, const TDinArray &analyse3)
{
    int function = -1;
    if (!analyse3.isEmpty()) {
        bool ok = false;
        // The function is the text before the first "?" of the first item; a missing or
        // non-numeric value leaves -1.
        const int f = analyse3.first().section(u'?', 0, 0).toInt(&ok);
        if (ok)
            function = f;
    }
    // The reset comes first because it clears the grid; the sections and then the records are laid
    // onto it afterwards.
    ResetToFunction(function);
    m_loaded = analyse3;
    m_grid->SectionsToGrid(quesPim);
    TDinArray records = analyse3;
    if (!records.isEmpty())
        records.first() = records.first().section(u'?', 1);
    m_grid->SetSymptomColumn(TQuesGrid::ColExtra, records);
    RebuildPimLists();
}

TDinArray TAnalysis3::Analyse3() const
{
    TDinArray items = m_grid->SymptomColumn(TQuesGrid::ColExtra);
    // With no function and no mark there is nothing to store: an analysis
    // opened and saved untouched keeps its field as it was read.
    if (m_function < 0 && std::all_of(items.cbegin(), items.cend(), [](const QString &i) { return i.isEmpty(); }))
        return m_loaded;
    if (!items.isEmpty())
        items.first().prepend(QString::number(m_function) + u'?');
    return items;
}
