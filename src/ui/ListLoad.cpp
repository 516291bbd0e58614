#include "ui/ListLoad.h"

#include "ui/ListView.h"
#include "ui/Workers.h"

#include <QMetaObject>

#include <chrono>

namespace orvane {

ProgressRule ProgressRule::percent(QString suffix) { return {progressPercent, std::move(suffix)}; }

ProgressRule ProgressRule::rowIndex(QString suffix) {
    return {[](uint64_t i, uint64_t) { return static_cast<int>(i - 1); }, std::move(suffix)};
}

namespace {

// Collects rows on the worker and sends them to the UI thread in batches: a batch goes when it is big
// or old enough, so the UI thread gets regular, short pieces of work and the view is told once per
// batch. A figure that changes in between (for the first kFigureSteps changes) is sent on its own, so
// a percentage shows each whole step without a batch of rows, and a new layout of the list, per step.
class BatchingSink : public RowSink {
public:
    using Deliver = std::function<void(std::vector<PackedRow>&&, int figure)>;
    BatchingSink(UiGate& gate, QPointer<QObject> receiver, Deliver deliver, ProgressRule::Figure figure,
                 const std::atomic<bool>& cancel)
        : m_gate(gate), m_receiver(std::move(receiver)), m_deliver(std::move(deliver)), m_figureOf(std::move(figure)),
          m_cancel(cancel) {}

    bool push(uint64_t i, uint64_t n, Cells&& cells) override {
        // Packed here on the worker: the cells' memory is freed and reused at once, row after row.
        return push(i, n, PackedRow(cells, m_arena));
    }

    bool push(uint64_t i, uint64_t n, PackedRow&& row) override {
        if (m_cancel.load(std::memory_order_relaxed)) return false;
        if (!m_roomMade) makeRoomForAll(n);
        m_batch.push_back(std::move(row));
        const int figure = m_figureOf(i, n);
        const bool stepped = figure != m_figure && m_steps < kFigureSteps;
        if (stepped) ++m_steps;
        m_figure = figure;
        // The clock is read only now and then: a batch of small rows must not pay for it per row.
        if (m_batch.size() >= kMaxBatch || i == n || (m_batch.size() % 64 == 0 && tooOld()))
            flush();
        else if (stepped)
            send({});
        return true;
    }

    void flush() {
        m_last = std::chrono::steady_clock::now();
        if (m_batch.empty()) return;
        send(std::move(m_batch));
        m_batch = {};
    }

private:
    // The first batch carries room for the whole load, touched here so that the list, which takes
    // that batch over as its own, fills it without the screen's thread paying for fresh memory.
    void makeRoomForAll(uint64_t n) {
        m_roomMade = true;
        m_batch.resize(static_cast<std::size_t>(n));
        m_batch.clear();
    }

    bool tooOld() const { return std::chrono::steady_clock::now() - m_last >= kMaxAge; }

    void send(std::vector<PackedRow>&& rows) {
        if (m_cancel.load()) return;
        auto batch = std::make_shared<std::vector<PackedRow>>(std::move(rows));
        m_gate.post(m_receiver,
                    [deliver = m_deliver, batch, figure = m_figure] { deliver(std::move(*batch), figure); });
    }

    static constexpr std::size_t kMaxBatch = 16000;
    static constexpr int kFigureSteps = 101;
    static constexpr std::chrono::milliseconds kMaxAge{60};
    UiGate& m_gate;
    QPointer<QObject> m_receiver;
    Deliver m_deliver;
    ProgressRule::Figure m_figureOf;
    const std::atomic<bool>& m_cancel;
    std::vector<PackedRow> m_batch;
    RowArena m_arena;
    int m_figure = 0;
    int m_steps = 0;
    bool m_roomMade = false;
    std::chrono::steady_clock::time_point m_last = std::chrono::steady_clock::now();
};

} // namespace

ListLoader::ListLoader(ListView* list, ListLoad load) : QObject(list), m_list(list), m_load(std::move(load)) {}

ListLoader::~ListLoader() {
    if (m_cancel) m_cancel->store(true);
}

QPointer<ListLoader> ListLoader::start(WorkerPool& workers, ListView* list, ListLoad load) {
    // The rows of the last fill are let go by the load's worker before it starts: a few hundred
    // thousand of them are work the screen need not wait for.
    auto old = std::make_shared<std::vector<PackedRow>>(list->takeRows());
    auto* loader = new ListLoader(list, std::move(load));
    QPointer<ListLoader> self(loader);
    // Made here, on the UI thread; the worker only carries them back.
    const QPointer<QObject> receiver(loader);
    auto produce = loader->m_load.produce;
    auto figure = loader->m_load.progress.figure;
    auto deliver = [self](std::vector<PackedRow>&& rows, int shown) {
        if (self) self->deliver(std::move(rows), shown);
    };
    auto finish = [self](LoadResult result) {
        if (self) self->finish(result);
    };
    loader->m_cancel =
        workers.start([old, produce, figure, receiver, deliver, finish](const std::atomic<bool>& cancel, UiGate& gate) {
            old->clear();
            old->shrink_to_fit();
            BatchingSink sink(gate, receiver, deliver, figure, cancel);
            LoadResult result = produce ? produce(sink, cancel) : LoadResult{};
            sink.flush();
            gate.post(receiver, [finish, result] { finish(result); });
        });
    if (loader->m_cancel->load()) {
        // The pool no longer takes work (the program is closing): the load ends as cancelled.
        QMetaObject::invokeMethod(
            loader, [loader] { loader->cancel(); }, Qt::QueuedConnection);
    }
    return self;
}

void ListLoader::deliver(std::vector<PackedRow>&& rows, int figure) {
    if (m_finished) return;
    if (rows.empty()) {
        if (m_load.onProgress) m_load.onProgress(figure);
        return;
    }
    const int first = m_list->rowCount();
    const int count = static_cast<int>(rows.size());
    m_sofar.statementOk = true;
    m_sofar.delivered += rows.size();
    m_list->appendBatch(std::move(rows));
    if (m_load.onRows) m_load.onRows(first, count);
    if (m_finished) return; // a hook may cancel
    if (m_load.onProgress) m_load.onProgress(figure);
}

void ListLoader::finish(LoadResult result) {
    if (m_finished) return;
    m_finished = true;
    m_cancel->store(true);
    deleteLater();
    if (m_load.onFinished) m_load.onFinished(result);
}

void ListLoader::cancel() {
    if (m_finished) return;
    LoadResult result = m_sofar;
    result.cancelled = true;
    finish(result);
}

} // namespace orvane
