#pragma once

#include "excelworkbook.h"
#include "jobresult.h"
#include "worddocument.h"

#include <QByteArray>
#include <QString>

#include <functional>

// What a long job sees of the progress window: the panel text, the bar and
// "Стоп". The window implements it; headless runs use TSilentProgress.
class TJobProgress
{
public:
    virtual ~TJobProgress() = default;
    virtual void SetOperation(const QString &text) = 0;
    virtual void SetProgress(int maximum, int position) = 0;
    virtual void StepProgress() = 0;
    virtual void ShowProgress(bool visible) = 0;
    virtual void SetStopEnabled(bool enabled) = 0;
    // Lets the window breathe and tells whether "Стоп" was pressed.
    virtual bool Stopped() = 0;
};

// Progress nobody watches. Tests make it report "Стоп" after a number of
// polls (StopAfter; -1 never) and read the texts it was given.
class TSilentProgress : public TJobProgress
{
public:
    void SetOperation(const QString &text) override { Operations << text; }
    void SetProgress(int maximum, int position) override
    {
        Maximum = maximum;
        Position = position;
    }
    void StepProgress() override { ++Position; }
    void ShowProgress(bool visible) override { Visible = visible; }
    void SetStopEnabled(bool enabled) override { StopEnabled = enabled; }
    bool Stopped() override { return StopAfter >= 0 && ++Polls > StopAfter; }

    QStringList Operations;
    int Maximum = 0, Position = 0, Polls = 0, StopAfter = -1;
    bool Visible = false, StopEnabled = false;
};

using TWordFill = std::function<void(TWordDocument &, TMessages &, TJobProgress &)>;
using TExcelFill = std::function<void(TExcelWorkbook &, TMessages &, TJobProgress &)>;

// One export through the bridge.
struct TOfficeJob
{
    TJobKind Kind = TJobKind::Word;
    QString Template;      // file name in the data folder ("Медкарта.dotx")
    QString DocumentPath;  // an existing document to fill instead; empty for a new one
    TWordFill WordFill;
    TExcelFill ExcelFill;
    QString SuccessText;
    bool KeepMinimised = false;  // no outcome box, the document is saved but not shown
    QString OutputName;    // readable file name without extension ("Медкарта Иванов И.И.")
};

// The steps of a job without a window: checks the document, opens it or the
// template from dataDir, runs the fill routine and returns the finished
// file's bytes. Empty when nothing was opened (the reason is in result). A
// fill routine that stops or fails still gives the document as far as it
// was written.
QByteArray RunOfficeJobSteps(const TOfficeJob &job, const QString &dataDir, TJobProgress &progress, TMessages &result);

// The template's file name for a name the programs use ("Медкарта.dot" ->
// "Медкарта.dotx"): the same name with the Open XML extension.
QString OpenXmlTemplateName(const QString &name);

// Where exported documents go: the user's documents folder, sub-folder
// "Ruzuzavidev", unless set otherwise (tests, an administrator's choice).
QString ExportFolder();
void SetExportFolder(const QString &folder);

// A file name from readable text: characters no file system takes become
// "_", blanks at the ends and dots at the end go, long names are cut.
QString SafeFileName(const QString &text);

// Writes a new document into folder as baseName + extension, or with
// " (2)", " (3)"... when that exists: an earlier export is never replaced.
// Atomic: a full disk leaves no half file. The folder (created when missing)
// and the document are private to their owner (0700, 0600).
bool SaveNewDocument(const QString &folder, const QString &baseName, const QString &extension,
                     const QByteArray &bytes, QString *savedPath, QString *error);

// The whole job for a window: the steps, then the document saved into the
// export folder and handed to the desktop's application for it. Whatever
// goes wrong ends in result: a document that cannot be saved as an error,
// one that nothing can open as a notice naming the saved file.
void RunOfficeJob(const TOfficeJob &job, const QString &dataDir, TJobProgress &progress, TMessages &result,
                  QString *savedPath = nullptr);

// The headless form: the steps and the document written to outPath
// (replacing a file there, atomically). False with the reason on failure;
// a fill that reports an error writes nothing.
bool RunOfficeJobToFile(const TOfficeJob &job, const QString &dataDir, const QString &outPath, TMessages &result);
