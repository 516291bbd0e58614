// The window "同步数据" opened by "校正服务端", through the real main window against the test database:
// the direction and the guard first, the preview and its question before anything changes, the closing
// message with what failed, the progress while a run goes, and closing the window in the middle of a run.

#include "ItemFileBytes.h"
#include "UiHarness.h"
#include "clientfiles/ItemEditing.h"
#include "clientfiles/ItemTable.h"
#include "clientfiles/SyncWindow.h"
#include "core/Gbk.h"
#include "core/TextNumbers.h"
#include "ui/ListView.h"

#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <map>

using namespace orvane;
using namespace orvane::test;

namespace {

// The tests use item ids below 100000, which the demo data does not, and take their rows away again.
constexpr const char* kOwnRows = "id < 100000";

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

std::string record(int32_t id, const std::string& name, const std::map<ItemField, int64_t>& numbers) {
    ItemValues values;
    values.set(ItemField::Id, id).set(ItemField::Name, name);
    for (const auto& [field, number] : numbers) values.set(field, number);
    return *buildItemRecord(values, kItemRecordSize);
}

std::shared_ptr<const ItemTable> tableOf(const std::vector<std::string>& records) {
    std::vector<int32_t> index;
    for (const auto& r : records) index.push_back(recordId(r));
    auto table = std::make_shared<ItemTable>();
    table->loadItemBytes(itemFile(static_cast<int32_t>(records.size()), index, records), kItemRecordSize);
    return table;
}

} // namespace

class SyncWindowUiTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void directionAndGuardComeFirst();
    void previewAsksBeforeTheClientTableChanges();
    void failedUpdatesAreCountedAndNamed();
    void progressIsLiveAndClosingStopsAfterTheCurrentItem();

private:
    struct Window {
        UiHarness h;
        DatabaseSession checks;
        ConnectionPtr check;

        bool start(bool connected = true) {
            if (!h.start() || (connected && !h.connect())) return false;
            h.window->showNavigationItem(11);
            check = connectGame(checks);
            return check != nullptr;
        }
        void exec(const std::string& sql) {
            if (!DatabaseSession::execute(check, sql)) QFAIL(qPrintable(toQ(sql + ": " + check->lastError())));
        }
        std::string price(int32_t id) {
            return queryValue(check, "select price from cq_itemtype where id=" + decimalText(id));
        }
        // The question after the preview: its summary, then whether to go on.
        void expectQuestion(const char* summary, bool yes) {
            h.prompter.expectYesNo((std::string(summary) + "\n\n是否开始同步？").c_str(), "同步数据", yes);
        }
        std::shared_ptr<const ItemTable> table() const { return h.state.itemTable.snapshot(); }
        ListView* itemList() const { return h.find<ListView>("ItemList"); }
        void click(const char* button) { QTest::mouseClick(h.find<QPushButton>(button), Qt::LeftButton); }

        // Presses "校正服务端" and, while the window is up, runs `act` on it; closes it afterwards if
        // `act` left it open. False when no window opened.
        bool withSyncWindow(const std::function<void(SyncWindow&)>& act) {
            bool opened = false;
            QTimer::singleShot(0, h.window.get(), [&] {
                auto* window = h.window->findChild<SyncWindow*>("SyncWindow");
                if (!window || !window->isVisible()) return;
                opened = true;
                act(*window);
                if (window->isVisible()) window->close();
            });
            click("SyncButton");
            QCoreApplication::processEvents(); // the timer runs here when nothing opened
            return opened;
        }
    };

    // Clicks the option's circle (the button is wider than its caption).
    static void choose(SyncWindow& w, const char* option) {
        auto* button = w.findChild<QRadioButton*>(option);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
        QVERIFY(button->isChecked());
    }
    static void startSync(SyncWindow& w) {
        QTest::mouseClick(w.findChild<QPushButton*>("StartSyncButton"), Qt::LeftButton);
    }
    // Waits until the window is idle again (the run ended or the answer was No) or closed.
    static bool settled(SyncWindow& w) {
        return QTest::qWaitFor([&] { return !w.busy() || !w.isVisible(); }, 20000);
    }
    // Starts a run whose answers are scripted and waits for its end; true when the window closed.
    static bool runClosesTheWindow(SyncWindow& w) {
        startSync(w);
        return settled(w) && !w.isVisible();
    }
    static QString percentText(SyncWindow& w) { return w.findChild<QLabel*>("SyncPercentLabel")->text(); }
    static std::vector<Cells> previewRows(SyncWindow& w) {
        auto* list = w.findChild<ListView*>("SyncPreviewList");
        std::vector<Cells> rows;
        for (int r = 0; r < list->rowCount(); ++r) rows.push_back(list->rowCells(r));
        return rows;
    }
};

void SyncWindowUiTest::init() {
    DatabaseSession session;
    ConnectionPtr c = connectGame(session);
    QVERIFY(DatabaseSession::execute(c, "drop trigger if exists refuse_some_updates"));
    QVERIFY(DatabaseSession::execute(c, std::string("delete from cq_itemtype where ") + kOwnRows));
}

void SyncWindowUiTest::cleanup() { init(); }

// Without a direction only "请选择数据同步方向"; with one but not connected only the guard's message;
// neither touches the table. Connected, an empty table sends nothing, tells that it is done, and the
// window closes; a database that cannot be read is told and the window stays.
void SyncWindowUiTest::directionAndGuardComeFirst() {
    Window w;
    QVERIFY(w.start(false));
    const auto table = tableOf({record(1001, gbk("剑"), {{ItemField::Price, 100}})});
    w.h.state.itemTable.replace(table);

    QVERIFY(w.withSyncWindow([&](SyncWindow& s) {
        QCOMPARE(s.windowTitle(), u("同步数据"));
        QVERIFY(!s.findChild<QRadioButton*>("SyncToClientOption")->isChecked());
        QVERIFY(!s.findChild<QRadioButton*>("SyncToDatabaseOption")->isChecked());
        QCOMPARE(s.findChild<QPushButton*>("StartSyncButton")->text(), u("开始同步"));
        QCOMPARE(s.findChild<QLabel*>("SyncWarningLabel")->text(), u("注意:同步时将清除客户端在数据库内没有的物品"));
        QCOMPARE(s.findChild<QProgressBar*>("SyncProgressBar")->value(), 0);
        QCOMPARE(percentText(s), QString());

        w.h.prompter.expectMessage("请选择数据同步方向", "信息：", MessageIcon::Information);
        startSync(s);
        VERIFY_PROMPTER(w.h);
        choose(s, "SyncToClientOption");
        w.h.prompter.expectMessage("请先连接数据库", "工具提示", MessageIcon::Error);
        startSync(s);
        VERIFY_PROMPTER(w.h);
        QVERIFY(!s.busy());
        QVERIFY(s.isVisible());
    }));
    QCOMPARE(w.table(), table);

    QVERIFY(w.h.connect());
    w.h.state.itemTable.replace(std::make_shared<const ItemTable>());
    bool closed = false;
    QVERIFY(w.withSyncWindow([&](SyncWindow& s) {
        choose(s, "SyncToDatabaseOption");
        w.h.prompter.expectMessage(
            "同步完成,请及时保存数据!\n"
            "已同步0个物品（其中0个有改动），0个物品在数据库中没有ID和名称都相同的记录，未同步。",
            "完成", MessageIcon::Information);
        closed = runClosesTheWindow(s);
        QCOMPARE(percentText(s), u("100%"));
    }));
    QVERIFY(closed);
    VERIFY_PROMPTER(w.h);

    // A game database without cq_itemtype: told so, nothing changes, and the window stays for another try.
    w.h.setText("MsgSQLDB", "account");
    w.h.state.itemTable.replace(table);
    QVERIFY(w.withSyncWindow([&](SyncWindow& s) {
        choose(s, "SyncToClientOption");
        w.h.prompter.expectMessage("读取cq_itemtype失败，同步没有执行，没有修改任何数据：Table "
                                   "'account.cq_itemtype' doesn't exist",
                                   "工具提示", MessageIcon::Error);
        startSync(s);
        QVERIFY(settled(s));
        QVERIFY(s.isVisible());
        QVERIFY(s.findChild<QPushButton*>("StartSyncButton")->isEnabled());
    }));
    VERIFY_PROMPTER(w.h);
    QCOMPARE(w.table(), table);
}

// Database to client with the records 1001 "剑" and 1002 "盾" and a row 1003 whose attack is too large
// for the client: the preview lists what would change and asks; No changes nothing. Yes rewrites 1001
// only, says that 1003 failed and why, and closes; the item list shows the new values after "刷新".
void SyncWindowUiTest::previewAsksBeforeTheClientTableChanges() {
    Window w;
    QVERIFY(w.start());
    w.exec("insert into cq_itemtype set id=1001,name='" + gbk("剑") + "',price=500,req_level=300");
    w.exec("insert into cq_itemtype set id=1003,name='" + gbk("弓") + "',price=9,attack_max=70000");
    const auto table =
        tableOf({record(1001, gbk("剑"), {{ItemField::Price, 100}, {ItemField::ReqLevel, 1}}),
                 record(1002, gbk("盾"), {{ItemField::Price, 7}}), record(1003, gbk("弓"), {{ItemField::Price, 8}})});
    w.h.state.itemTable.replace(table);
    w.click("RefreshButton");
    ListView* list = w.itemList();
    QCOMPARE(list->rowCount(), 3);
    const int priceCell = itemListCell(ItemField::Price), levelCell = itemListCell(ItemField::ReqLevel);

    const char* const summary = "共有2个物品在数据库中有ID和名称都相同的记录，其中1个的数值将改写到客户端。\n"
                                "1个物品在数据库中没有ID和名称都相同的记录，不会同步。\n"
                                "1个物品在数据库中的数值超出客户端字段的范围，将保持不变。";
    const std::vector<Cells> preview = {
        {"1001", gbk("剑"), gbk("金币(price) 100→500，等级(req_level) 1→300")},
        {"1003", gbk("弓"), gbk("攻击H(attack_max) 在数据库中为70000，超出客户端字段的范围，不同步")},
    };
    bool closed = false;
    QVERIFY(w.withSyncWindow([&](SyncWindow& s) {
        choose(s, "SyncToClientOption");
        w.expectQuestion(summary, false);
        startSync(s);
        QVERIFY(settled(s));
        VERIFY_PROMPTER(w.h);
        QVERIFY(s.isVisible());
        QVERIFY(s.findChild<QPushButton*>("StartSyncButton")->isEnabled());
        QCOMPARE(w.table(), table);
        QCOMPARE(previewRows(s), preview);

        w.expectQuestion(summary, true);
        w.h.prompter.expectMessage(
            "同步没有全部完成：1个物品同步失败。\n"
            "已同步1个物品（其中1个有改动），1个物品在数据库中没有ID和名称都相同的记录，未同步。\n"
            "同步失败的物品：1003\n"
            "1003 弓：攻击H(attack_max) 在数据库中为70000，超出客户端字段的范围\n"
            "已同步的数据请及时保存!",
            "工具提示", MessageIcon::Error);
        closed = runClosesTheWindow(s);
    }));
    QVERIFY(closed);
    VERIFY_PROMPTER(w.h);

    const auto after = w.table();
    QCOMPARE(after->count(), 3);
    std::string expected(table->recordAt(0));
    put(expected, 36, le32(500));
    put(expected, 22, "\x2C\x01");
    QCOMPARE(hex(after->recordAt(0)), hex(expected));
    QCOMPARE(after->recordAt(1), table->recordAt(1));
    QCOMPARE(after->recordAt(2), table->recordAt(2));
    // The list shows the table as it was until it is refreshed.
    QCOMPARE(list->cell(0, priceCell), std::string("100"));
    w.click("RefreshButton");
    QCOMPARE(list->cell(0, priceCell), std::string("500"));
    QCOMPARE(list->cell(0, levelCell), std::string("300"));
    QCOMPARE(list->cell(2, priceCell), std::string("8"));
}

// Client to database: a name with a quote goes through like any other; an update the server refuses is
// counted and named with the server's words, and the row keeps its values.
void SyncWindowUiTest::failedUpdatesAreCountedAndNamed() {
    Window w;
    QVERIFY(w.start());
    w.exec("insert into cq_itemtype set id=1001,name='it\\'s',price=500");
    w.exec("insert into cq_itemtype set id=1002,name='" + gbk("盾") + "',price=500");
    w.exec("create trigger refuse_some_updates before update on cq_itemtype for each row "
           "if new.id = 1002 then signal sqlstate '45000' set message_text = 'no changes to 1002'; end if");
    w.h.state.itemTable.replace(
        tableOf({record(1001, "it's", {{ItemField::Price, 1}}), record(1002, gbk("盾"), {{ItemField::Price, 2}})}));

    QVERIFY(w.withSyncWindow([&](SyncWindow& s) {
        choose(s, "SyncToDatabaseOption");
        w.expectQuestion("共有2个物品在数据库中有ID和名称都相同的记录，其中2个的数值将写入数据库。", true);
        w.h.prompter.expectMessage(
            "同步没有全部完成：1个物品同步失败。\n"
            "已同步1个物品（其中1个有改动），0个物品在数据库中没有ID和名称都相同的记录，未同步。\n"
            "同步失败的物品：1002\n"
            "服务器返回：no changes to 1002",
            "工具提示", MessageIcon::Error);
        QVERIFY(runClosesTheWindow(s));
    }));
    VERIFY_PROMPTER(w.h);
    QCOMPARE(w.price(1001), std::string("1"));
    QCOMPARE(w.price(1002), std::string("500"));
}

// Seven items to write, the fourth held up by another client's lock: the bar and the label stand at 42
// while the window stays responsive and "开始同步" is disabled. Closing the window then asks the run to
// stop: the held item is finished once the lock goes, the rest is not written, the message says so and
// the window closes.
void SyncWindowUiTest::progressIsLiveAndClosingStopsAfterTheCurrentItem() {
    Window w;
    QVERIFY(w.start());
    std::vector<std::string> records;
    for (int32_t id = 1001; id <= 1007; ++id) {
        w.exec("insert into cq_itemtype set id=" + decimalText(id) + ",name='item" + decimalText(id) + "',price=500");
        records.push_back(record(id, "item" + decimalText(id), {{ItemField::Price, 1}}));
    }
    w.h.state.itemTable.replace(tableOf(records));
    DatabaseSession lockSession;
    ConnectionPtr locker = connectGame(lockSession);
    QVERIFY(DatabaseSession::execute(locker, "start transaction"));
    QVERIFY(DatabaseSession::execute(locker, "select price from cq_itemtype where id=1004 for update"));
    ResultPtr held = lockSession.storeResult(locker);
    lockSession.freeResult(held);

    bool closed = false;
    QVERIFY(w.withSyncWindow([&](SyncWindow& s) {
        choose(s, "SyncToDatabaseOption");
        w.expectQuestion("共有7个物品在数据库中有ID和名称都相同的记录，其中7个的数值将写入数据库。", true);
        startSync(s);
        QVERIFY(QTest::qWaitFor([&] { return percentText(s) == u("42%"); }, 20000));
        QCOMPARE(s.findChild<QProgressBar*>("SyncProgressBar")->value(), 42);
        QVERIFY(s.busy());
        QVERIFY(!s.findChild<QPushButton*>("StartSyncButton")->isEnabled());
        QVERIFY(!s.findChild<QRadioButton*>("SyncToClientOption")->isEnabled());
        VERIFY_PROMPTER(w.h);

        // The run waits for the lock; the window stays up until the item in hand is done.
        s.close();
        QTest::qWait(200);
        QVERIFY(s.isVisible());
        QCOMPARE(w.price(1003), std::string("1"));

        w.h.prompter.expectMessage(
            "同步已中止。\n"
            "已同步4个物品（其中4个有改动），3个物品未处理，0个物品在数据库中没有ID和名称都相同的记录，"
            "未同步。",
            "信息：", MessageIcon::Information);
        QVERIFY(DatabaseSession::execute(locker, "rollback"));
        QVERIFY(settled(s));
        closed = !s.isVisible();
    }));
    QVERIFY(closed);
    VERIFY_PROMPTER(w.h);
    for (int32_t id = 1001; id <= 1007; ++id) QCOMPARE(w.price(id), std::string(id <= 1004 ? "1" : "500"));
}

QTEST_MAIN(SyncWindowUiTest)
#include "SyncWindowUiTest.moc"
