/*
 * Writes the repertorization results of both pages into a workbook, one sheet per page. Row 1
 * holds the remedy names. With summary, rows 2 and 3 hold the count and score, and the rubrics
 * start at row 4; without it they start at row 2. Column 1 holds rubric names, an optional weight
 * column follows, then one column per remedy. WrappedLineCount estimates the row heights; the
 * grade colour helpers style each grade cell.
 */
#include "repexport.h"

#include "repertoryset.h"

#include "common/model/markup.h"

#include <QDateTime>

#include <algorithm>

unsigned GradeFillColor(int grade)
{
    // Grades outside 2..4, including 1, share the default fill.
    switch (grade) {
    case 4: return 0xFF0000;
    case 3: return 0x0000FF;
    case 2: return 0x00FF00;
    default: return 0xFFFF00;
    }
}

unsigned GradeDigitColor(int grade)
{
    return grade >= 2 && grade <= 4 ? 0xFFFFFF : 0x000000;
}

namespace {

// Points per line of the sheet's 10-point font.
constexpr double LineHeight = 12.75;
// Remedy columns that still print legibly on one landscape page.
constexpr int RemediesPerPage = 40;

} // namespace

int WrappedLineCount(const QString &text, double width)
{
    // Characters of a line: the column width counts digits, and the letters
    // of a name are about as wide on average; a word never splits unless it
    // is longer than a line.
    const int room = std::max(1, int(width));
    int lines = 0;
    // Each paragraph starts a new line. Words are packed with one blank between them, and a word
    // too long for a line takes extra lines. For example, width 10 and "abc defgh ijklmnopqrstuvw"
    // give 3 lines: "abc defgh" fills 9, then the 15-letter word wraps once more.
    for (const QString &paragraph : text.split(u'\n')) {
        int used = 0;
        ++lines;
        for (const QString &word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
            const int need = int(word.size());
            if (used > 0 && used + 1 + need <= room) {
                used += 1 + need;
                continue;
            }
            if (used > 0)
                ++lines;
            lines += (need - 1) / room;
            used = need - (need - 1) / room * room;
        }
    }
    // An empty text still counts as one line.
    return std::max(1, lines);
}

void FillRepertorizationWorkbook(TExcelWorkbook &book, TMessages &result, TJobProgress &progress,
                                 const TRepertorySet &reps, bool summary)
{
    progress.SetOperation(QStringLiteral("Экспортирование данных..."));
    progress.ShowProgress(false);
    progress.SetStopEnabled(true);
    bool stopped = false;
    for (int p = 0; p < TRepertorySet::PageCount && !stopped; ++p) {
        const TRepertoryPage &page = reps.Page(p);
        const TResultTable &t = page.Results();
        const int rubrics = page.ChosenCount();
        // With no rubrics the remedy columns are skipped entirely.
        const int remedies = rubrics > 0 ? t.RowCount() : 0;
        progress.SetOperation(QStringLiteral("Экспортирование данных ") + StripMarkup(page.SourceMarker)
                              + QStringLiteral("..."));
        // One progress step per rubric-by-remedy cell, so the stop check below runs cell by cell.
        progress.SetProgress(remedies * rubrics, 0);
        progress.ShowProgress(true);
        QString why;
        TExcelSheet *sheet = book.Sheet(p, &why);
        if (!sheet) {
            result.ErrorTitle = QStringLiteral("Ошибка получения листа.");
            result.ErrorDetails = why;
            // A failed sheet ends the export; later pages are not written.
            break;
        }
        const int r0 = summary ? 4 : 2;
        const auto &chosen = page.ChosenSymptoms();
        const double nameWidth = sheet->ColumnWidth(1);
        // Weights, marks or another method get the "Вес"/"Э" column and the
        // method above the names; a plain case keeps the sheet as it always was.
        const bool scored = rubrics > 0 && !page.ScoringIsDefault();
        const int c0 = scored ? 3 : 2;
        if (scored) {
            sheet->SetText(1, 1, QStringLiteral("Метод: ") + TRepertoryPage::MethodNames()[int(page.Method)]);
            sheet->SetText(1, 2, QStringLiteral("Вес/Э"));
            sheet->SetAlignment(1, 2, "center");
        }
        for (int i = 0; i < rubrics && !stopped; ++i) {
            const QString name = StripMarkup(chosen[size_t(i)].FullName);
            sheet->SetText(r0 + i, 1, name);
            if (const int lines = WrappedLineCount(name, nameWidth); lines > 1)
                sheet->SetRowHeight(r0 + i, lines * LineHeight);
            if (scored) {
                const auto &c = chosen[size_t(i)];
                sheet->SetText(r0 + i, 2, QString::number(c.Weight) + (c.Eliminate ? QStringLiteral(" Э") : QString()));
                sheet->SetAlignment(r0 + i, 2, "center");
            }
            for (int x = 0; x < remedies; ++x) {
                const int c = c0 + x;
                // Remedy headers and summary rows are written only while filling the first rubric.
                if (i == 0) {
                    sheet->SetText(1, c, t.RowAt(x).Name);
                    if (summary) {
                        sheet->SetText(2, 1, QStringLiteral("Количество совпадений"));
                        sheet->SetText(3, 1, QStringLiteral("Сумма"));
                        sheet->SetAlignment(2, 1, "right");
                        sheet->SetAlignment(3, 1, "right");
                        sheet->SetNumber(2, c, t.RowAt(x).Cnt);
                        // Under "Малые рубрики" the score is fractional and is written with one
                        // decimal; otherwise the integer sum is used.
                        if (t.SmallRubrics())
                            sheet->SetDecimal(3, c, t.RowAt(x).Score, 1);
                        else
                            sheet->SetNumber(3, c, t.RowAt(x).Summ);
                        sheet->SetFontColor(2, c, 0xFF0000);
                        sheet->SetFontColor(3, c, 0xFF0000);
                    }
                }
                const int g = t.Grade(x, i);
                // Cells without a grade from 1 to 4 stay empty and unstyled.
                if (g >= 1 && g <= 4) {
                    sheet->SetNumber(r0 + i, c, g);
                    sheet->SetFill(r0 + i, c, GradeFillColor(g));
                    sheet->SetFontColor(r0 + i, c, GradeDigitColor(g));
                    sheet->SetAlignment(r0 + i, c, "center");
                }
                progress.StepProgress();
                if (progress.Stopped()) {
                    stopped = true;
                    break;
                }
            }
        }
        // This also runs for a page whose fill was stopped, so the part written is still bordered
        // and set up for print.
        sheet->BorderUsedRange();
        // Pages across: 85 remedies give (85+39)/40 = 3, and no remedies give 0.
        sheet->SetLandscapeFitToWidth((remedies + RemediesPerPage - 1) / RemediesPerPage);
        // The last header row is passed: 3 with summary, 1 without, or 0 when there are no
        // rubrics.
        book.SetPrintTitles(p, rubrics > 0 ? r0 - 1 : 0, 1);
    }
    progress.ShowProgress(false);
    if (stopped)
        result.Notice = QStringLiteral("Прервано пользователем.");
}

QString RepertorizationDocumentName()
{
    // Resolution is one minute, so two exports in the same minute get the same name.
    return QStringLiteral("Реперторизация ")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm"));
}
