#pragma once
// The "抽奖设置" panel: the editor panel over the prize table, the draw count of one lottery beside
// it, and a search in three modes.

#include "gamedata/EditorPanel.h"

#include <memory>

class QComboBox;

namespace orvane {

class LotteryPanel : public EditorPanel {
    Q_OBJECT
public:
    explicit LotteryPanel(PanelContext& context, QWidget* parent = nullptr);
    ~LotteryPanel() override;

    QComboBox* searchModes() const { return m_modes; }
    // "次数:" and the id of the action that keeps it.
    const FormBinder& drawCount() const { return *m_drawCount; }

protected:
    void picked(int row) override;
    void searchRequested() override;

private:
    std::unique_ptr<FormBinder> m_drawCount;
    QComboBox* m_modes = nullptr;
    std::string m_mode; // the chosen search mode, GBK
};

} // namespace orvane
