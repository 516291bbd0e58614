#pragma once
// How long the UI thread went without processing an event while an action ran on it.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace orvane::bench {

// Ticks on the UI thread while `action` runs and answers the longest gap in milliseconds, counting
// from the start of the action to the first tick and from the last tick to its end.
template <class Action> double longestStall(Action&& action) {
    std::vector<qint64> ticks;
    QElapsedTimer clock;
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&] { ticks.push_back(clock.nsecsElapsed()); });
    clock.start();
    timer.start();
    action();
    timer.stop();
    ticks.push_back(clock.nsecsElapsed());
    qint64 longest = ticks.front(), previous = ticks.front();
    for (qint64 t : ticks) {
        longest = std::max(longest, t - previous);
        previous = t;
    }
    return static_cast<double>(longest) / 1e6;
}

} // namespace orvane::bench
