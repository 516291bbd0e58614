#include "ui/ProgressWindow.h"

#include "ui/ListView.h"
#include "ui/Workers.h"

#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

#include <optional>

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
    m_percent = percent;
    m_labelText = labelText;
    // A load steps through a hundred figures in well under a second, and a progress bar paints itself
    // at once for each: the window shows the newest figure at most every few hundredths of a second.
    m_showFigure.request();
}

void ProgressWindow::showFigure() {
    m_bar->setValue(m_percent);
    m_label->setText(m_labelText);
}

int ProgressWindow::percent() const { return m_percent; }
QString ProgressWindow::labelText() const { return m_labelText; }

void ProgressWindow::reject() {
    emit cancelRequested();
    QDialog::reject();
}

LoadResult runProgressLoad(QWidget* parent, WorkerPool& workers, ListView* list, const ProgressLoad& load) {
    auto* window = new ProgressWindow(load.title, parent);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    QPointer<ProgressWindow> guardedWindow(window);
    auto outcome = std::make_shared<std::optional<LoadResult>>();

    ListLoad listLoad;
    listLoad.produce = load.produce;
    listLoad.progress = load.progress;
    listLoad.onRows = load.onRows;
    listLoad.onProgress = [guardedWindow, rule = load.progress, onPercent = load.onPercent](int figure) {
        if (guardedWindow) guardedWindow->setPercent(figure, rule.text(figure));
        if (onPercent) onPercent(figure);
    };
    listLoad.onFinished = [guardedWindow, outcome, finalTitle = load.finalTitle](const LoadResult& result) {
        *outcome = result;
        if (!guardedWindow || result.cancelled) return;
        if (result.statementOk && !finalTitle.isEmpty()) guardedWindow->setWindowTitle(finalTitle);
        guardedWindow->done(result.statementOk ? QDialog::Accepted : QDialog::Rejected);
    };
    QPointer<ListLoader> loader = ListLoader::start(workers, list, std::move(listLoad));
    QObject::connect(window, &ProgressWindow::cancelRequested, window, [loader] {
        if (loader) loader->cancel();
    });

    // The worker may already be done before the window shows (an empty table): the queued end then
    // closes the window as soon as its loop runs, so it never stays up.
    window->exec();
    if (!outcome->has_value()) {
        // Closed by the operator (or by shutdown) before the end: the load stops where it is, and
        // nothing it still sends reaches the list.
        if (loader) loader->cancel();
        if (!outcome->has_value()) {
            LoadResult stopped;
            stopped.cancelled = true;
            *outcome = stopped;
        }
    }
    delete guardedWindow.data(); // gone already when its parent went during the load
    return **outcome;
}

} // namespace orvane
