#pragma once

#include "common/model/jobresult.h"

#include <QDialog>
#include <QTimer>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

// The progress window: runs one long job on the main thread shortly after it
// is shown, offers "Стоп", and reports the outcome once it has closed. One
// instance is reused: PrepareJob before each run.
class TFormWait : public QDialog
{
    Q_OBJECT
public:
    using Job = std::function<void(TFormWait &)>;

    explicit TFormWait(QWidget *parent = nullptr);

    // Empties the texts and the result, puts the bar at 0 of 100, stops the
    // timers, clears the parameter, the job and the stop flag, disables "Стоп".
    void PrepareJob(TJobKind kind, bool showResult, const QString &successText);
    // The routine the run calls (the Word or Excel routine for those kinds).
    void SetJob(Job job) { m_job = std::move(job); }
    // Shows the window modally and runs the job; returns when it has closed
    // and the outcome has been reported.
    void RunJob();

    void SetProgress(int maximum, int position);
    // One step further; back to 0 after the maximum.
    void StepProgress();
    void ShowProgress(bool visible);
    void SetOperation(const QString &text);
    void SetStopEnabled(bool enabled);
    // Lets pending events (the "Стоп" button) run, then tells whether to stop.
    bool Stopped();
    bool StopRequested() const { return m_stop; }

    QString Param;     // the job's parameter text
    TMessages Result;  // filled by the job

    // The steps of a run, callable without exec(): the 10 ms timer runs the
    // job, then the 1 ms timer closes the window and reports.
    void JobTimerFired();
    void CloseTimerFired();
    void BStopClick();

    QLabel *LabelHeading = nullptr;
    QLabel *LabelOperation = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QLabel *LabelCounter = nullptr;
    QPushButton *BStop = nullptr;

public:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showCounter();

    TJobKind m_kind = TJobKind::Routine;
    bool m_showResult = false;
    QString m_successText;
    Job m_job;
    bool m_stop = false;
    QTimer m_jobTimer;
    QTimer m_closeTimer;
};

// The progress window created at start-up (made on first use when a program has none yet).
TFormWait *FormWait();
void CreateFormWait(QWidget *parent = nullptr);
