/*
 * Runs an Office export inside the wait form. RunWordJob and RunExcelJob fill a TOfficeJob and
 * pass it to RunOfficeJobWindow, which prepares the form, clears the last-exported path and gives
 * the form a job lambda. That lambda drives RunOfficeJob through a TWaitProgress that throttles
 * updates, records the saved path, then hides the progress and stop controls. The path lives in
 * one function-local static shared by all jobs and read by LastExportedFile.
 */
#include "officejob.h"

#include "formwait.h"

#include "common/model/globalvar.h"

#include <QElapsedTimer>

namespace {

QString &lastExported()
{
    static QString path;
    return path;
}

// The progress window as a job sees it. A card export steps through tens of
// thousands of cells: the bar, the counter and the event loop are brought up
// to date a few dozen times a second, not at every step.
class TWaitProgress : public TJobProgress
{
public:
    explicit TWaitProgress(TFormWait &form) : m_form(form) { m_clock.start(); }

    void SetOperation(const QString &text) override { m_form.SetOperation(text); }
    void SetProgress(int maximum, int position) override
    {
        m_maximum = maximum;
        m_position = position;
        m_form.SetProgress(maximum, position);
    }
    void StepProgress() override
    {
        // Stepping past the maximum wraps to 0, e.g. maximum 100 at position 100 goes to 0, so an
        // open-ended run keeps cycling the bar.
        m_position = m_position + 1 > m_maximum ? 0 : m_position + 1;
        // The form is redrawn at most every 40 ms; positions in between are kept and shown at the
        // next due step or SetProgress.
        if (due())
            m_form.SetProgress(m_maximum, m_position);
    }
    void ShowProgress(bool visible) override { m_form.ShowProgress(visible); }
    void SetStopEnabled(bool enabled) override { m_form.SetStopEnabled(enabled); }
    bool Stopped() override
    {
        // A stop the form already recorded is reported at once. Otherwise the form's Stopped check
        // runs at most every 30 ms; the first call always checks, since the poll clock starts
        // invalid.
        if (m_form.StopRequested())
            return true;
        if (!m_pollClock.isValid() || m_pollClock.elapsed() >= 30) {
            m_pollClock.start();
            return m_form.Stopped();
        }
        return false;
    }

private:
    bool due()
    {
        if (m_clock.elapsed() < 40)
            return false;
        m_clock.restart();
        return true;
    }

    TFormWait &m_form;
    QElapsedTimer m_clock, m_pollClock;
    int m_maximum = 100, m_position = 0;
};

} // namespace

void RunOfficeJobWindow(const TOfficeJob &job)
{
    TFormWait *form = FormWait();
    form->PrepareJob(job.Kind, !job.KeepMinimised, job.SuccessText);
    // Cleared first, so an earlier job's path is not reported while this one runs.
    lastExported().clear();
    // The job is captured by value, so the lambda works on its own copy, whatever happens to the
    // caller's.
    form->SetJob([job](TFormWait &f) {
        TWaitProgress progress(f);
        QString saved;
        RunOfficeJob(job, GlobalVar().dataDir(), progress, f.Result, &saved);
        lastExported() = saved;
        f.ShowProgress(false);
        f.SetStopEnabled(false);
    });
    form->RunJob();
}

void RunWordJob(const QString &templateName, const QString &documentPath, TWordFill fill,
                const QString &successText, bool keepMinimised, const QString &outputName)
{
    TOfficeJob job;
    job.Kind = TJobKind::Word;
    job.Template = templateName;
    job.DocumentPath = documentPath;
    job.WordFill = std::move(fill);
    job.SuccessText = successText;
    job.KeepMinimised = keepMinimised;
    job.OutputName = outputName;
    RunOfficeJobWindow(job);
}

void RunExcelJob(const QString &templateName, const QString &documentPath, TExcelFill fill,
                 const QString &successText, bool keepMinimised, const QString &outputName)
{
    TOfficeJob job;
    job.Kind = TJobKind::Excel;
    job.Template = templateName;
    job.DocumentPath = documentPath;
    job.ExcelFill = std::move(fill);
    job.SuccessText = successText;
    job.KeepMinimised = keepMinimised;
    job.OutputName = outputName;
    RunOfficeJobWindow(job);
}

QString LastExportedFile()
{
    return lastExported();
}
