#include "ui/Workers.h"

#include "ui/Prompter.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#if defined(_WIN32)
#include <windows.h>
#elif defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <condition_variable>
#include <deque>
#include <future>
#include <thread>
#include <vector>

namespace orvane {

bool UiGate::post(std::function<void()> fn) {
    std::lock_guard lock(m_mutex);
    if (!m_open->load() || !QCoreApplication::instance()) return false;
    // Checked again on the UI thread: what was queued before the program began to close would
    // otherwise still reach screens that are being taken down.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [open = m_open, fn = std::move(fn)] {
            if (open->load()) fn();
        },
        Qt::QueuedConnection);
    return true;
}

bool UiGate::post(const QPointer<QObject>& receiver, std::function<void()> fn) {
    return post([receiver, fn = std::move(fn)] {
        if (receiver) fn();
    });
}

bool UiGate::askYesNo(const QPointer<QObject>& receiver, Prompter& prompter, const std::string& text,
                      const std::string& caption, const std::atomic<bool>& cancel) {
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
        return receiver && prompter.askYesNo(text, caption); // asked on the screen thread itself: no waiting
    // The promise travels with the posted function: a function that is dropped unrun (gate closed,
    // receiver gone) breaks it, and the worker reads that as No. A question whose worker stopped
    // waiting is not shown any more.
    auto answer = std::make_shared<std::promise<bool>>();
    auto abandoned = std::make_shared<std::atomic<bool>>(false);
    std::future<bool> reply = answer->get_future();
    Prompter* asked = &prompter;
    if (!post(receiver, [answer, abandoned, asked, text, caption] {
            if (!abandoned->load()) answer->set_value(asked->askYesNo(text, caption));
        }))
        return false;
    answer.reset();
    while (reply.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        if (cancel.load() || !isOpen()) {
            abandoned->store(true);
            return false;
        }
    }
    try {
        return reply.get();
    } catch (const std::future_error&) {
        return false;
    }
}

void UiGate::close() {
    std::lock_guard lock(m_mutex);
    m_open->store(false);
}

bool UiGate::isOpen() const { return m_open->load(); }

namespace {

// A worker gives way to the screen's thread when both want the processor (another program keeps the
// other core busy, say): the screen keeps answering while a load runs a little longer.
void yieldToTheScreen() {
#if defined(_WIN32)
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
#elif defined(__linux__)
    // On Linux a thread's nice value is its own.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 5);
#endif
}

} // namespace

struct WorkerPool::Shared {
    struct Entry {
        Job job;
        std::shared_ptr<std::atomic<bool>> cancel;
    };
    struct Thread {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> exited;
    };

    std::mutex mutex;
    std::condition_variable wake;    // a job came, or the pool is stopping
    std::condition_variable changed; // a job ended or a thread left
    std::deque<Entry> queue;
    std::vector<std::shared_ptr<std::atomic<bool>>> active; // cancel flags of queued and running jobs
    std::vector<Thread> threads;
    int alive = 0;
    int idle = 0;
    int pending = 0; // queued and running
    bool stopping = false;
    bool waited = false; // a shutdown has waited for the workers once

    void forget(const std::shared_ptr<std::atomic<bool>>& cancel) {
        std::erase(active, cancel);
        --pending;
    }

    void serve(const std::shared_ptr<UiGate>& gate, const std::shared_ptr<std::atomic<bool>>& exited) {
        yieldToTheScreen();
        std::unique_lock lock(mutex);
        for (;;) {
            ++idle;
            wake.wait(lock, [this] { return stopping || !queue.empty(); });
            --idle;
            if (stopping) break;
            Entry entry = std::move(queue.front());
            queue.pop_front();
            lock.unlock();
            entry.job(*entry.cancel, *gate);
            entry.job = nullptr; // what the job captured goes before the next one starts
            lock.lock();
            forget(entry.cancel);
            changed.notify_all();
        }
        --alive;
        exited->store(true);
        changed.notify_all();
    }
};

WorkerPool::WorkerPool() : m_gate(std::make_shared<UiGate>()), m_shared(std::make_shared<Shared>()) {}

WorkerPool::~WorkerPool() { shutdown(std::chrono::milliseconds(2000)); }

std::shared_ptr<std::atomic<bool>> WorkerPool::start(Job job) {
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard lock(m_shared->mutex);
    if (m_shared->stopping) {
        cancel->store(true);
        return cancel;
    }
    m_shared->queue.push_back({std::move(job), cancel});
    m_shared->active.push_back(cancel);
    ++m_shared->pending;
    if (m_shared->idle < static_cast<int>(m_shared->queue.size())) {
        auto exited = std::make_shared<std::atomic<bool>>(false);
        ++m_shared->alive;
        m_shared->threads.push_back(
            {std::thread([shared = m_shared, gate = m_gate, exited] { shared->serve(gate, exited); }), exited});
    }
    m_shared->wake.notify_one();
    return cancel;
}

int WorkerPool::running() const {
    std::lock_guard lock(m_shared->mutex);
    return m_shared->pending;
}

int WorkerPool::threads() const {
    std::lock_guard lock(m_shared->mutex);
    return m_shared->alive;
}

bool WorkerPool::isShutDown() const {
    std::lock_guard lock(m_shared->mutex);
    return m_shared->stopping;
}

void WorkerPool::shutdown(std::chrono::milliseconds wait) {
    m_gate->close();
    std::deque<Shared::Entry> dropped;
    std::vector<Shared::Thread> threads;
    {
        std::unique_lock lock(m_shared->mutex);
        if (m_shared->waited) return;
        m_shared->waited = true;
        m_shared->stopping = true;
        for (auto& flag : m_shared->active) flag->store(true);
        dropped.swap(m_shared->queue);
        for (const auto& entry : dropped) m_shared->forget(entry.cancel);
        m_shared->wake.notify_all();
        m_shared->changed.wait_for(lock, wait, [this] { return m_shared->alive == 0; });
        threads.swap(m_shared->threads);
    }
    for (auto& t : threads) {
        if (t.exited->load())
            t.thread.join();
        else
            t.thread.detach(); // stuck in a call that cannot be interrupted; it owns what it uses
    }
}

} // namespace orvane
