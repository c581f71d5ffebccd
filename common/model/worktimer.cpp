/*
 * Counts a working session in one-minute timer ticks and stops the timer, emitting expired, once
 * the counted time passes LimitHours.
 */
#include "worktimer.h"

TWorkTimer::TWorkTimer(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(IntervalMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
}

void TWorkTimer::start(const QDateTime &now)
{
    m_workStart = now;
    m_workClock = now;
    m_timer.start();
}

bool TWorkTimer::tick()
{
    m_workClock = m_workClock.addSecs(60);
    const qint64 minutes = m_workStart.secsTo(m_workClock) / 60;
    // Strictly over the limit: after the 480th tick the session is at 8.0 hours and goes on, and
    // the 481st tick ends it.
    if (minutes / 60.0 > LimitHours) {
        m_timer.stop();
        emit expired();
        return true;
    }
    return false;
}
