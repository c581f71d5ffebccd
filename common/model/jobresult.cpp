/*
 * Names the application a job drives, gives its start-up panel text and reports the job's outcome
 * through the message functions. ReportJobResult shows at most one box, checking the error first,
 * then the notice, then the success text.
 */
#include "jobresult.h"

#include "messages.h"

QString JobApplicationName(TJobKind kind)
{
    switch (kind) {
    case TJobKind::Word: return QStringLiteral("Microsoft Word");
    case TJobKind::Excel: return QStringLiteral("Microsoft Excel");
    default: return QString();
    }
}

QString JobStartText(TJobKind kind)
{
    switch (kind) {
    case TJobKind::Word: return QStringLiteral("Запускается Microsoft Word...");
    case TJobKind::Excel: return QStringLiteral("Запускается Microsoft Excel...");
    default: return QStringLiteral("...");
    }
}

void ReportJobResult(TJobKind kind, const TMessages &result, const QString &successText)
{
    if (!result.ErrorTitle.isEmpty())
        ShowError(JobApplicationName(kind), result.ErrorTitle + u'\r' + result.ErrorDetails);
    else if (!result.Notice.isEmpty())
        ShowWarning(result.Notice);
    else if (!successText.isEmpty())
        ShowInfo(successText);
}
