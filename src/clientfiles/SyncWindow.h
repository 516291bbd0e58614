#pragma once
// The window "同步数据" opened by "校正服务端": the two directions, "开始同步", the progress bar with its
// percentage, and the preview of what would change. A controller over ItemSync.h: the plan is made on
// a worker, shown, and carried out on a worker only after the operator agreed; the window stays
// responsive throughout, and closing it during a run stops the run after the current item.

#include "clientfiles/ItemSync.h"

#include <QDialog>

#include <atomic>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace orvane {

class ItemTableStore;
class ListView;
class PanelContext;

class SyncWindow : public QDialog {
    Q_OBJECT
public:
    SyncWindow(PanelContext& context, ItemTableStore& table, QWidget* parent = nullptr);
    ~SyncWindow() override;

    // Reading the database, waiting for the answer, or writing: "开始同步" does nothing meanwhile.
    bool busy() const { return m_phase != Phase::Idle; }

protected:
    // The operator closed the window: a plan being made is dropped; a run is asked to stop after the
    // current item, and the window closes once it has told what was done.
    void reject() override;

private:
    enum class Phase { Idle, Planning, Asking, Running, Stopping };

    void startClicked();
    void planArrived(std::shared_ptr<const SyncPlan> plan, std::vector<Cells> rows);
    void run(std::shared_ptr<const SyncPlan> plan);
    void showPercent(int percent);
    void finish(const SyncReport& report);
    void setPhase(Phase phase);

    PanelContext& m_context;
    ItemTableStore& m_table;
    QRadioButton* m_toClient;
    QRadioButton* m_toDatabase;
    QPushButton* m_start;
    QProgressBar* m_bar;
    QLabel* m_percent;
    QLabel* m_summary;
    ListView* m_preview;
    Phase m_phase = Phase::Idle;
    std::shared_ptr<std::atomic<bool>> m_cancel; // the running job's flag
};

} // namespace orvane
