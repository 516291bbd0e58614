#pragma once
// The small modal window that follows a long load, and the runner that fills a list through it.

#include "core/PackedRow.h"
#include "db/RowLoader.h"

#include <QDialog>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QLabel;
class QProgressBar;

namespace orvane {

class ListView;
class WorkerPool;

class ProgressWindow : public QDialog {
    Q_OBJECT
public:
    explicit ProgressWindow(const QString& title, QWidget* parent = nullptr);
    void setPercent(int percent, const QString& labelText);
    int percent() const;
    QString labelText() const;
    // Stops the load and closes the window, as the operator's close button does.
    void cancelLoad() { reject(); }

signals:
    void cancelRequested();

protected:
    void reject() override; // the operator closed the window: stop the load

private:
    QProgressBar* m_bar;
    QLabel* m_label;
};

// Where a producer hands its rows: row i of n with its cells, in order.
class RowSink {
public:
    virtual ~RowSink() = default;
    // False when the load should stop.
    virtual bool push(uint64_t i, uint64_t n, Cells&& cells) = 0;
    // The same for a row a producer packed itself.
    virtual bool push(uint64_t i, uint64_t n, PackedRow&& row) = 0;
};

struct ProgressLoad {
    QString title;                // the window's title while it loads
    QString finalTitle;           // set after the last row, when not empty
    QString percentSuffix = " %"; // "42 %" (the item file editor shows "42%")
    // Runs on a worker thread: produce the rows into the sink. The answer says whether the statement
    // (or file) could be read at all.
    std::function<LoadResult(RowSink& sink, const std::atomic<bool>& cancel)> produce;
    // Called on the UI thread with each percentage shown (for labels outside the window).
    std::function<void(int percent)> onPercent;
};

// Clears the list, opens the window modally, fills the list in record order in batches from a worker,
// and returns when the window is gone. A load that could not read its source closes the window and the
// caller tells the operator.
LoadResult runProgressLoad(QWidget* parent, WorkerPool& workers, ListView* list, const ProgressLoad& load);

} // namespace orvane
