#pragma once
// The page "新区清理" inside "统计清理": the option boxes of "常规清理" and "特别清理" laid out from
// cleanupBoxes(), "一键清理" with "清理前备份" beside it, and the log. A controller over CleanupRun.h:
// it asks first, then hands the ticked options to runCleanup on a worker and shows each log line as
// it comes.

#include "maintenance/CleanupRun.h"

#include <QWidget>

#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

namespace orvane {

class PanelContext;

class CleanupPanel : public QWidget {
    Q_OBJECT
public:
    explicit CleanupPanel(PanelContext& context, QWidget* parent = nullptr);
    ~CleanupPanel() override;

    // The log as the run wrote it: GBK lines, each ending in CR LF. The log field shows the same lines.
    const std::string& logText() const { return m_log; }

private:
    QWidget* buildGroup(CleanupGroup group);
    CleanupRequest request() const;
    void cleanupClicked();
    void appendLine(const std::string& line);
    void finish(const CleanupResult& result);

    PanelContext& m_context;
    std::vector<std::pair<int, QCheckBox*>> m_optionBoxes; // option number, its box
    QCheckBox* m_backupBox = nullptr;
    QPushButton* m_cleanupButton = nullptr;
    QPlainTextEdit* m_logView = nullptr;
    std::string m_log;
    bool m_running = false;
    std::shared_ptr<std::atomic<bool>> m_cancel; // the running job's flag
};

} // namespace orvane
