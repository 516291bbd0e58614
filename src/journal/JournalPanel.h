#pragma once
// The page "操作记录": the change journal newest first, filtered by table and by text, and "撤销" for
// the selected entry. Reading the journal and taking an entry back both run on the worker pool; the
// undo asks its Yes/No question from there (the question names the columns changed since) and the
// list is read again afterwards.

#include <QWidget>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvane {

class ListView;
class PanelContext;
struct JournalEntry;

class JournalPanel : public QWidget {
    Q_OBJECT
public:
    // The page shows at most this many entries, the newest.
    static constexpr std::size_t kShownEntries = 2000;

    explicit JournalPanel(PanelContext& context, QWidget* parent = nullptr);
    ~JournalPanel() override;

    ListView* list() const { return m_list; }
    // Reads the journal again with the filters as they stand.
    void reload();

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Loaded;
    void loaded(const Loaded& result);
    void undoClicked();
    void undoFinished(bool ran, bool ok, const std::string& message);
    void updateButtons();

    PanelContext& m_context;
    QComboBox* m_tableFilter = nullptr;
    QLineEdit* m_textFilter = nullptr;
    QPushButton* m_reloadButton = nullptr;
    QPushButton* m_undoButton = nullptr;
    QLabel* m_countLabel = nullptr;
    ListView* m_list = nullptr;
    bool m_undoing = false;
    std::shared_ptr<std::atomic<bool>> m_cancel; // the running job's flag
};

} // namespace orvane
