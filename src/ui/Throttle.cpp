/*
 * Request runs the action at once when the interval since its last run has passed; otherwise it
 * arms a single-shot timer for the remainder. Every run restarts the elapsed clock.
 */
#include "ui/Throttle.h"

namespace orvane {

Throttle::Throttle(int intervalMs, std::function<void()> action) : m_interval(intervalMs), m_action(std::move(action)) {
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { run(); });
}

void Throttle::request() {
    const qint64 since = m_since.isValid() ? m_since.elapsed() : m_interval;
    if (since >= m_interval)
        run();
    else if (!m_timer.isActive())
        m_timer.start(static_cast<int>(m_interval - since));
}

void Throttle::run() {
    m_since.start();
    m_action();
}

} // namespace orvane
