/*
 * Runs one synchronous job inside a modal progress window. RunJob enters exec(), and showEvent
 * starts the 10 ms single-shot job timer. The timer's handler sets the start text, calls the job
 * with this dialog and starts the 1 ms close timer. That second handler closes the dialog and
 * reports Result before exec() returns. While running, the job drives the bar and texts, may
 * enable "Стоп", and polls Stopped(), which processes events so the button or Escape can set the
 * stop flag.
 */
#include "formwait.h"

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPointer<TFormWait> &instance()
{
    // The QPointer becomes null when the dialog is destroyed, so FormWait then makes a new one.
    static QPointer<TFormWait> form;
    return form;
}

} // namespace

TFormWait::TFormWait(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormWait"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowModality(Qt::ApplicationModal);

    // Borderless: a plain frame keeps the window's edge visible.
    auto *frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    LabelHeading = new QLabel(QStringLiteral("Подождите, пожалуйста:"), frame);
    QFont heading = LabelHeading->font();
    heading.setBold(true);
    LabelHeading->setFont(heading);

    auto *panel = new QGroupBox(QStringLiteral("Текущая операция"), frame);
    LabelOperation = new QLabel(panel);
    LabelOperation->setObjectName(QStringLiteral("LabelOperation"));
    LabelOperation->setMinimumWidth(320);
    LabelOperation->setWordWrap(true);
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->addWidget(LabelOperation);

    ProgressBar = new QProgressBar(frame);
    ProgressBar->setToolTip(QStringLiteral("Индикатор прогресса операции"));
    ProgressBar->setTextVisible(false);
    LabelCounter = new QLabel(frame);
    LabelCounter->setObjectName(QStringLiteral("LabelCounter"));
    LabelCounter->setMinimumWidth(LabelCounter->fontMetrics().horizontalAdvance(QStringLiteral("00000 из 00000")));
    LabelCounter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    BStop = new QPushButton(QStringLiteral("Стоп"), frame);
    BStop->setObjectName(QStringLiteral("BStop"));
    BStop->setToolTip(QStringLiteral("Остановить выполнение"));
    BStop->setAutoDefault(false);
    connect(BStop, &QPushButton::clicked, this, &TFormWait::BStopClick);

    auto *bar = new QHBoxLayout;
    bar->addWidget(ProgressBar, 1);
    bar->addWidget(LabelCounter);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BStop);
    auto *inner = new QVBoxLayout(frame);
    inner->addWidget(LabelHeading);
    inner->addWidget(panel);
    inner->addLayout(bar);
    inner->addLayout(buttons);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    outer->setSizeConstraint(QLayout::SetFixedSize);

    m_jobTimer.setInterval(10);
    m_jobTimer.setSingleShot(true);
    m_closeTimer.setInterval(1);
    m_closeTimer.setSingleShot(true);
    connect(&m_jobTimer, &QTimer::timeout, this, &TFormWait::JobTimerFired);
    connect(&m_closeTimer, &QTimer::timeout, this, &TFormWait::CloseTimerFired);

    // Puts a new dialog in the same state that every run starts from.
    PrepareJob(TJobKind::Routine, false, QString());
}

void TFormWait::PrepareJob(TJobKind kind, bool showResult, const QString &successText)
{
    // Stopping both timers first keeps a pending tick from an earlier run from firing into this
    // one.
    m_jobTimer.stop();
    m_closeTimer.stop();
    m_kind = kind;
    m_showResult = showResult;
    m_successText = successText;
    m_job = nullptr;
    m_stop = false;
    Param.clear();
    Result.clear();
    LabelOperation->clear();
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ShowProgress(true);
    showCounter();
    BStop->setEnabled(false);
}

void TFormWait::RunJob()
{
    exec();
}

void TFormWait::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Deferring the job by a timer lets exec() start and the window paint before the job blocks
    // the main thread.
    m_jobTimer.start();
}

void TFormWait::JobTimerFired()
{
    m_jobTimer.stop();
    SetOperation(JobStartText(m_kind));
    // Without a job the window still closes and reports an empty Result.
    if (m_job)
        m_job(*this);
    m_closeTimer.start();
}

void TFormWait::CloseTimerFired()
{
    m_closeTimer.stop();
    // done() ends exec()'s loop only after this handler returns, so the report below still runs
    // before RunJob returns.
    done(QDialog::Accepted);
    if (m_showResult)
        ReportJobResult(m_kind, Result, m_successText);
}

void TFormWait::BStopClick()
{
    m_stop = true;
}

// Escape asks the job to stop, as "Стоп" does; the window closes when the job ends.
void TFormWait::reject()
{
    // Escape never closes the window, and it is ignored while "Стоп" is disabled.
    if (BStop->isEnabled())
        m_stop = true;
}

void TFormWait::SetProgress(int maximum, int position)
{
    // A negative maximum becomes 0 and the position is clamped; for example, SetProgress(50, 80)
    // shows 50 of 50.
    ProgressBar->setRange(0, qMax(0, maximum));
    ProgressBar->setValue(qBound(0, position, qMax(0, maximum)));
    showCounter();
}

void TFormWait::StepProgress()
{
    const int next = ProgressBar->value() + 1;
    // At 100 of 100, the next step shows 0 of 100.
    ProgressBar->setValue(next > ProgressBar->maximum() ? 0 : next);
    showCounter();
}

void TFormWait::ShowProgress(bool visible)
{
    ProgressBar->setVisible(visible);
    LabelCounter->setVisible(visible);
}

void TFormWait::SetOperation(const QString &text)
{
    LabelOperation->setText(text);
    if (isVisible())
        LabelOperation->repaint();
}

void TFormWait::SetStopEnabled(bool enabled)
{
    BStop->setEnabled(enabled);
}

bool TFormWait::Stopped()
{
    // The job runs on the main thread, so without this call the "Стоп" click would not be
    // delivered until the job ends.
    QCoreApplication::processEvents();
    return m_stop;
}

void TFormWait::showCounter()
{
    LabelCounter->setText(QString::number(ProgressBar->value()) + QStringLiteral(" из ")
                          + QString::number(ProgressBar->maximum()));
    // The whole window is repainted at once because the running job keeps the event loop from
    // painting.
    if (isVisible())
        repaint();
}

TFormWait *FormWait()
{
    if (!instance())
        instance() = new TFormWait;
    return instance();
}

void CreateFormWait(QWidget *parent)
{
    // Only the first call creates the window; once an instance exists, a later parent is ignored.
    if (!instance())
        instance() = new TFormWait(parent);
}
