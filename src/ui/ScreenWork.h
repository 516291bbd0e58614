#pragma once
// The one way a screen talks to the database: runOffScreen runs the work on the worker pool and hands
// its result to a receiver on the screen's thread.
//
//   runOffScreen(workers, this, "modify",
//                [session, settings, texts] { return updateRow(*session, settings, texts); },   // worker
//                [this](EditOutcome outcome) { show(outcome.message); });                       // screen
//
// - The result is dropped when the receiver is gone, or when a newer request of the same kind was made
//   for the same receiver since (latest wins). The call keeps the tickets that decide this, one per
//   receiver and kind; an empty kind lets every request deliver.
// - While work runs the receiver shows it is busy: a busy cursor, and with BusyShown::Page its buttons
//   disabled so that a second click does not start a second run. Buttons are given back as they were.
// - When the work still waits after a moment, the receiver offers 取消: it sends KILL QUERY for the
//   connection the work opened last, over a second connection. The statement then fails with the
//   server's error and the work's own outcome reports it; nothing is dropped for it.
// - The answer is the pool's cancel flag of the job, for screens that stop their work themselves.
//
// The work may take a WorkerJob& to look at the cancel flag or to post progress to the receiver.

#include "ui/Workers.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace orvane {

// What the work sees on its worker thread.
class WorkerJob {
public:
    WorkerJob(const std::atomic<bool>& cancel, UiGate& gate, QPointer<QObject> receiver, std::string kind,
              uint64_t ticket)
        : m_cancel(cancel), m_gate(gate), m_receiver(std::move(receiver)), m_kind(std::move(kind)), m_ticket(ticket) {}

    // Raised when the program closes or the screen stops the job through the flag it got.
    const std::atomic<bool>& cancel() const { return m_cancel; }
    UiGate& gate() const { return m_gate; }
    const QPointer<QObject>& receiver() const { return m_receiver; }
    // Posts fn to the screen's thread (progress on the way); dropped, as the result would be, once the
    // receiver is gone or a newer request of the kind was made.
    bool post(std::function<void()> fn) const;

private:
    const std::atomic<bool>& m_cancel;
    UiGate& m_gate;
    QPointer<QObject> m_receiver;
    std::string m_kind;
    uint64_t m_ticket;
};

// How running work shows on the receiver (when the receiver is a widget).
enum class BusyShown {
    Page,   // busy cursor, its buttons and combo boxes disabled, 取消 after a moment
    Cursor, // busy cursor and 取消 after a moment; the controls stay usable (a pick, a list that fills)
    None,   // nothing: the screen shows its own progress
};

namespace detail {
using Delivery = std::function<void()>;
using OffScreenWork = std::function<Delivery(WorkerJob&)>;
std::shared_ptr<std::atomic<bool>> startOffScreen(WorkerPool& workers, QObject* receiver, std::string kind,
                                                  OffScreenWork work, BusyShown shown);

template <typename Work> decltype(auto) callWork(Work& work, WorkerJob& job) {
    if constexpr (std::is_invocable_v<Work&, WorkerJob&>)
        return work(job);
    else
        return work();
}
} // namespace detail

template <typename Work, typename Then>
std::shared_ptr<std::atomic<bool>> runOffScreen(WorkerPool& workers, QObject* receiver, std::string kind, Work work,
                                                Then then, BusyShown shown = BusyShown::Page) {
    return detail::startOffScreen(
        workers, receiver, std::move(kind),
        [work = std::move(work), then = std::move(then)](WorkerJob& job) mutable -> detail::Delivery {
            using Result = std::decay_t<decltype(detail::callWork(work, job))>;
            if constexpr (std::is_void_v<Result>) {
                detail::callWork(work, job);
                return [then = std::move(then)]() mutable { then(); };
            } else {
                auto result = std::make_shared<Result>(detail::callWork(work, job));
                return [then = std::move(then), result]() mutable { then(std::move(*result)); };
            }
        },
        shown);
}

// Work started through runOffScreen whose end has not reached the screen's thread yet (delivered or
// dropped), over all receivers: what a test waits for before it looks at the screen.
int offScreenWorkPending();
// Drops what the receiver's work of that kind still sends, as a newer request would, without starting one.
void dropOffScreenWork(QObject* receiver, const std::string& kind);
// Whether work started for this receiver has not come back yet, including answers that will be dropped.
bool offScreenWorkRunning(const QObject* receiver);

// The program is closing: sends KILL QUERY for the statement each piece of running work opened last,
// whatever its receiver, so that work waiting on the server (a lock, a long delete) ends with the
// server's error instead of holding up the end. The kills go from a thread of their own, since the
// closing pool takes no more work and a server that does not answer must not hold up the close.
void stopRunningStatements();

// How long work waits before its receiver offers 取消.
inline constexpr int kCancelOfferDelayMs = 1000;

} // namespace orvane
