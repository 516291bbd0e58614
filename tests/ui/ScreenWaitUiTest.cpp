// A write that waits on the server leaves the window answering. A second connection holds the table
// (as a game server does while it saves) while the operator writes from each screen that writes: the
// click returns at once, the screen shows it is busy and refuses a second run, the screen's thread
// handles what is posted to it within 100 ms throughout, and once the table is free the write goes
// through and the screen says what it always said. 取消 during such a wait stops the statement, and the
// screen reports the failure.

#include "UiHarness.h"
#include "accounts/CharacterPanel.h"
#include "core/Gbk.h"
#include "core/IniFile.h"
#include "gamedata/DropRulePanel.h"
#include "gamedata/DropRules.h"
#include "gamedata/EditorPanel.h"
#include "gamedata/NpcPanel.h"
#include "gamedata/NpcScripts.h"
#include "ui/ListView.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QtTest>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

using namespace orvane;
using namespace orvane::test;

namespace {

// Holds a table of the game database (or of another database named by its key) locked on a connection of its own until
// released, or for at most `longest` (so that a screen that waits on its own thread does not hang the test for good).
class TableLock {
public:
    TableLock(std::string table, std::chrono::milliseconds longest, SettingKey database = SettingKey::MsgSQLDB)
        : m_thread([this, table = std::move(table), longest, database] { hold(table, longest, database); }) {}
    ~TableLock() {
        release();
        m_thread.join();
    }
    bool locked() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_state != State::Starting; });
        return m_state == State::Locked;
    }
    void release() {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    enum class State { Starting, Locked, Failed };
    void hold(const std::string& table, std::chrono::milliseconds longest, SettingKey database) {
        DatabaseSession session;
        ConnectionPtr c = session.openConnection(serverSettings(), SettingKey::AccSQLHost, database);
        const bool ok = c && DatabaseSession::execute(c, "LOCK TABLES " + table + " WRITE");
        std::unique_lock lock(m_mutex);
        m_state = ok ? State::Locked : State::Failed;
        m_changed.notify_all();
        m_changed.wait_for(lock, longest, [this] { return m_released; });
        if (ok) DatabaseSession::execute(c, "UNLOCK TABLES");
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    State m_state = State::Starting;
    bool m_released = false;
    std::thread m_thread;
};

// Posts to the screen's thread every 50 ms for `span` and answers the longest an answer took.
qint64 longestAnswer(QObject* target, std::chrono::milliseconds span) {
    QElapsedTimer all;
    all.start();
    qint64 longest = 0;
    while (all.elapsed() < span.count()) {
        QElapsedTimer one;
        one.start();
        bool handled = false;
        QMetaObject::invokeMethod(
            target, [&handled] { handled = true; }, Qt::QueuedConnection);
        if (!QTest::qWaitFor([&handled] { return handled; }, 5000)) return 5000;
        longest = std::max(longest, one.elapsed());
        QTest::qWait(50);
    }
    return longest;
}

void pickRow(ListView* list, int row) {
    list->setSelectedRow(row);
    UiHarness::settle();
}

bool setField(UiHarness& h, const char* objectName, const char* utf8) {
    auto* field = h.find<QLineEdit>(objectName);
    if (!field) return false;
    field->setText(QString::fromUtf8(utf8));
    return true;
}

// A button is clicked; a combo box gets its last entry chosen with the keyboard.
bool click(UiHarness& h, const char* objectName) {
    auto* control = h.find<QWidget>(objectName);
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_End);
        return true;
    }
    if (!qobject_cast<QAbstractButton*>(control)) return false;
    QTest::mouseClick(control, Qt::LeftButton, {},
                      qobject_cast<QCheckBox*>(control) ? QPoint(6, control->height() / 2) : control->rect().center());
    return true;
}

// Reads an editor's list, picks its first row and types into one field; the id of that row in `id`.
std::function<bool(UiHarness&, std::string&)> editorRow(const char* panel, const char* readButton, const char* idField,
                                                        const char* field, const char* text) {
    return [=](UiHarness& h, std::string& id) {
        auto* editor = h.find<EditorPanel>(panel);
        if (!editor || !click(h, readButton) || !UiHarness::settle() || editor->list()->rowCount() == 0) return false;
        pickRow(editor->list(), 0);
        id = h.find<QLineEdit>(idField)->text().toStdString();
        return !field || setField(h, field, text);
    };
}

// Finds a character by its name on the character page.
std::function<bool(UiHarness&, std::string&)> characterByName(const char* name, const char* characterId) {
    return [=](UiHarness& h, std::string& id) {
        id = characterId;
        return setField(h, "CharacterNameField", name) && click(h, "QueryByNameButton") && UiHarness::settle();
    };
}

// What the table holds for the row afterwards.
std::function<std::string(const std::string&)> stored(const char* table, const char* column, const char* key = "id") {
    return [=](const std::string& id) {
        return gameValue(std::string("select ") + column + " from " + table + " where " + key + "=" + id);
    };
}

struct WriteCase {
    int navigationItem;
    const char* lockedTable;
    std::function<bool(UiHarness&, std::string& id)> prepare;
    const char* control; // clicked
    const char* message; // shown afterwards (UTF-8), nullptr: nothing
    const char* caption;
    std::function<std::string(const std::string& id)> afterwards;
    const char* expected;
    MessageIcon icon = MessageIcon::None;
    SettingKey lockedDatabase = SettingKey::MsgSQLDB;
};

std::vector<std::pair<const char*, WriteCase>> writeCases() {
    const char* tip = "工具提示";
    const char* info = "信息：";
    return {
        {"monster modify",
         {2, "cq_monstertype",
          editorRow("MonsterPanel", "MonsterReadButton", "MonsterIdField", "MonsterLifeField", "4321"),
          "MonsterModifyButton", "修改成功", tip, stored("cq_monstertype", "life"), "4321"}},
        {"monster delete",
         {2, "cq_monstertype", editorRow("MonsterPanel", "MonsterReadButton", "MonsterIdField", nullptr, nullptr),
          "MonsterDeleteButton", "删除成功", info, stored("cq_monstertype", "count(*)"), "0"}},
        {"item type modify",
         {3, "cq_itemtype",
          editorRow("ItemTypePanel", "ItemTypeReadButton", "ItemTypeIdField", "ItemTypePriceField", "4321"),
          "ItemTypeModifyButton", "修改成功", tip, stored("cq_itemtype", "price"), "4321"}},
        {"item addition modify",
         {4, "cq_itemaddition",
          editorRow("ItemAdditionPanel", "AdditionReadButton", "AdditionIdField", "AdditionLifeField", "4321"),
          "AdditionModifyButton", "修改成功", tip, stored("cq_itemaddition", "life"), "4321"}},
        {"lottery delete",
         {5, "cq_lottery", editorRow("LotteryPanel", "LotteryReadButton", "LotteryIdField", nullptr, nullptr),
          "LotteryDeleteButton", "删除成功", info, stored("cq_lottery", "count(*)"), "0"}},
        {"generator modify",
         {6, "cq_generator",
          editorRow("GeneratorPanel", "GeneratorReadButton", "GeneratorIdField", "GeneratorRestSecsField", "77"),
          "GeneratorModifyButton", "修改成功", tip, stored("cq_generator", "rest_secs"), "77"}},
        {"tip modify",
         {8, "cq_action", editorRow("TipEditor", "TipReadButton", "TipKeyField", "TipTextField", "tip text"),
          "TipModifyButton", "修改成功", info, stored("cq_action", "param"), "tip text"}},
        {"npc modify",
         {7, "cq_npc",
          [](UiHarness& h, std::string& id) {
              auto* panel = h.find<NpcPanel>("NpcPanel");
              if (!panel || !click(h, "NpcReadButton") ||
                  !QTest::qWaitFor([&] { return panel->npcs()->rowCount() > 0; }, 10000))
                  return false;
              pickRow(panel->npcs(), panel->npcs()->findRow(kNpcId, "10002"));
              id = "10002";
              return setField(h, "NpcXField", "331");
          },
          "NpcModifyButton", "恭喜你修改成功了", tip, stored("cq_npc", "cellx"), "331"}},
        {"drop chance modify",
         {1, "cq_dropitemrule",
          [](UiHarness& h, std::string& id) {
              auto* panel = h.find<DropRulePanel>("DropRulePanel");
              if (!panel || !click(h, "DropReadButton") ||
                  !QTest::qWaitFor([&] { return !panel->busy() && panel->ruleList()->rowCount() > 0; }, 10000))
                  return false;
              panel->ruleList()->setSelectedRow(0);
              if (!QTest::qWaitFor([&] { return !panel->busy(); }, 10000)) return false;
              id = panel->ruleList()->cell(0, kRuleId);
              return setField(h, "DropChanceField", "321");
          },
          "DropModifyButton", "修改成功", tip, stored("cq_dropitemrule", "chance"), "321"}},
        {"character modify",
         {0, "cq_user",
          [](UiHarness& h, std::string& id) {
              id = "10000003";
              return setField(h, "AccountSearchField", "xiao") && click(h, "QueryByAccountButton") &&
                     UiHarness::settle() && setField(h, "MoneyField", "777");
          },
          "ModifyCharacterButton", "恭喜你修改成功了", tip, stored("cq_user", "money"), "777"}},
        {"character gm box",
         {0, "cq_user", characterByName("[新手]飞鱼", "10000006"), "GmCheckBox", nullptr, nullptr,
          stored("cq_user", "hex(name)"), nullptr}},
        {"character profession",
         {0, "cq_user", characterByName("流光小号", "10000002"), "ProfessionCombo", "恭喜你修改成功了", tip,
          stored("cq_user", "profession"), "30"}},
        {"registration",
         {0, "account",
          [](UiHarness& h, std::string& id) {
              id = "lockguy";
              writeProfileString(h.dir / "GetDataBase.ini", "DataBase", "PasswordSalt", "abcdefghijklmno");
              return setField(h, "RegisterAccountField", "lockguy") && setField(h, "RegisterPasswordField", "secret") &&
                     setField(h, "RegisterSuperCodeField", "424242");
          },
          "RegisterButton", "注册成功！", tip,
          [](const std::string& name) {
              DatabaseSession session;
              return queryValue(connectAccount(session), "select count(*) from account where name='" + name + "'");
          },
          "1", MessageIcon::Information, SettingKey::MsgSQLDC}},
    };
}

} // namespace

class ScreenWaitUiTest : public QObject {
    Q_OBJECT
private slots:
    void init() { reloadDemoData(); }
    void writeWaitingOnALockLeavesTheWindowAnswering_data();
    void writeWaitingOnALockLeavesTheWindowAnswering();
    void cancelStopsAWaitingWrite();
};

void ScreenWaitUiTest::writeWaitingOnALockLeavesTheWindowAnswering_data() {
    QTest::addColumn<int>("index");
    int index = 0;
    for (const auto& [name, c] : writeCases()) QTest::newRow(name) << index++;
}

void ScreenWaitUiTest::writeWaitingOnALockLeavesTheWindowAnswering() {
    QFETCH(int, index);
    const WriteCase c = writeCases()[static_cast<std::size_t>(index)].second;
    UiHarness h;
    QVERIFY(h.start());
    QVERIFY(h.connect());
    h.window->showNavigationItem(c.navigationItem);
    std::string id;
    QVERIFY(c.prepare(h, id));
    QVERIFY(!id.empty());
    VERIFY_PROMPTER(h);
    const int shownBefore = h.prompter.shown();

    TableLock lock(c.lockedTable, std::chrono::milliseconds(6000), c.lockedDatabase);
    QVERIFY(lock.locked());
    if (c.message) h.prompter.expectMessage(c.message, c.caption, c.icon);
    QElapsedTimer clickTime;
    clickTime.start();
    QVERIFY(click(h, c.control));
    QVERIFY2(clickTime.elapsed() < 100, qPrintable(QString("the click took %1 ms").arg(clickTime.elapsed())));

    // Busy: the control cannot start a second run, and after a moment 取消 is offered.
    QVERIFY(!h.find<QWidget>(c.control)->isEnabled());
    const qint64 longest = longestAnswer(h.window.get(), std::chrono::milliseconds(kCancelOfferDelayMs + 500));
    QVERIFY2(longest < 100, qPrintable(QString("an event waited %1 ms").arg(longest)));
    auto* offer = h.window->findChild<QPushButton*>("CancelWaitButton");
    QVERIFY(offer && offer->isVisible());
    QCOMPARE(h.prompter.shown(), shownBefore); // nothing is told before the server answered

    lock.release();
    QVERIFY(UiHarness::settle());
    VERIFY_PROMPTER(h);
    QVERIFY(h.find<QWidget>(c.control)->isEnabled());
    QVERIFY(!offer->isVisible());
    const std::string now = c.afterwards(id);
    if (c.expected)
        QCOMPARE(QString::fromStdString(now), QString::fromUtf8(c.expected));
    else // the GM box: the name carries the tag now
        QVERIFY2(QByteArray::fromHex(QByteArray::fromStdString(now)).endsWith("[PM]"), now.c_str());
}

// 取消 while a Modify waits on a locked table: the server stops the statement, the row stays as it
// was, and the screen says the write failed (it did) and why, without waiting for the lock.
void ScreenWaitUiTest::cancelStopsAWaitingWrite() {
    UiHarness h;
    QVERIFY(h.start());
    QVERIFY(h.connect());
    h.window->showNavigationItem(2);
    std::string id;
    QVERIFY(editorRow("MonsterPanel", "MonsterReadButton", "MonsterIdField", "MonsterLifeField", "4321")(h, id));
    const std::string before = gameValue("select life from cq_monstertype where id=" + id);

    TableLock lock("cq_monstertype", std::chrono::milliseconds(20000));
    QVERIFY(lock.locked());
    QVERIFY(click(h, "MonsterModifyButton"));
    QPushButton* offer = nullptr;
    QVERIFY(QTest::qWaitFor(
        [&] {
            offer = h.window->findChild<QPushButton*>("CancelWaitButton");
            return offer && offer->isVisible();
        },
        kCancelOfferDelayMs * 3));
    h.prompter.expectMessage("修改失败\nQuery execution was interrupted", "工具提示", MessageIcon::None);
    QElapsedTimer cancelled;
    cancelled.start();
    QTest::mouseClick(offer, Qt::LeftButton);
    QVERIFY(UiHarness::settle(10000));
    QVERIFY2(cancelled.elapsed() < 5000, "the write waited for the lock instead of stopping");
    VERIFY_PROMPTER(h);
    QVERIFY(h.find<QPushButton>("MonsterModifyButton")->isEnabled());
    lock.release();
    QCOMPARE(gameValue("select life from cq_monstertype where id=" + id), before);
}

QTEST_MAIN(ScreenWaitUiTest)
#include "ScreenWaitUiTest.moc"
