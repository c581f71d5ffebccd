// "Печать" of the analysis window: the Word document of the analysis.
#include "formanalyse.h"
#include "quesgridview.h"

#include "analysis/model/analysisexport.h"

#include "common/ui/officejob.h"

void TFormAnalyse::ACT_PRINTExecute()
{
    // The document shows what the window shows, a pending edit included.
    StringGridQues0->CommitEdit();
    commitComplexEditor();
    const TAnalysis1 *analysis = &m_analysis1;
    const bool notInstalled = m_notInstalled;
    RunWordJob(
        QStringLiteral("Анализ.dot"), QString(),
        [analysis, notInstalled](TWordDocument &doc, TMessages &result, TJobProgress &progress) {
            FillAnalysisDocument(doc, result, progress, analysis, notInstalled);
        },
        QStringLiteral("Завершено."), false, AnalysisDocumentName());
}
