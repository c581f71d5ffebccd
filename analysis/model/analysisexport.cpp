/*
 * Fills the four tables of the analysis Word template from a TAnalysis1 and its questioning grid.
 * FillAnalysisDocument runs the table writers in template order through one TTableStep. That step
 * sets the progress text and bar for each table, appends rows, writes an error or the stop notice
 * into the shared TMessages, and polls the stop button after each source row. A writer returns
 * false at the first failure or stop, and the chain ends there. Without analysis data only the
 * questioning is written, and the other tables are deleted together with their headings.
 */
#include "analysisexport.h"

#include "analysis1.h"
#include "modalitylists.h"
#include "quesgrid.h"

#include "common/model/cp1251.h"
#include "common/model/markup.h"

#include <QDateTime>

#include <cstring>

namespace {

const QString kNoData = QStringLiteral("Не получено данных.");
const QString kFillError = QStringLiteral("Ошибка заполнения данных.");
const QString kStopped = QStringLiteral("Прервано пользователем.");

// The run colour of kind headers and complex owners.
constexpr int Red = 0xFF0000;
const TRunFormat Regular{};
const TRunFormat Bold{true, -1, 0};
const TRunFormat BoldRed{true, Red, 0};

// The template's tables, counted from 0.
enum Table { TableQues, TableGrouped, TableComplexes, TableRepertory, TableCount };

// One table's step: its progress text and bar, the rows appended to the
// template's table, "Стоп" polled after every row processed.
class TTableStep
{
public:
    TTableStep(TWordDocument &doc, TMessages &result, TJobProgress &progress)
        : m_doc(doc), m_result(result), m_progress(progress)
    {
    }

    // False when the table is not in the template.
    bool Begin(int table, const QString &text, int rows)
    {
        // Kept for the Append calls that follow; each writer calls Begin once before its rows.
        m_table = table;
        m_progress.SetOperation(text);
        m_progress.SetProgress(rows, 0);
        m_progress.ShowProgress(true);
        // The index counts from 0 while the message counts from 1: a template with two tables,
        // asked for TableComplexes (2), reports table 3.
        if (table < m_doc.TemplateTableCount())
            return true;
        fail(QStringLiteral("В шаблоне нет таблицы ") + QString::number(table + 1) + u'.');
        return false;
    }

    bool Append(const QStringList &cells, const QList<TRunFormat> &formats)
    {
        QString error;
        if (m_doc.AppendTableRow(m_table, cells, formats, &error))
            return true;
        fail(error);
        return false;
    }

    // After a row: the bar moves on; false when "Стоп" was pressed.
    bool Next()
    {
        // Stepped for every source row, whether written or skipped, so the bar ends full at the
        // count given to Begin.
        m_progress.StepProgress();
        if (!m_progress.Stopped())
            return true;
        m_result.Notice = kStopped;
        return false;
    }

    // Public because FillAnalysisDocument also reports errors from deleting template tables
    // through it.
    void fail(const QString &details)
    {
        m_result.ErrorTitle = kFillError;
        m_result.ErrorDetails = details;
    }

private:
    TWordDocument &m_doc;
    TMessages &m_result;
    TJobProgress &m_progress;
    int m_table = 0;
};

// The questioning: a section's head only when one of its symptoms has text,
// a symptom only with text.
bool writeQuestioning(TTableStep &step, const TQuesGrid &grid)
{
    const int rows = grid.RowCount();
    // The bar counts every grid row, heads and empty symptoms included.
    if (!step.Begin(TableQues, QStringLiteral("Экспортирование 1 из 4 (ЦО)..."), rows))
        return false;
    const auto hasText = [&](int r) { return !grid.Cell(TQuesGrid::ColText, r).trimmed().isEmpty(); };
    for (int r = 0; r < rows; ++r) {
        bool ok = true;
        if (grid.IsHead(r)) {
            bool any = false;
            // Scans the symptoms up to the next head and stops at the first one with text. A head
            // followed by an empty row and "кашель" is written in bold; a head whose rows are all
            // blank is dropped.
            for (int s = r + 1; s < rows && !grid.IsHead(s) && !any; ++s)
                any = hasText(s);
            if (any)
                ok = step.Append({grid.Cell(TQuesGrid::ColText, r)}, {Bold});
        } else if (hasText(r)) {
            // The modality goes with its symptom, as the card shows it.
            const QString text = grid.Cell(TQuesGrid::ColText, r).trimmed();
            // The head text is written as stored, while the symptom and modality are trimmed:
            // "кашель" with modality "утром" becomes "кашель / утром".
            const QString modality = grid.Cell(TQuesGrid::ColModality, r).trimmed();
            ok = step.Append({modality.isEmpty() ? text : text + QStringLiteral(" / ") + modality}, {Regular});
        }
        if (!ok || !step.Next())
            return false;
    }
    return true;
}

// The grouped list of the active kind, row for row.
bool writeGrouped(TTableStep &step, const TAnalysis1 &analysis)
{
    const QList<TGroupedRow> &rows = analysis.Grouped();
    if (!step.Begin(TableGrouped, QStringLiteral("Экспортирование 2 из 4 (сгруп. по мод.)..."), int(rows.size())))
        return false;
    for (const TGroupedRow &g : rows) {
        bool ok;
        switch (g.RowType) {
        case TGroupedRow::KindHeader:
            // Headers lose their markup; ordinary rows are written as stored.
            ok = step.Append({StripMarkup(g.Text)}, {BoldRed});
            break;
        case TGroupedRow::SectionHeader:
            ok = step.Append({StripMarkup(g.Text)}, {Bold});
            break;
        default:
            ok = step.Append({g.Text}, {Regular});
            break;
        }
        if (!ok || !step.Next())
            return false;
    }
    return true;
}

// The complexes of all three lists, each under its owner in upper case.
bool writeComplexes(TTableStep &step, const TAnalysis1 &analysis)
{
    // Collected first, so the row total is known before Begin sets the bar.
    QList<const TSKSymptomClass *> complexes;
    int rows = 0;
    for (int kind = TModalityLists::KindModality; kind <= TModalityLists::KindLevel; ++kind) {
        const int n = analysis.ItemCount(kind);
        for (int i = 0; i < n; ++i) {
            const TSKSymptomClass *c = analysis.Complex(kind, i);
            if (!c || c->IsEmpty() || c->Rows.isEmpty())
                continue;
            complexes << c;
            // One step for the owner row plus one per complex row, so a complex with three rows
            // adds 4. A group row writes two table rows but takes only one step.
            rows += 1 + int(c->Rows.size());
        }
    }
    if (!step.Begin(TableComplexes, QStringLiteral("Экспортирование 3 из 4 (симптомокомплекса)..."), rows))
        return false;
    for (const TSKSymptomClass *c : std::as_const(complexes)) {
        // The owner row leaves the first column empty and puts the upper-cased owner, bold and
        // red, in the second.
        if (!step.Append({QString(), Cp1251::upper(c->Owner)}, {Regular, BoldRed}) || !step.Next())
            return false;
        for (const TSKSymptom &r : c->Rows) {
            bool ok;
            if (r.IsGroup()) {
                const QString title = r.Used ? r.Text + QStringLiteral(" (используемый)") : r.Text;
                ok = step.Append({QString(), title}, {Regular, Bold})
                    && step.Append({QStringLiteral("КРЕСТ"), TSKCross::Decode(r.Cross).DisplayText()},
                                   {Regular, Regular});
            } else {
                ok = step.Append({ComplexGradeText(r.Grade), r.Text}, {Regular, Regular});
            }
            if (!ok || !step.Next())
                return false;
        }
    }
    return true;
}

// The ticked symptoms of the grouped list with their class, under the
// headers they follow: the rows "В реперториум" would send.
bool writeRepertory(TTableStep &step, const TAnalysis1 &analysis)
{
    const QList<TGroupedRow> &rows = analysis.Grouped();
    // keep.value(i) gives false past the end of the list, so rows without a flag are skipped.
    const QList<bool> keep = RowsForRepertory(analysis.GroupedItems());
    if (!step.Begin(TableRepertory, QStringLiteral("Экспортирование 4 из 4 (симптомов для репер-ции)..."),
                    int(rows.size())))
        return false;
    for (int i = 0; i < rows.size(); ++i) {
        const TGroupedRow &g = rows[i];
        bool ok = true;
        if (keep.value(i)) {
            if (g.RowType == TGroupedRow::KindHeader)
                ok = step.Append({QString(), StripMarkup(g.Text)}, {Regular, BoldRed});
            else if (g.RowType == TGroupedRow::SectionHeader)
                ok = step.Append({QString(), StripMarkup(g.Text)}, {Regular, Bold});
            else
                ok = step.Append({SymptomClassText(analysis.GroupedValue(i, TMSymptom::FieldClass)), g.Text},
                                 {Regular, Regular});
        }
        if (!ok || !step.Next())
            return false;
    }
    return true;
}

// Removes the heading right before template table `index` (its caption in
// our template): a document without the table should not keep its title.
void removeCaption(TWordDocument &doc, int index)
{
    int i = 0;
    // Walks the body's direct children and counts only w:tbl elements, so the index follows the
    // template's table order.
    for (pugi::xml_node n = doc.Body().first_child(); n; n = n.next_sibling()) {
        if (std::strcmp(n.name(), "w:tbl") != 0 || i++ != index)
            continue;
        // For the first body element a missing previous sibling is a null node whose name is
        // empty, so nothing is removed.
        const pugi::xml_node p = n.previous_sibling();
        const char *style = p.child("w:pPr").child("w:pStyle").attribute("w:val").value();
        // Only a paragraph whose style name starts with "Heading" (Heading1, Heading2 and so on)
        // counts as the caption; any other neighbour is kept.
        if (std::strcmp(p.name(), "w:p") == 0 && std::strncmp(style, "Heading", 7) == 0)
            doc.Body().remove_child(p);
        // Returns at the matching table whether or not a heading was removed.
        return;
    }
}

} // namespace

QString ComplexGradeText(int grade)
{
    switch (grade) {
    case 2:
        return QStringLiteral("ФИЗ");
    case 1:
        return QStringLiteral("ПАТ");
    default:
        return {};
    }
}

QString SymptomClassText(const QString &value)
{
    // Exact comparison: " 3" or an empty value gives an empty cell.
    if (value == QStringLiteral("3"))
        return QStringLiteral("ПСИХ");
    if (value == QStringLiteral("2"))
        return QStringLiteral("ОБЩ");
    if (value == QStringLiteral("1"))
        return QStringLiteral("ЧАСТ");
    return {};
}

void FillAnalysisDocument(TWordDocument &doc, TMessages &result, TJobProgress &progress, const TAnalysis1 *analysis,
                          bool notInstalled)
{
    // Without a grid there is no questioning to write, so nothing is filled and the bar is never
    // shown.
    if (!analysis || !analysis->Grid()) {
        result.ErrorTitle = kNoData;
        return;
    }
    progress.SetStopEnabled(true);
    TTableStep step(doc, result, progress);
    // The later tables are touched only when the questioning was written in full.
    if (writeQuestioning(step, *analysis->Grid())) {
        if (notInstalled) {
            // Without the analysis data only the questioning means anything.
            QString error;
            // Table 1 is deleted three times because each deletion moves the later tables down to
            // index 1. The caption goes first, since removeCaption finds it through its table.
            for (int t = TableGrouped; t < TableCount; ++t) {
                removeCaption(doc, TableGrouped);
                if (!doc.DeleteTemplateTable(TableGrouped, &error)) {
                    step.fail(error);
                    break;
                }
            }
        } else {
            // Each writer runs only when the one before it finished without an error or a stop.
            if (writeGrouped(step, *analysis) && writeComplexes(step, *analysis))
                writeRepertory(step, *analysis);
        }
    }
    // Hides the bar on every path past the no-data check, errors and stops included.
    progress.ShowProgress(false);
}

void LoadAnalysis1(TAnalysis1 &analysis, const TAnalysisFields &fields, bool notInstalled)
{
    // Complexes are cleared first so none from a previous reception survive. With notInstalled the
    // complex field is not loaded and the modality records are emptied.
    analysis.ClearComplexes();
    if (notInstalled) {
        analysis.SetAnalyse2({});
    } else {
        analysis.SetAnalyse2(fields.Analyse2);
        analysis.SetAnalyse2Sk(fields.Analyse2Sk);
    }
    // Rebuilt last, after both fields are set, so the list reflects the records just loaded.
    analysis.RebuildGroupedList();
}

QString AnalysisDocumentName()
{
    // The time has minute resolution with hyphens, so two documents made in the same minute get
    // the same name.
    return QStringLiteral("Анализ ") + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm"));
}
