#pragma once

// The time a benchmark reports: the median of several runs, so one run slowed by the machine
// does not move it.

#include <QElapsedTimer>
#include <algorithm>
#include <vector>

// The median of `runs` runs of fn, in milliseconds.
template <typename Fn>
double medianMs(int runs, Fn fn)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        fn();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}
