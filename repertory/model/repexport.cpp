#include "repexport.h"

#include "repertoryset.h"

#include "common/model/markup.h"

#include <QDateTime>

unsigned GradeFillColor(int grade)
{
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
        const int remedies = rubrics > 0 ? t.RowCount() : 0;
        progress.SetOperation(QStringLiteral("Экспортирование данных ") + StripMarkup(page.SourceMarker)
                              + QStringLiteral("..."));
        progress.SetProgress(remedies * rubrics, 0);
        progress.ShowProgress(true);
        QString why;
        TExcelSheet *sheet = book.Sheet(p, &why);
        if (!sheet) {
            result.ErrorTitle = QStringLiteral("Ошибка получения листа.");
            result.ErrorDetails = why;
            break;
        }
        const int r0 = summary ? 4 : 2;
        const auto &chosen = page.ChosenSymptoms();
        for (int i = 0; i < rubrics && !stopped; ++i) {
            sheet->SetText(r0 + i, 1, StripMarkup(chosen[size_t(i)].FullName));
            for (int x = 0; x < remedies; ++x) {
                const int c = 2 + x;
                if (i == 0) {
                    sheet->SetText(1, c, t.RowAt(x).Name);
                    if (summary) {
                        sheet->SetText(2, 1, QStringLiteral("Количество совпадений"));
                        sheet->SetText(3, 1, QStringLiteral("Сумма"));
                        sheet->SetAlignment(2, 1, "right");
                        sheet->SetAlignment(3, 1, "right");
                        sheet->SetNumber(2, c, t.RowAt(x).Cnt);
                        sheet->SetNumber(3, c, t.RowAt(x).Summ);
                        sheet->SetFontColor(2, c, 0xFF0000);
                        sheet->SetFontColor(3, c, 0xFF0000);
                    }
                }
                const int g = t.Grade(x, i);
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
        sheet->BorderUsedRange();
    }
    progress.ShowProgress(false);
    if (stopped)
        result.Notice = QStringLiteral("Прервано пользователем.");
}

QString RepertorizationDocumentName()
{
    return QStringLiteral("Реперторизация ")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm"));
}
