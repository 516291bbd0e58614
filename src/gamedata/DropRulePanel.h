#pragma once
// The page "爆率设置": the drop rules (monster name and rule id, the rest in hidden cells), the
// fifteen item slots of the rule picked, the item picker (equipment or items) whose double click puts
// an item into the selected slot, the monster picker, the monster's eight drop settings and the rule's
// chance. A double click on a slot empties it.
//
// Every database step runs on the worker pool. Look-ups that answer after the operator picked another
// rule are dropped; slot and chance changes run one after another, in the order the operator asked for
// them, so the screen always ends where the database does.

#include "gamedata/DropRules.h"

#include <QPointer>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>

class QLineEdit;

namespace orvane {

class FormBinder;
class ListLoader;
class ListView;
class PanelContext;
struct ListLoad;

class DropRulePanel : public QWidget {
    Q_OBJECT
public:
    explicit DropRulePanel(PanelContext& context, QWidget* parent = nullptr);
    ~DropRulePanel() override;

    ListView* ruleList() const { return m_rules; }
    ListView* slotList() const { return m_slotRows; }
    ListView* itemPicker() const { return m_items; }
    ListView* monsterPicker() const { return m_monsters; }
    ItemPickerMode itemPickerMode() const { return m_itemMode; }

    // "读取".
    void readRules();
    // A rule row was picked: its slots, its monster's drop settings and its chance.
    void showRule(int row);
    // Double click in the slot list: the selected slot is emptied.
    void clearSlot();
    // Double click in the item picker: the picked item goes into the selected slot.
    void assignSlot();
    // "修改": "当前怪物爆率" becomes the selected rule's chance.
    void modifyChance();
    // "装备列表" / "物品列表".
    void loadItemPicker(ItemPickerMode mode);
    // "怪物列表".
    void loadMonsters();

    // A load, a look-up or a change is still running.
    bool busy() const;

private:
    // Runs on a worker; answers what the UI thread does with the outcome.
    using Change = std::function<std::function<void()>(DatabaseSession& session, const ConnectionSettings& settings)>;

    void startLoad(QPointer<ListLoader>& slot, ListView* list, ListLoad load);
    void startRuleLoad();
    void queueChange(Change change);
    void startNextChange();
    void applySlotChange(const SlotChange& change, const std::string& ruleId);
    void search(QLineEdit* field, ListView* list);
    Cells selectedCells(ListView* list) const;
    void tell(const std::optional<Message>& message);

    PanelContext& m_context;
    ListView* m_rules = nullptr;
    ListView* m_slotRows = nullptr;
    ListView* m_items = nullptr;
    ListView* m_monsters = nullptr;
    std::unique_ptr<FormBinder> m_drop; // the eight drop settings
    std::unique_ptr<FormBinder> m_rate; // "当前怪物爆率"
    QLineEdit* m_ruleSearch = nullptr;
    QLineEdit* m_itemSearch = nullptr;
    QLineEdit* m_monsterSearch = nullptr;
    ItemPickerMode m_itemMode = ItemPickerMode::Equipment;

    QPointer<ListLoader> m_ruleLoad;
    QPointer<ListLoader> m_itemLoad;
    QPointer<ListLoader> m_monsterLoad;
    // The rule whose slots the slot list shows (none while a pick is on its way).
    std::optional<std::string> m_slotRule;
    std::deque<Change> m_changes;
    bool m_changeRunning = false;
};

} // namespace orvane
