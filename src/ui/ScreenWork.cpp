#include "ui/ScreenWork.h"

#include "db/DatabaseSession.h"
#include "ui/GbkQt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

namespace orvane {
namespace {

std::atomic<int> g_pending{0};

// Counts a piece of work as pending until the last copy of what carries it goes, wherever that is:
// delivered, dropped with a receiver that went, or dropped with a closed pool.
struct PendingMark {
    PendingMark() { ++g_pending; }
    ~PendingMark() { --g_pending; }
    PendingMark(const PendingMark&) = delete;
    PendingMark& operator=(const PendingMark&) = delete;
};

struct Task {
    BusyShown shown = BusyShown::Page;
    std::mutex mutex;
    std::optional<OpenedConnection> lastOpened; // the connection 取消 stops
};

const char* const kStateName = "orvane-screen-work";

class ScreenWorkState;
// Every receiver's state that exists, for the close that stops all of them. UI thread only.
std::set<ScreenWorkState*> g_states;

// What the call keeps per receiver: the tickets of its kinds, its running work and how that shows.
// A child of the receiver, so it goes with it.
class ScreenWorkState : public QObject {
public:
    ScreenWorkState(QObject* receiver, WorkerPool& workers) : QObject(receiver), m_workers(&workers) {
        setObjectName(kStateName);
        m_widget = qobject_cast<QWidget*>(receiver);
        m_offerTimer = new QTimer(this);
        m_offerTimer->setSingleShot(true);
        connect(m_offerTimer, &QTimer::timeout, this, [this] { offerCancel(); });
        g_states.insert(this);
    }
    ~ScreenWorkState() override { g_states.erase(this); }
    ScreenWorkState(const ScreenWorkState&) = delete;
    ScreenWorkState& operator=(const ScreenWorkState&) = delete;

    // The connections the running work opened last; with `shownOnly`, only of work that shows it is busy.
    std::vector<OpenedConnection> waitingConnections(bool shownOnly) const {
        std::vector<OpenedConnection> targets;
        for (const auto& task : m_tasks) {
            std::lock_guard lock(task->mutex);
            if ((!shownOnly || task->shown != BusyShown::None) && task->lastOpened)
                targets.push_back(*task->lastOpened);
        }
        return targets;
    }

    static ScreenWorkState* find(const QObject* receiver) {
        return receiver ? static_cast<ScreenWorkState*>(
                              receiver->findChild<QObject*>(kStateName, Qt::FindDirectChildrenOnly))
                        : nullptr;
    }
    static ScreenWorkState* of(QObject* receiver, WorkerPool& workers) {
        ScreenWorkState* state = find(receiver);
        return state ? state : new ScreenWorkState(receiver, workers);
    }

    bool running() const { return !m_tasks.empty(); }
    uint64_t nextTicket(const std::string& kind) { return ++m_tickets[kind]; }
    bool isLatest(const std::string& kind, uint64_t ticket) const {
        auto it = m_tickets.find(kind);
        return it != m_tickets.end() && it->second == ticket;
    }

    void begin(const std::shared_ptr<Task>& task) {
        m_tasks.push_back(task);
        if (!m_widget || task->shown == BusyShown::None) return;
        if (task->shown == BusyShown::Page && m_pageTasks++ == 0) disableControls();
        if (m_shownTasks++ == 0) {
            m_hadCursor = m_widget->testAttribute(Qt::WA_SetCursor);
            if (m_hadCursor) m_oldCursor = m_widget->cursor();
            m_widget->setCursor(Qt::BusyCursor);
            m_offerTimer->start(kCancelOfferDelayMs);
        }
    }

    void end(const std::shared_ptr<Task>& task) {
        auto it = std::find(m_tasks.begin(), m_tasks.end(), task);
        if (it == m_tasks.end()) return;
        m_tasks.erase(it);
        if (!m_widget || task->shown == BusyShown::None) return;
        if (task->shown == BusyShown::Page && --m_pageTasks == 0) restoreControls();
        if (--m_shownTasks == 0) {
            if (m_hadCursor)
                m_widget->setCursor(m_oldCursor);
            else
                m_widget->unsetCursor();
            m_offerTimer->stop();
            if (m_offer) m_offer->hide();
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_widget && event->type() == QEvent::Resize && m_offer && m_offer->isVisible()) placeOffer();
        return QObject::eventFilter(watched, event);
    }

private:
    // Every button and combo box of the receiver that can be used now; each is given back enabled at
    // the end, those disabled already stay as the screen left them.
    void disableControls() {
        // A disabled control loses the keyboard focus; it gets it back when the work is done.
        QWidget* focus = QApplication::focusWidget();
        m_focus = focus && m_widget->isAncestorOf(focus) ? focus : nullptr;
        for (QWidget* control : m_widget->findChildren<QWidget*>()) {
            if (!qobject_cast<QAbstractButton*>(control) && !qobject_cast<QComboBox*>(control)) continue;
            if (!control->isEnabled() || (m_offer && m_offer->isAncestorOf(control))) continue;
            control->setEnabled(false);
            m_disabled.emplace_back(control);
        }
    }

    void restoreControls() {
        for (const auto& control : m_disabled)
            if (control) control->setEnabled(true);
        m_disabled.clear();
        QWidget* focus = QApplication::focusWidget();
        if (m_focus && m_focus->isEnabled() && (!focus || m_widget->isAncestorOf(focus) || focus == m_widget))
            m_focus->setFocus();
        m_focus = nullptr;
    }

    void offerCancel() {
        if (m_shownTasks == 0) return;
        if (!m_offer) {
            m_offer = new QFrame(m_widget);
            m_offer->setObjectName("CancelWaitOffer");
            m_offer->setFrameShape(QFrame::StyledPanel);
            m_offer->setAutoFillBackground(true);
            auto* row = new QHBoxLayout(m_offer);
            row->setContentsMargins(8, 4, 8, 4);
            row->addWidget(new QLabel(ui("正在等待数据库..."), m_offer));
            m_cancelButton = new QPushButton(ui("取消"), m_offer);
            m_cancelButton->setObjectName("CancelWaitButton");
            row->addWidget(m_cancelButton);
            connect(m_cancelButton, &QPushButton::clicked, this, [this] { cancelWaits(); });
            m_widget->installEventFilter(this);
        }
        m_cancelButton->setEnabled(true);
        placeOffer();
        m_offer->show();
        m_offer->raise();
    }

    void placeOffer() {
        m_offer->adjustSize();
        m_offer->move(std::max(0, m_widget->width() - m_offer->width() - 8),
                      std::max(0, m_widget->height() - m_offer->height() - 8));
    }

    // The statements wait on the server: a second connection tells it to stop them. Sent from a worker,
    // since that connection may itself take a while.
    void cancelWaits() {
        const std::vector<OpenedConnection> targets = waitingConnections(true);
        if (targets.empty()) return; // nothing reached the server yet
        m_cancelButton->setEnabled(false);
        const QPointer<QObject> self(this);
        m_workers->start([targets, self](const std::atomic<bool>&, UiGate& gate) {
            for (const auto& target : targets) DatabaseSession::killQuery(target);
            gate.post(self, [self] {
                // Still waiting (the kill could not be sent, or more work came): 取消 may be tried again.
                auto* state = static_cast<ScreenWorkState*>(self.data());
                if (state->m_shownTasks > 0 && state->m_cancelButton) state->m_cancelButton->setEnabled(true);
            });
        });
    }

    WorkerPool* m_workers;
    QWidget* m_widget = nullptr;
    std::map<std::string, uint64_t> m_tickets;
    std::vector<std::shared_ptr<Task>> m_tasks;
    int m_pageTasks = 0;
    int m_shownTasks = 0;
    std::vector<QPointer<QWidget>> m_disabled;
    QPointer<QWidget> m_focus;
    bool m_hadCursor = false;
    QCursor m_oldCursor;
    QTimer* m_offerTimer = nullptr;
    QPointer<QFrame> m_offer;
    QPushButton* m_cancelButton = nullptr;
};

} // namespace

int offScreenWorkPending() { return g_pending.load(); }

bool WorkerJob::post(std::function<void()> fn) const {
    return m_gate.post(m_receiver, [receiver = m_receiver, kind = m_kind, ticket = m_ticket, fn = std::move(fn)] {
        const ScreenWorkState* state = ScreenWorkState::find(receiver.data());
        if (kind.empty() || (state && state->isLatest(kind, ticket))) fn();
    });
}

void dropOffScreenWork(QObject* receiver, const std::string& kind) {
    if (ScreenWorkState* state = ScreenWorkState::find(receiver)) state->nextTicket(kind);
}

void stopRunningStatements() {
    std::vector<OpenedConnection> targets;
    for (const ScreenWorkState* state : g_states) {
        auto more = state->waitingConnections(false);
        targets.insert(targets.end(), more.begin(), more.end());
    }
    if (targets.empty()) return;
    std::thread([targets] {
        for (const auto& target : targets) DatabaseSession::killQuery(target);
    }).detach();
}

bool offScreenWorkRunning(const QObject* receiver) {
    const ScreenWorkState* state = ScreenWorkState::find(receiver);
    return state && state->running();
}

namespace detail {

std::shared_ptr<std::atomic<bool>> startOffScreen(WorkerPool& workers, QObject* receiver, std::string kind,
                                                  OffScreenWork work, BusyShown shown) {
    ScreenWorkState* state = ScreenWorkState::of(receiver, workers);
    const uint64_t ticket = kind.empty() ? 0 : state->nextTicket(kind);
    auto task = std::make_shared<Task>();
    task->shown = shown;
    state->begin(task);
    auto mark = std::make_shared<PendingMark>();
    const QPointer<QObject> target(receiver);
    auto flag = workers.start([work = std::move(work), task, target, kind, ticket,
                               mark](const std::atomic<bool>& cancel, UiGate& gate) mutable {
        Delivery deliver;
        {
            ConnectionWatch watch([&task](const OpenedConnection& opened) {
                std::lock_guard lock(task->mutex);
                task->lastOpened = opened;
            });
            WorkerJob job(cancel, gate, target, kind, ticket);
            deliver = work(job);
        }
        gate.post(target, [target, task, kind, ticket, deliver = std::move(deliver), mark] {
            ScreenWorkState* state = ScreenWorkState::find(target.data());
            bool latest = true;
            if (state) {
                state->end(task);
                latest = kind.empty() || state->isLatest(kind, ticket);
            }
            if (latest) deliver();
        });
    });
    // A closing program's pool runs nothing more: the screen is not left busy for work that never runs.
    if (flag->load()) state->end(task);
    return flag;
}

} // namespace detail
} // namespace orvane
