#pragma once
// Worker threads and the one way their results reach the screen.
//
// A worker never touches a widget: it posts a function to the UI thread through the gate, and the
// function checks (with QPointer) that its widgets still exist. At shutdown the pool asks every worker
// to stop, closes the gate so nothing more is posted, waits a short while, and lets go of any worker
// that is still stuck in a network call; such a worker only holds shared state it owns a share of.

#include <QPointer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace orvane {

class UiGate {
public:
    // Runs fn on the UI thread later, in posting order; false once the gate is closed.
    bool post(std::function<void()> fn);
    void close();
    bool isOpen() const;

private:
    mutable std::mutex m_mutex;
    bool m_open = true;
};

class WorkerPool {
public:
    using Job = std::function<void(const std::atomic<bool>& cancel, UiGate& gate)>;

    WorkerPool();
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Starts the job on a thread of its own; the answer raises the job's cancel flag when set.
    std::shared_ptr<std::atomic<bool>> start(Job job);
    // Asks every worker to stop, closes the gate and waits at most `wait` for them to finish.
    void shutdown(std::chrono::milliseconds wait);
    std::shared_ptr<UiGate> gate() const { return m_gate; }
    int running() const;

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> cancel;
        std::shared_ptr<std::atomic<bool>> done;
    };
    void reapFinished();

    std::shared_ptr<UiGate> m_gate;
    mutable std::mutex m_mutex;
    std::vector<Worker> m_workers;
};

} // namespace orvane
