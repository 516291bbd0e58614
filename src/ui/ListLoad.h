#pragma once
// A list load apart from any window: a worker produces the rows, and they reach the list in record
// order, in batches, through the UI thread, each batch with the progress figure after its last row.
// A window, a label or a choice box follows the load through the hooks; a load without any (the
// reference lists) simply fills its list.

#include "core/PackedRow.h"
#include "db/RowLoader.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace orvane {

class ListView;
class WorkerPool;

// Where a producer hands its rows: row i of n with its cells, in order.
class RowSink {
public:
    virtual ~RowSink() = default;
    // False when the load should stop.
    virtual bool push(uint64_t i, uint64_t n, Cells&& cells) = 0;
    // The same for a row a producer packed itself.
    virtual bool push(uint64_t i, uint64_t n, PackedRow&& row) = 0;
};

// The figure a load shows after row i of n (i from 1), and how it reads.
struct ProgressRule {
    using Figure = std::function<int(uint64_t i, uint64_t n)>;
    Figure figure; // runs on the worker
    QString suffix;

    // i × 100 / n, truncated: "42 %" (the item file editor writes "42%").
    static ProgressRule percent(QString suffix = " %");
    // The new row's index, counting from 0; it passes 100 for a long list.
    static ProgressRule rowIndex(QString suffix = " %");
    QString text(int figure) const { return QString::number(figure) + suffix; }
};

struct ListLoad {
    // Runs on a worker thread: produce the rows into the sink. The answer says whether the statement
    // (or file) could be read at all.
    std::function<LoadResult(RowSink& sink, const std::atomic<bool>& cancel)> produce;
    ProgressRule progress = ProgressRule::percent();
    // On the UI thread after a batch reached the list: its rows are [first, first + count).
    std::function<void(int first, int count)> onRows;
    // On the UI thread with the figure after each batch, and with each figure the worker passes in
    // between (up to a hundred-odd of them), so a percentage steps through every whole number. Such
    // a figure may run ahead of the rows in the list by one batch; the last one comes with the last rows.
    std::function<void(int figure)> onProgress;
    // On the UI thread, once, when the load ended, failed or was cancelled; never while the list is
    // gone. Runs from the event loop, never inside start().
    std::function<void(const LoadResult& result)> onFinished;
};

// One running load. It belongs to its list: a list that goes takes the load with it and drops what
// the worker still sends. It deletes itself after onFinished.
class ListLoader : public QObject {
public:
    // Empties the list and starts the load on a worker of the pool.
    static QPointer<ListLoader> start(WorkerPool& workers, ListView* list, ListLoad load);

    // Stops the load: nothing more reaches the list, and onFinished runs at once with `cancelled`.
    void cancel();

    ~ListLoader() override;

private:
    ListLoader(ListView* list, ListLoad load);
    void deliver(std::vector<PackedRow>&& rows, int figure);
    void finish(LoadResult result);

    ListView* m_list;
    ListLoad m_load;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    LoadResult m_sofar;
    bool m_finished = false;
};

} // namespace orvane
