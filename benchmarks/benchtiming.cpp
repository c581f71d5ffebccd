/*
 * Times runs of a piece of work on the wall clock and returns the median in milliseconds, the
 * upper middle value when the count is even.
 */
#include "benchtiming.h"

#include <QElapsedTimer>
#include <QList>

#include <algorithm>

double MedianMs(int runs, const std::function<void()> &work)
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        times.append(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}
