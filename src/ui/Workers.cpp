#include "ui/Workers.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace orvane {

bool UiGate::post(std::function<void()> fn) {
    std::lock_guard lock(m_mutex);
    if (!m_open || !QCoreApplication::instance()) return false;
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
    return true;
}

void UiGate::close() {
    std::lock_guard lock(m_mutex);
    m_open = false;
}

bool UiGate::isOpen() const {
    std::lock_guard lock(m_mutex);
    return m_open;
}

WorkerPool::WorkerPool() : m_gate(std::make_shared<UiGate>()) {}

WorkerPool::~WorkerPool() { shutdown(std::chrono::milliseconds(2000)); }

std::shared_ptr<std::atomic<bool>> WorkerPool::start(Job job) {
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    auto done = std::make_shared<std::atomic<bool>>(false);
    auto gate = m_gate;
    std::lock_guard lock(m_mutex);
    reapFinished();
    std::thread thread([job = std::move(job), cancel, done, gate] {
        job(*cancel, *gate);
        done->store(true);
    });
    m_workers.push_back({std::move(thread), cancel, done});
    return cancel;
}

void WorkerPool::reapFinished() {
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        if (it->done->load()) {
            it->thread.join();
            it = m_workers.erase(it);
        } else {
            ++it;
        }
    }
}

int WorkerPool::running() const {
    std::lock_guard lock(m_mutex);
    int n = 0;
    for (const auto& w : m_workers) n += w.done->load() ? 0 : 1;
    return n;
}

void WorkerPool::shutdown(std::chrono::milliseconds wait) {
    m_gate->close();
    std::lock_guard lock(m_mutex);
    for (auto& w : m_workers) w.cancel->store(true);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (auto& w : m_workers) {
        while (!w.done->load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (w.done->load())
            w.thread.join();
        else
            w.thread.detach(); // stuck in a call that cannot be interrupted; it owns what it uses
    }
    m_workers.clear();
}

} // namespace orvane
