#pragma once
// Worker threads and the one way their results reach the screen.
//
// A worker never touches a widget: it posts a function to the UI thread through the gate, bound to a
// receiver object when it has one, so that what was posted to a window closed in the meantime is
// dropped instead of run. At shutdown the pool asks every worker to stop, closes the gate so nothing
// more is posted and nothing posted before runs any more, waits a short while, and lets go of any
// worker that is still stuck in a network call; such a worker only holds shared state it owns a share
// of. Only the first shutdown waits: the window's close, its destruction and the pool's own end all ask
// for one, and a worker that did not end in time the first time is not waited for again.
//
// The threads stay for as long as the pool does and take one job after another: a thread per load
// would leave its allocator arena behind, full of what the load freed.

#include <QObject>
#include <QPointer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace orvane {

class Prompter;

class UiGate {
public:
    // Runs fn on the UI thread later, in posting order; false once the gate is closed. A function
    // still queued when the gate closes is dropped unrun.
    bool post(std::function<void()> fn);
    // The same, but fn is dropped unless the receiver still exists when its turn comes. The pointer
    // is made on the UI thread (where the receiver lives) and only looked at there.
    bool post(const QPointer<QObject>& receiver, std::function<void()> fn);
    // Asks the operator on the UI thread (through the receiver's prompter) and waits for the answer.
    // No when the question cannot be shown: the gate is closed, the receiver is gone, or the job was
    // cancelled while it waited. The prompter must live as long as the receiver.
    bool askYesNo(const QPointer<QObject>& receiver, Prompter& prompter, const std::string& text,
                  const std::string& caption, const std::atomic<bool>& cancel);
    void close();
    bool isOpen() const;

private:
    mutable std::mutex m_mutex;
    // Shared with what is queued, which looks at it when its turn comes: the gate may be gone by then.
    std::shared_ptr<std::atomic<bool>> m_open = std::make_shared<std::atomic<bool>>(true);
};

class WorkerPool {
public:
    using Job = std::function<void(const std::atomic<bool>& cancel, UiGate& gate)>;

    WorkerPool();
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Runs the job on an idle thread of the pool, or on a new one when all are busy. The answer
    // raises the job's cancel flag when set. After shutdown nothing runs and the flag comes raised.
    std::shared_ptr<std::atomic<bool>> start(Job job);
    // Asks every worker to stop, closes the gate and waits at most `wait` for them to finish. A second
    // call returns at once.
    void shutdown(std::chrono::milliseconds wait);
    bool isShutDown() const;
    std::shared_ptr<UiGate> gate() const { return m_gate; }
    int running() const; // jobs started and not yet finished
    int threads() const; // threads the pool holds, idle or busy

private:
    struct Shared;
    std::shared_ptr<UiGate> m_gate;
    std::shared_ptr<Shared> m_shared;
};

} // namespace orvane
