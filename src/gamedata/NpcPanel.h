#pragma once
// The page "NPC脚本": the NPC list with its edit block "NPC资料", the first seven steps of the picked
// NPC's script (dialogue, then actions) with the picked line in a text field, and the reference list of
// monsters with drop rules or shop goods, whose pick shows a name and a script entry id.
//
// Every statement runs on the worker pool; what it answers reaches the page through the UI thread.

#include "db/RowLoader.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>

class QComboBox;
class QPlainTextEdit;
class QPushButton;

namespace orvane {

class FormBinder;
class ListLoader;
class ListView;
class PanelContext;
struct ListLoad;
struct NpcDetails;

class NpcPanel : public QWidget {
    Q_OBJECT
public:
    explicit NpcPanel(PanelContext& context, QWidget* parent = nullptr);
    ~NpcPanel() override;

    ListView* npcs() const { return m_npcs; }
    ListView* dialogue() const { return m_dialogue; }
    ListView* actions() const { return m_actions; }
    ListView* references() const { return m_references; }
    // "NPC资料", its fields indexed like the NPC table's.
    const FormBinder& npcFields() const { return *m_npcFields; }
    // "名称:" and "脚本入口ID:".
    const FormBinder& entryFields() const { return *m_entry; }
    QComboBox* mapBox() const { return m_maps; }
    QPlainTextEdit* lineField() const { return m_line; }

    // "读取NPC列表".
    void readNpcs();
    // "修改" of "NPC资料".
    void modifyNpc();
    // "读取怪物列表" and "读取物品列表".
    void readMonsters();
    void readGoods();

private:
    void startNpcLoad();
    void startReferenceLoad(ListLoad load);
    void showNpc(int row);
    void showDetails(const NpcDetails& details);
    void fillMaps(const std::vector<Cells>& rows);
    void selectMap();

    PanelContext& m_context;
    ListView* m_npcs = nullptr;
    ListView* m_dialogue = nullptr;
    ListView* m_actions = nullptr;
    ListView* m_references = nullptr;
    std::unique_ptr<FormBinder> m_npcFields;
    std::unique_ptr<FormBinder> m_entry;
    QComboBox* m_maps = nullptr;
    QPlainTextEdit* m_line = nullptr;
    QPushButton* m_modify = nullptr;
    QPointer<ListLoader> m_npcLoad;
    QPointer<ListLoader> m_referenceLoad;
    std::string m_mapId;     // the map of the NPC shown
    bool m_mapFound = false; // whether a map has that id
};

} // namespace orvane
