#pragma once

#include <functional>

// The median wall time of runs of work, in milliseconds: one slow run on a
// busy machine does not move it.
double MedianMs(int runs, const std::function<void()> &work);
