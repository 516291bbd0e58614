#include "ui/ProgressWindow.h"

#include "ui/ListView.h"
#include "ui/Workers.h"

#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

#include <chrono>

namespace orvane {

ProgressWindow::ProgressWindow(const QString& title, QWidget* parent) : QDialog(parent) {
    setObjectName("ProgressWindow");
    setWindowTitle(title);
    setModal(true);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName("ProgressBar");
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setFixedWidth(376);
    m_bar->setTextVisible(false);
    m_label = new QLabel(this);
    m_label->setObjectName("ProgressLabel");
    m_label->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_bar);
    layout->addWidget(m_label);
}

void ProgressWindow::setPercent(int percent, const QString& labelText) {
    m_bar->setValue(percent);
    m_label->setText(labelText);
}

int ProgressWindow::percent() const { return m_bar->value(); }
QString ProgressWindow::labelText() const { return m_label->text(); }

void ProgressWindow::reject() {
    emit cancelRequested();
    QDialog::reject();
}

namespace {

// Collects rows on the worker and sends them to the UI thread in batches: a batch goes when it is big
// or old enough, so the UI thread gets regular, short pieces of work.
class BatchingSink : public RowSink {
public:
    using Deliver = std::function<void(std::vector<PackedRow>&&, int percent)>;
    BatchingSink(UiGate& gate, Deliver deliver, const std::atomic<bool>& cancel)
        : m_gate(gate), m_deliver(std::move(deliver)), m_cancel(cancel) {}

    bool push(uint64_t i, uint64_t n, Cells&& cells) override {
        // Packed here on the worker: the cells' memory is freed and reused at once, row after row.
        return push(i, n, PackedRow(cells));
    }

    bool push(uint64_t i, uint64_t n, PackedRow&& row) override {
        if (m_cancel.load(std::memory_order_relaxed)) return false;
        m_batch.push_back(std::move(row));
        m_percent = progressPercent(i, n);
        auto now = std::chrono::steady_clock::now();
        if (m_batch.size() >= kMaxBatch || now - m_last >= kMaxAge || i == n) flush(now);
        return true;
    }

    void flush(std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now()) {
        m_last = now;
        if (m_batch.empty()) return;
        auto batch = std::make_shared<std::vector<PackedRow>>(std::move(m_batch));
        m_batch = {};
        m_batch.reserve(256);
        int percent = m_percent;
        m_gate.post([deliver = m_deliver, batch, percent] { deliver(std::move(*batch), percent); });
    }

private:
    static constexpr std::size_t kMaxBatch = 16000;
    static constexpr std::chrono::milliseconds kMaxAge{60};
    UiGate& m_gate;
    Deliver m_deliver;
    const std::atomic<bool>& m_cancel;
    std::vector<PackedRow> m_batch;
    int m_percent = 0;
    std::chrono::steady_clock::time_point m_last = std::chrono::steady_clock::now();
};

} // namespace

LoadResult runProgressLoad(QWidget* parent, WorkerPool& workers, ListView* list, const ProgressLoad& load) {
    if (list) list->clear();
    auto* window = new ProgressWindow(load.title, parent);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    QPointer<ProgressWindow> guardedWindow(window);
    QPointer<ListView> guardedList(list);

    auto outcome = std::make_shared<LoadResult>();
    auto finished = std::make_shared<bool>(false);
    auto onPercent = load.onPercent;
    const QString suffix = load.percentSuffix;
    const QString finalTitle = load.finalTitle;

    auto deliver = [guardedWindow, guardedList, onPercent, suffix](std::vector<PackedRow>&& rows, int percent) {
        if (guardedList) guardedList->appendBatch(std::move(rows));
        if (guardedWindow) guardedWindow->setPercent(percent, QString::number(percent) + suffix);
        if (onPercent) onPercent(percent);
    };
    auto finish = [guardedWindow, outcome, finished, finalTitle](LoadResult result) {
        *outcome = result;
        *finished = true;
        if (!guardedWindow) return;
        if (result.statementOk && !finalTitle.isEmpty()) guardedWindow->setWindowTitle(finalTitle);
        guardedWindow->done(result.statementOk ? QDialog::Accepted : QDialog::Rejected);
    };

    auto produce = load.produce;
    auto cancel = workers.start([produce, deliver, finish](const std::atomic<bool>& cancelFlag, UiGate& gate) {
        BatchingSink sink(gate, deliver, cancelFlag);
        LoadResult result = produce(sink, cancelFlag);
        sink.flush();
        gate.post([finish, result] { finish(result); });
    });
    QObject::connect(window, &ProgressWindow::cancelRequested, window, [cancel] { cancel->store(true); });

    // The worker may already be done before the window shows (an empty table): the queued finish call
    // then closes the window as soon as its loop runs, so it never stays up.
    window->exec();
    if (!*finished) {
        // Closed by the operator (or by shutdown) before the end: the load stops where it is.
        cancel->store(true);
        outcome->cancelled = true;
    }
    delete guardedWindow.data(); // gone already when its parent went during the load
    return *outcome;
}

} // namespace orvane
