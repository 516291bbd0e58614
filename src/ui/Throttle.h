#pragma once
// An action run at most once per interval on the UI thread: asked again within the interval, it runs
// once at the interval's end, with whatever state is newest then.

#include <QElapsedTimer>
#include <QTimer>

#include <functional>

namespace orvane {

class Throttle {
public:
    Throttle(int intervalMs, std::function<void()> action);

    // Runs the action now when the interval since it last ran is over, else once at its end.
    void request();
    // The action's effect came about another way just now: the interval starts again.
    void restart() { m_since.start(); }

private:
    void run();

    int m_interval;
    std::function<void()> m_action;
    QElapsedTimer m_since; // since the action last ran
    QTimer m_timer;
};

} // namespace orvane
