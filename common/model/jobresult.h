#pragma once

#include <QString>

// What a long job run behind the progress window hands back.
struct TMessages
{
    QString Notice;        // shown as a warning when there is no error
    QString ErrorTitle;    // an error, with ErrorDetails below it
    QString ErrorDetails;
    // The fill refused before writing: no document is saved at all, since a
    // part of it would pass for the whole.
    bool NoDocument = false;

    void clear() { *this = TMessages(); }
};

// The kinds of job the progress window runs.
enum class TJobKind { Word, Excel, Routine };

// "Microsoft Word", "Microsoft Excel", or empty for a caller's routine.
QString JobApplicationName(TJobKind kind);
// The panel text while the job starts.
QString JobStartText(TJobKind kind);

// Reports a finished job: an error title as an error box captioned with the
// application's name (title, line break, details); otherwise a notice as a
// warning; otherwise the success text, if any, as information.
void ReportJobResult(TJobKind kind, const TMessages &result, const QString &successText);
