#pragma once
// The small modal window that follows a long load, and the runner that fills a list through it.

#include "ui/ListLoad.h"
#include "ui/Throttle.h"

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
    void showFigure();

    QProgressBar* m_bar;
    QLabel* m_label;
    int m_percent = 0;
    QString m_labelText;
    Throttle m_showFigure{40, [this] { showFigure(); }};
};

struct ProgressLoad {
    using Produce = std::function<LoadResult(RowSink& sink, const std::atomic<bool>& cancel)>;
    QString title;      // the window's title while it loads
    QString finalTitle; // set after the last row, when not empty
    // "42 %" unless told otherwise (the item file editor shows "42%").
    ProgressRule progress = ProgressRule::percent();
    // Runs on a worker thread: produce the rows into the sink. The answer says whether the statement
    // (or file) could be read at all.
    Produce produce;
    // Called on the UI thread with each figure shown (for labels outside the window).
    std::function<void(int figure)> onPercent;
    // Called on the UI thread after each batch reached the list: its rows are [first, first + count).
    std::function<void(int first, int count)> onRows;
};

// Clears the list, opens the window modally, fills the list in record order in batches from a worker,
// and returns when the window is gone. A load that could not read its source closes the window and the
// caller tells the operator. Once the operator closes the window, nothing more reaches the list.
LoadResult runProgressLoad(QWidget* parent, WorkerPool& workers, ListView* list, const ProgressLoad& load);

} // namespace orvane
