// "Печать" of the repertorization window: the Excel export of both pages.
#include "formrepertorize.h"
#include "framerepertorize.h"

#include "repertory/model/repexport.h"

#include "common/ui/officejob.h"

#include <QAction>

void TFormRepertorize::ACT_PRINTExecute()
{
    // "Рез" is the same on both pages.
    const bool summary = FrameAt(0) && FrameAt(0)->ACT_SYMPTOM_VIEWRES->isChecked();
    const TRepertorySet *reps = &m_set;
    RunExcelJob(
        QStringLiteral("Реперторизация.xlt"), QString(),
        [reps, summary](TExcelWorkbook &book, TMessages &result, TJobProgress &progress) {
            FillRepertorizationWorkbook(book, result, progress, *reps, summary);
        },
        QStringLiteral("Завершено."), false, RepertorizationDocumentName());
}
