#include "gamedata/GeneratorPanel.h"

#include "gamedata/MonsterGenerators.h"
#include "ui/GbkQt.h"
#include "ui/ListView.h"
#include "ui/PanelContext.h"

#include <QComboBox>
#include <QLayout>

#include <set>

namespace orvane {

GeneratorPanel::GeneratorPanel(PanelContext& context, QWidget* parent)
    : EditorPanel(context, generatorTable(), parent) {
    setObjectName("GeneratorPanel");
    m_names = new QComboBox(this);
    m_names->setObjectName("GeneratorMonsterNames");
    m_names->setMinimumContentsLength(12);
    layout()->addWidget(m_names);
    // The entry's index is the row it was taken from; the search still goes by name, so the first
    // generator of that monster is the one shown.
    connect(m_names, &QComboBox::activated, this, [this](int index) {
        if (index < 0) return;
        const std::string name = m_names->itemData(index).toByteArray().toStdString();
        this->context().searchList(list(), name, kGeneratorMonsterName);
    });
}

void GeneratorPanel::rowsArrived(int first, int count) {
    // Each Read lists what is there now: every monster name once, in list order.
    if (first == 0) m_names->clear();
    std::set<std::string> seen;
    for (int i = 0; i < m_names->count(); ++i) seen.insert(m_names->itemData(i).toByteArray().toStdString());
    for (int row = first; row < first + count; ++row) {
        std::string name = list()->cell(row, kGeneratorMonsterName);
        if (!seen.insert(name).second) continue;
        m_names->addItem(toQ(name), QByteArray::fromStdString(name));
    }
}

} // namespace orvane
