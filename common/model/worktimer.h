#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>

// The eight-hour limit of a working session. The clock advances one minute per
// delivered tick, not by wall time, so minutes spent where no tick arrives do
// not count.
class TWorkTimer : public QObject
{
    Q_OBJECT
public:
    static constexpr int IntervalMs = 60000;
    static constexpr int LimitHours = 8;

    explicit TWorkTimer(QObject *parent = nullptr);

    // Sets WorkStart and WorkClock to now and enables the timer.
    void start(const QDateTime &now = QDateTime::currentDateTime());
    // One delivered tick; returns true when it ended the session.
    bool tick();

    QDateTime workStart() const { return m_workStart; }
    QDateTime workClock() const { return m_workClock; }
    bool isActive() const { return m_timer.isActive(); }

signals:
    void expired();

private:
    QTimer m_timer;
    QDateTime m_workStart;
    QDateTime m_workClock;
};
