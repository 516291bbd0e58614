#pragma once
// The "刷怪设置" panel: the editor panel over the generator table, with a choice box of the loaded
// monster names that finds a name's first generator.

#include "gamedata/EditorPanel.h"

class QComboBox;

namespace orvane {

class GeneratorPanel : public EditorPanel {
    Q_OBJECT
public:
    explicit GeneratorPanel(PanelContext& context, QWidget* parent = nullptr);

    QComboBox* monsterNames() const { return m_names; }

protected:
    void rowsArrived(int first, int count) override;

private:
    QComboBox* m_names = nullptr;
};

} // namespace orvane
