// The shopping-list controller on a seeded database: which tabs show and
// which one is current, the order of entries, the bill made for bought
// entries (alone or several together), reopening a bought entry, and the
// list deletions with their entries moved or removed.
#include "features/functions/shopping/shopping_controller.h"
#include "features/functions/shopping/shopping_group_choose_sheet.h"
#include "features/functions/shopping/shopping_group_controller.h"

#include "core/db/app_database.h"
#include "core/db/change_stream.h"
#include "core/db/beans/shopping_records.h"
#include "core/db/daos/shopping_bean_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/common_group_manager.h"
#include "features/functions/shopping/shopping_chip.h"
#include "platform/key_value_store.h"
#include "support/bill_fixture.h"
#include "support/dialog_test_window.h"
#include "support/recording_toasts.h"
#include "support/test_database.h"
#include "widgets/dialogs/standard_dialog_views.h"
#include "widgets/dialogs/text_field_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/zy_text_button.h"

#include <gtest/gtest.h>

namespace ShoppingControllerTests {

// Gives the tests a freshly opened database and replaces the two places where ShoppingController
// would ask the user something larger: the bill editor and the list chooser. Confirmation alerts
// and action sheets stay real and are answered by clicks in the test window. Both replacements are
// static hooks that point back at this fixture, so SetUp and TearDown have to set and clear them
// as a pair.
class ShoppingControllerTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the group manager is initialised afterwards against
        // the database it opens.
        FreshDatabaseTest::SetUp();
        awaitTask(CommonGroupManager::instance().init());
        // The remembered tab is kept in the key-value store, not in the database, so a fresh
        // database does not reset it. An id left from an earlier test could otherwise decide the
        // first tab here.
        KeyValueStore::instance().remove(QString::fromLatin1(ShoppingController::kGroupIdKey));
        setToastPresenter(&toasts);
        // Stands in for the editor. The bill is recorded before saveOffered is looked at, so
        // offered also counts the times the editor was closed without saving. An empty result
        // means closed; otherwise the bill is really stored and comes back with its rid, which the
        // entries then link to.
        ShoppingController::setBillEditorOpener([this](QWidget *, BillBean bill) -> QCoro::Task<std::optional<BillBean>> {
            offered.append(bill);
            if (!saveOffered)
                co_return std::nullopt;
            bill.rid = saveBill(bill);
            co_return bill;
        });
        ShoppingController::setGroupChooser(
            [this](QWidget *, std::optional<qint64>, std::optional<qint64> exclude) -> QCoro::Task<std::optional<ShoppingGroup>> {
                // Notes which list the caller asked to leave out, with -1 for none, so a test can
                // check both the value and how often the chooser was opened.
                excluded.append(exclude.value_or(-1));
                std::optional<ShoppingGroup> answer = chooserAnswer;
                co_return answer;
            });
    }
    void TearDown() override
    {
        window.waitUntilClear();
        // The hooks captured this fixture object, which is gone once the test ends, so they are
        // emptied before that. The window is waited for first, while hooks and database are still
        // in place.
        ShoppingController::setBillEditorOpener({});
        ShoppingController::setGroupChooser({});
        KeyValueStore::instance().remove(QString::fromLatin1(ShoppingController::kGroupIdKey));
        setToastPresenter(nullptr);
        FreshDatabaseTest::TearDown();
    }

    // Creates the list through the manager and returns its new id. An archived list differs only
    // by del = 1. Events are drained before returning so that change notices reach listeners, such
    // as a living controller, before the caller checks anything.
    static qint64 addList(const QString &name, bool archived = false)
    {
        CommonGroupBean group;
        group.type = 3;
        group.name = name;
        if (archived)
            group.del = 1;
        const qint64 id = *CommonGroupManager::instance().updateGroup(group).cmgid;
        drainEvents();
        return id;
    }
    // Inserts the entry as given, so a test can start from states the normal flow would not
    // produce, such as a done entry linked to a missing bill.
    static qint64 addEntry(ShoppingBean entry)
    {
        const qint64 sid = dbInstance().dao<ShoppingBeanDao>().insertFn(entry);
        drainEvents();
        return sid;
    }
    // Shorthand for an entry that is still to do. Without cmgid it belongs to no list, which is
    // what brings up the 默认 tab.
    static qint64 addEntry(const QString &name, std::optional<qint64> cmgid = std::nullopt)
    {
        ShoppingBean entry;
        entry.name = name;
        entry.cmgid = cmgid;
        return addEntry(entry);
    }
    // Reads the entry anew on each call, so checks see the stored state and not an old copy. For a
    // missing sid, value(0) yields a default-constructed bean with empty optionals, so a deletion
    // has to be checked with entriesOf(...).isEmpty() instead.
    static ShoppingBean entry(qint64 sid) { return ShoppingController::entriesOf({sid}).value(0); }
    static QStringList tabNames(const ShoppingController &controller)
    {
        QStringList names;
        for (const ShoppingGroup &tab : controller.groups.get())
            names.append(tab.group().name);
        return names;
    }
    static qint64 countRows(const QString &sql)
    {
        return dbInstance().database().rawQuery(sql).first().integer(QStringLiteral("n"));
    }
    // Clicks one button of the alert now open. The task that opens it must have been started but
    // not yet awaited: it runs up to the alert, this click answers it, and awaitTask then takes it
    // to its end. A failed ASSERT leaves only this helper, not the calling test.
    void answerAlert(bool ok)
    {
        auto *view = window.settledView<AlertDialogView>();
        ASSERT_NE(view, nullptr);
        // The cast gives both branches of the conditional the same pointer type.
        clickCentre(ok ? static_cast<QWidget *>(view->okButton()) : view->cancelButton());
    }
    // Same order of calls as answerAlert, but for an action sheet: the first button carrying the
    // text is clicked. Returning right after the click keeps a successful choice from reaching
    // FAIL below.
    void chooseAction(const QString &text)
    {
        auto *sheet = window.settledView<ActionSheetView>();
        ASSERT_NE(sheet, nullptr);
        for (ZyTextButton *button : sheet->itemButtons()) {
            if (labelTexts(button).contains(text)) {
                clickCentre(button);
                return;
            }
        }
        FAIL() << "no choice " << text.toStdString();
    }

    DialogTestWindow window;
    RecordingToasts toasts;
    // Bills handed to the editor, in order. The list is not emptied within a test, so size checks
    // count all offers since the test began.
    QList<BillBean> offered;
    // False makes the editor act as closed without saving; it is read when the editor opens, so
    // set it before answering the alert.
    bool saveOffered = true;
    // What the chooser returns. Empty means it was closed without a choice, which callers treat as
    // cancelled.
    std::optional<ShoppingGroup> chooserAnswer;
    QList<qint64> excluded;
};

TEST_F(ShoppingControllerTest, TabsAndTheCurrentTabFollowTheListsAndTheEntriesWithoutList)
{
    // One row of the table. Lists are named by their index because their ids exist only after the
    // row has been set up.
    struct Case
    {
        const char *name;
        QStringList lists;
        bool entryWithoutList;
        std::optional<int> storedList; // index into lists; -1 an archived list
        QStringList tabs;
        std::optional<int> current; // index into lists; none the default list, -2 the all tab
    };
    // The rows cover these rules: 默认 shows when there are entries without list or no lists at all,
    // and 全部 is put in front once there are at least two other tabs. A missing stored id equals
    // the id of 默认, which is none, so 默认 is current if it shows. If the wanted tab is absent, 全部
    // takes over, or the only tab when there is just one: A and B with nothing stored give 全部, A
    // alone gives A.
    const QList<Case> cases {
        {"no lists", {}, false, std::nullopt, {"默认"}, std::nullopt},
        {"one list", {"A"}, false, std::nullopt, {"A"}, 0},
        {"list and loose entry, none stored names 默认", {"A"}, true, std::nullopt, {"全部", "默认", "A"}, std::nullopt},
        {"two lists, none stored", {"A", "B"}, false, std::nullopt, {"全部", "A", "B"}, -2},
        {"stored list kept", {"A", "B"}, false, 1, {"全部", "A", "B"}, 1},
        {"stored list archived, two left", {"A", "B"}, false, -1, {"全部", "A", "B"}, -2},
        {"stored list archived, one left", {"A"}, false, -1, {"A"}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All rows run inside one test, so each opens its own database, and the manager is
        // initialised again so that it does not go on with the lists of the previous row.
        openFreshDatabase();
        awaitTask(CommonGroupManager::instance().init());
        QList<qint64> ids;
        for (const QString &name : c.lists)
            ids.append(addList(name));
        // Present in every row, so each expected tab list also shows that an archived list gets no
        // tab.
        const qint64 archived = addList(QStringLiteral("Old"), true);
        if (c.entryWithoutList)
            addEntry(QStringLiteral("milk"));
        KeyValueStore &store = KeyValueStore::instance();
        // Clears what the previous row may have written, since the store outlives the reopened
        // database.
        store.remove(QString::fromLatin1(ShoppingController::kGroupIdKey));
        if (c.storedList)
            store.write(QString::fromLatin1(ShoppingController::kGroupIdKey),
                        KeyValueStore::Json(*c.storedList < 0 ? archived : ids.at(*c.storedList)));
        ShoppingController controller;
        // The stored id has to be in place before this call, which settles the current tab.
        controller.init();
        drainEvents();
        EXPECT_EQ(tabNames(controller), c.tabs);
        std::optional<qint64> expected;
        // Turns the row's index into an id: 0 for 全部, the list's own id for an index, and none for
        // 默认. The row with current = 1 therefore expects the id of B.
        if (c.current)
            expected = *c.current == -2 ? 0 : ids.at(*c.current);
        EXPECT_EQ(controller.currentGroupId.get(), expected);
        // The page and the current list are separate values that must agree, or the tab bar would
        // mark one list while another is displayed.
        EXPECT_EQ(controller.pageIndex.get(), controller.indexOfGroup(expected));
    }
}

// Here the controller already exists when the entries change, so the tabs have to follow change
// notices and not just init.
TEST_F(ShoppingControllerTest, TheDefaultTabComesAndGoesWithTheEntriesWithoutList)
{
    const qint64 list = addList(QStringLiteral("A"));
    ShoppingController controller;
    controller.init();
    drainEvents();
    EXPECT_EQ(tabNames(controller), QStringList {QStringLiteral("A")});
    const qint64 loose = addEntry(QStringLiteral("milk"));
    drainEvents();
    EXPECT_EQ(tabNames(controller), (QStringList {QStringLiteral("全部"), QStringLiteral("默认"), QStringLiteral("A")}));
    ShoppingController::changeShoppingsHigh({loose}, 2);
    // Raw SQL moves the only entry into list A. The next line announces the table by hand, as the
    // controller is to learn of this change through the listener.
    dbInstance().database().execute(QStringLiteral("UPDATE shopping SET cmgid=?1"), {SqlValue(list)});
    dbInstance().changeListener().announce(QStringLiteral("shopping"));
    drainEvents();
    // With the last loose entry gone, 默认 goes, and 全部 with it, since a single list remains.
    EXPECT_EQ(tabNames(controller), QStringList {QStringLiteral("A")});
    // The priority set before the move is still there, so neither step overwrote the other's
    // column.
    EXPECT_EQ(entry(loose).high, 2);
}

TEST_F(ShoppingControllerTest, ReorderingKeepsTheFirstTabAndStoresTheListsOrder)
{
    const qint64 a = addList(QStringLiteral("A"));
    const qint64 b = addList(QStringLiteral("B"));
    const qint64 c = addList(QStringLiteral("C"));
    ShoppingController controller;
    controller.init();
    drainEvents();
    ASSERT_EQ(tabNames(controller), (QStringList {"全部", "A", "B", "C"}));
    // Index 0 is 全部, which is no stored list. Moving it away, or moving a list in front of it,
    // must change nothing.
    controller.onReorder(0, 2);
    controller.onReorder(2, 0);
    drainEvents();
    EXPECT_EQ(tabNames(controller), (QStringList {"全部", "A", "B", "C"}));
    // Indexes count the 全部 tab: C goes from 3 to 1, giving C, A, B. The stored sort values then
    // run from 1 in the new order, so C has 1, A has 2 and B has 3.
    controller.onReorder(3, 1);
    drainEvents();
    EXPECT_EQ(tabNames(controller), (QStringList {"全部", "C", "A", "B"}));
    EXPECT_EQ(CommonGroupManager::instance().groupOf(c)->sort, 1);
    EXPECT_EQ(CommonGroupManager::instance().groupOf(a)->sort, 2);
    EXPECT_EQ(CommonGroupManager::instance().groupOf(b)->sort, 3);
}

TEST_F(ShoppingControllerTest, SortingPutsToDoFirstAndOrdersByTheChosenKeys)
{
    const auto make = [](qint64 sid, std::optional<qint64> high, std::optional<qint64> sort, bool done) {
        ShoppingBean entry;
        entry.sid = sid;
        entry.high = high;
        entry.sort = sort;
        // To do is expressed by an empty state, not by 0.
        if (done)
            entry.state = 1;
        return entry;
    };
    struct Case
    {
        const char *name;
        QList<ShoppingBean> entries;
        int sortType;
        QList<qint64> order;
    };
    // Done entries come last whatever the key. Type 1 sorts by high descending, then sort
    // ascending: priorities 3, 0, 2 give sids 1, 3, 2, and the done entry 4 follows despite its 3.
    // Type 2 sorts by sort ascending, with the larger sid first on a tie: sorts 1, 1, 0 give 3, 2,
    // 1. Other types go by sid descending, as in 5, 1 and then the done 3.
    const QList<Case> cases {
        {"priority 3, 0, 2 with a done 3", {make(1, 3, 0, false), make(2, 0, 0, false), make(3, 2, 0, false), make(4, 3, 0, true)}, 1, {1, 3, 2, 4}},
        {"priority ties by sort", {make(1, 1, 5, false), make(2, 1, 2, false), make(3, std::nullopt, 0, false)}, 1, {2, 1, 3}},
        {"custom, equal sort newer first", {make(1, 0, 1, false), make(2, 0, 1, false), make(3, 0, 0, false)}, 2, {3, 2, 1}},
        {"custom, missing sort as 0", {make(1, 0, 1, false), make(2, 0, std::nullopt, false)}, 2, {2, 1}},
        {"time added", {make(1, 3, 0, false), make(5, 0, 0, false), make(3, 0, 0, true)}, 0, {5, 1, 3}},
        {"unknown type as time added", {make(1, 3, 0, false), make(5, 0, 0, false)}, 9, {5, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<ShoppingBean> entries = c.entries;
        ShoppingController::sortShoppings(entries, c.sortType);
        QList<qint64> order;
        for (const ShoppingBean &entry : entries)
            order.append(*entry.sid);
        EXPECT_EQ(order, c.order);
    }
}

TEST_F(ShoppingControllerTest, TheBillOfSeveralEntriesSumsTotalsAndKeepsOnlyTypeRemarkAndTags)
{
    const auto make = [](const QString &name, std::optional<double> price, std::optional<double> quantity,
                         std::optional<qint64> tid, std::optional<QString> remark, std::optional<QString> tags) {
        ShoppingBean entry;
        entry.name = name;
        entry.price = price;
        entry.quantity = quantity;
        entry.tid = tid;
        BillBean templ;
        templ.remark = remark;
        templ.tags = tags;
        // These two ids are set only to see whether they leak: the joint bill must drop them,
        // while the bill of one entry keeps its category id.
        templ.cid = 42;
        templ.bid = 9;
        ShoppingRecords::setTemplateBill(entry, templ);
        return entry;
    };
    // The total is 12.5 × 2 = 25 for apples, plus 3 for bread, whose missing quantity counts as 1,
    // plus nothing for salt, which has no price: 28 in all. Salt has no type either, which does
    // not stop the bill from taking the 7 shared by the others.
    const QList<ShoppingBean> entries {
        make(QStringLiteral("apples"), 12.5, 2, 7, QStringLiteral("red ones"), QStringLiteral("3,x,1")),
        make(QStringLiteral("bread"), 3, std::nullopt, 7, std::nullopt, QStringLiteral("1,2")),
        make(QStringLiteral("salt"), std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt),
    };
    const BillBean bill = ShoppingController::billOfEntries(entries);
    EXPECT_DOUBLE_EQ(bill.amount.value_or(-1), 28);
    EXPECT_EQ(bill.income, BillKind::expense);
    EXPECT_EQ(bill.tid, 7);
    // Tags are merged in order of first appearance: "3,x,1" and "1,2" give 3, 1, 2. The x is
    // dropped as it is no number, and the second 1 as a duplicate.
    EXPECT_EQ(bill.tags, QStringLiteral("3,1,2"));
    const QStringList lines = bill.remark.value_or(QString()).split(u'\n');
    // Each entry gives one line, and a template remark adds an indented line below it. Only apples
    // has one, so there are 1 + 1 + 1 + 1 lines. The size is asserted because the indexed reads
    // below depend on it.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("apples, "))) << lines.at(0).toStdString();
    EXPECT_EQ(lines.at(1), QStringLiteral("\tred ones"));
    EXPECT_TRUE(lines.at(2).startsWith(QStringLiteral("bread, ")));
    // Without price and quantity the line is the bare name, with no comma after it.
    EXPECT_EQ(lines.at(3), QStringLiteral("salt"));
    EXPECT_FALSE(bill.cid.has_value()) << "nothing else of the templates";
    EXPECT_FALSE(bill.bid.has_value());

    const BillBean mixed = ShoppingController::billOfEntries(
        {make(QStringLiteral("a"), 1, 1, 7, {}, {}), make(QStringLiteral("b"), 1, 1, 8, {}, {})});
    // Types 7 and 8 disagree, so the bill takes neither. With no tags at all the field stays unset
    // and is not an empty string.
    EXPECT_FALSE(mixed.tid.has_value());
    EXPECT_FALSE(mixed.tags.has_value());

    // One entry keeps its whole template and gets its own lines.
    const BillBean single = ShoppingController::billOfEntry(entries.first());
    EXPECT_DOUBLE_EQ(single.amount.value_or(-1), 25);
    EXPECT_EQ(single.cid, 42);
    // For a single entry the remark follows without the tab used in the joint bill.
    EXPECT_EQ(single.remark.value_or(QString()).split(u'\n').last(), QStringLiteral("red ones"));
}

TEST_F(ShoppingControllerTest, FinishingEntriesMarksThemDoneWithOneBillOrNone)
{
    const qint64 a = addEntry(QStringLiteral("a"));
    const qint64 b = addEntry(QStringLiteral("b"));

    // The editor closed without saving: both stay to do.
    saveOffered = false;
    // The call runs until its alert is open and returns an unfinished task. Awaiting it before the
    // click would wait for an answer that never comes.
    QCoro::Task<bool> closed = ShoppingController::finishShoppings({a, b}, window.get());
    answerAlert(true);
    EXPECT_FALSE(awaitTask(std::move(closed)));
    EXPECT_FALSE(entry(a).state.has_value());
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("操作已取消")));

    // Saved: both done on the one bill.
    saveOffered = true;
    QCoro::Task<bool> saved = ShoppingController::finishShoppings({a, b}, window.get());
    answerAlert(true);
    EXPECT_TRUE(awaitTask(std::move(saved)));
    // Asserted first, since two empty rids would also compare equal on the next line.
    ASSERT_TRUE(entry(a).rid.has_value());
    EXPECT_EQ(entry(a).rid, entry(b).rid);
    EXPECT_EQ(entry(b).state, 1);

    // A selection holding a done entry is refused.
    const qint64 c = addEntry(QStringLiteral("c"));
    // A refused selection, mixed or empty, opens no dialog, so the task can be awaited directly. c
    // is still to do afterwards, which the next step relies on.
    EXPECT_FALSE(awaitTask(ShoppingController::finishShoppings({c, a}, window.get())));
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("选中事项中包含已完成事项")));
    EXPECT_FALSE(awaitTask(ShoppingController::finishShoppings({}, window.get())));
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("请选择事项")));

    // "不用了": done without a bill.
    QCoro::Task<bool> declined = ShoppingController::finishShoppings({c}, window.get());
    answerAlert(false);
    EXPECT_TRUE(awaitTask(std::move(declined)));
    EXPECT_EQ(entry(c).state, 1);
    EXPECT_FALSE(entry(c).rid.has_value());
    // Only the closed and the saved attempt reached the editor; the refused selections and the
    // declined bill did not.
    EXPECT_EQ(offered.size(), 2);
}

TEST_F(ShoppingControllerTest, ReopeningOneOfTwoEntriesFinishedTogetherKeepsTheirBill)
{
    const qint64 a = addEntry(QStringLiteral("a"));
    const qint64 b = addEntry(QStringLiteral("b"));
    QCoro::Task<bool> finishing = ShoppingController::finishShoppings({a, b}, window.get());
    answerAlert(true);
    ASSERT_TRUE(awaitTask(std::move(finishing)));
    // Taken before reopening, which clears the link on the entry and would leave nothing to look
    // the bill up by.
    const qint64 rid = *entry(a).rid;

    QCoro::Task<> reopening = ShoppingController::switchShoppingState(window.get(), entry(a));
    answerAlert(true);
    awaitTask(std::move(reopening));
    EXPECT_FALSE(entry(a).state.has_value());
    EXPECT_FALSE(entry(a).rid.has_value());
    // Reopening deletes the bill only when no other entry links to it; otherwise b would be left
    // pointing at a bill that no longer exists.
    EXPECT_TRUE(BillController::instance().billOf(rid).has_value()) << "b still links it";
    EXPECT_EQ(entry(b).rid, rid);

    // The last entry on it takes the bill with it.
    QCoro::Task<> last = ShoppingController::switchShoppingState(window.get(), entry(b));
    answerAlert(true);
    awaitTask(std::move(last));
    EXPECT_FALSE(BillController::instance().billOf(rid).has_value());
    EXPECT_FALSE(entry(b).state.has_value());
}

TEST_F(ShoppingControllerTest, SwitchingOneEntryAsksAndHandlesAGoneBill)
{
    ShoppingBean bought;
    bought.name = QStringLiteral("tea");
    bought.state = 1;
    // An id that no bill in this fresh database has.
    bought.rid = 987654;
    const qint64 sid = addEntry(bought);

    // Declined: nothing changes.
    QCoro::Task<> kept = ShoppingController::switchShoppingState(window.get(), entry(sid));
    answerAlert(false);
    awaitTask(std::move(kept));
    EXPECT_EQ(entry(sid).state, 1);

    // The linked bill is long gone: cleared without error.
    QCoro::Task<> reopened = ShoppingController::switchShoppingState(window.get(), entry(sid));
    answerAlert(true);
    awaitTask(std::move(reopened));
    EXPECT_FALSE(entry(sid).state.has_value());
    EXPECT_FALSE(entry(sid).rid.has_value());

    // To done: the editor closed still marks it done, without a bill.
    saveOffered = false;
    // Differs from finishShoppings, where closing the editor cancels everything: here the entry
    // becomes done all the same and merely stays without a rid.
    QCoro::Task<> done = ShoppingController::switchShoppingState(window.get(), entry(sid));
    answerAlert(true);
    awaitTask(std::move(done));
    EXPECT_EQ(entry(sid).state, 1);
    EXPECT_FALSE(entry(sid).rid.has_value());
    // The two reopening questions above never led to the editor, so this is the first offer.
    ASSERT_EQ(offered.size(), 1);
    EXPECT_EQ(offered.first().remark, QStringLiteral("tea"));
}

TEST_F(ShoppingControllerTest, MovingAndDeletingEntriesFollowTheChoices)
{
    const qint64 list = addList(QStringLiteral("A"));
    const qint64 a = addEntry(QStringLiteral("a"));
    const qint64 b = addEntry(QStringLiteral("b"), list);

    // chooserAnswer is still empty, so the move counts as cancelled and reports false.
    EXPECT_FALSE(awaitTask(ShoppingController::migrateShoppingsGroup({a}, window.get())));
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("操作已取消")));
    chooserAnswer = ShoppingGroup(*CommonGroupManager::instance().groupOf(list));
    EXPECT_TRUE(awaitTask(ShoppingController::migrateShoppingsGroup({a}, window.get())));
    EXPECT_EQ(entry(a).cmgid, list);
    // The default list has no id, so moving entries there clears their cmgid. Both a and b are in
    // list A at this point.
    chooserAnswer = ShoppingController::defaultGroup();
    EXPECT_TRUE(awaitTask(ShoppingController::migrateShoppingsGroup({a, b}, window.get())));
    EXPECT_FALSE(entry(b).cmgid.has_value());

    // The result tells whether anything was deleted: declining gives false and leaves the entry
    // for the second try.
    QCoro::Task<bool> kept = ShoppingController::deleteShoppings({a});
    answerAlert(false);
    EXPECT_FALSE(awaitTask(std::move(kept)));
    QCoro::Task<bool> removed = ShoppingController::deleteShoppings({a});
    answerAlert(true);
    EXPECT_TRUE(awaitTask(std::move(removed)));
    EXPECT_TRUE(ShoppingController::entriesOf({a}).isEmpty());
    EXPECT_EQ(ShoppingController::entriesOf({b}).size(), 1);
}

TEST_F(ShoppingControllerTest, DeletingAListMovesOrDeletesOnlyItsEntriesInOneBatch)
{
    const qint64 doomed = addList(QStringLiteral("Doomed"));
    const qint64 other = addList(QStringLiteral("Other"));
    const qint64 own = addEntry(QStringLiteral("own"), doomed);
    const qint64 foreign = addEntry(QStringLiteral("foreign"), other);
    const qint64 loose = addEntry(QStringLiteral("loose"));
    ShoppingGroupController controller(window.get());

    // A failing batch changes nothing.
    dbInstance().database().execute(QStringLiteral(
        "CREATE TEMP TRIGGER refuse_group_delete BEFORE DELETE ON common_group BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // The trigger aborts the deletion of the list row. ABORT by itself undoes only the failing
    // statement, so the entries survive regardless of statement order only if both deletions share
    // one transaction.
    QCoro::Task<> failing = controller.onDelete(ShoppingGroup(*CommonGroupManager::instance().groupOf(doomed)));
    chooseAction(QStringLiteral("删除关联事项"));
    awaitTask(std::move(failing));
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("操作失败")));
    EXPECT_EQ(ShoppingController::entriesOf({own}).size(), 1);
    // Removed at once, because it would also refuse the deletions below that are meant to succeed.
    dbInstance().database().execute(QStringLiteral("DROP TRIGGER refuse_group_delete"));

    // "迁移清单": the chooser leaves the list out; the entries move along.
    chooserAnswer = ShoppingGroup(*CommonGroupManager::instance().groupOf(other));
    QCoro::Task<> moving = controller.onDelete(ShoppingGroup(*CommonGroupManager::instance().groupOf(doomed)));
    chooseAction(QStringLiteral("迁移清单"));
    awaitTask(std::move(moving));
    drainEvents();
    // Exactly one call: deleting the list together with its entries, as tried above, does not open
    // the chooser. The doomed list is left out so that entries cannot be moved into a list about
    // to vanish.
    EXPECT_EQ(excluded, QList<qint64> {doomed});
    EXPECT_FALSE(CommonGroupManager::instance().groupOf(doomed).has_value());
    EXPECT_EQ(entry(own).cmgid, other);
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("操作成功")));

    // "删除关联事项": the list's entries go, the others stay.
    QCoro::Task<> deleting = controller.onDelete(ShoppingGroup(*CommonGroupManager::instance().groupOf(other)));
    chooseAction(QStringLiteral("删除关联事项"));
    awaitTask(std::move(deleting));
    drainEvents();
    // "own" was moved into this list by the previous step, so it goes together with "foreign".
    EXPECT_TRUE(ShoppingController::entriesOf({own, foreign}).isEmpty());
    EXPECT_EQ(ShoppingController::entriesOf({loose}).size(), 1);

    // A list without entries goes without a question.
    const qint64 bare = addList(QStringLiteral("Bare"));
    // Awaited without chooseAction, so a sheet opened here would leave the task waiting.
    awaitTask(controller.onDelete(ShoppingGroup(*CommonGroupManager::instance().groupOf(bare))));
    drainEvents();
    EXPECT_FALSE(CommonGroupManager::instance().groupOf(bare).has_value());
}

TEST_F(ShoppingControllerTest, ArchivingTogglesAndNamesAreCheckedAgainstTheirRules)
{
    const qint64 list = addList(QStringLiteral("A"));
    ShoppingGroupController controller(window.get());
    awaitTask(controller.switchArchive(ShoppingGroup(*CommonGroupManager::instance().groupOf(list))));
    drainEvents();
    EXPECT_EQ(ShoppingGroupController::archivedGroups().size(), 1);
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("已归档")));
    // The group is fetched again because the toggle goes by the state it is handed; the copy from
    // before the first call would still say not archived.
    awaitTask(controller.switchArchive(ShoppingGroup(*CommonGroupManager::instance().groupOf(list))));
    drainEvents();
    EXPECT_EQ(ShoppingGroupController::usefulGroups().size(), 1);
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("已取消归档")));

    // Renaming to its own name is refused.
    QCoro::Task<> renaming = controller.onEdit(ShoppingGroup(*CommonGroupManager::instance().groupOf(list)));
    auto *asked = window.settledView<TextFieldDialogContent>();
    ASSERT_NE(asked, nullptr);
    // Confirmed without typing, so the dialog's initial text is what gets checked.
    clickCentre(asked->okButton());
    awaitTask(std::move(renaming));
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("清单名已存在")));
}

TEST_F(ShoppingControllerTest, TheChooserShowsTheEmptyStateOrTheDefaultListFirst)
{
    {
        // With no lists at all, the empty view appears instead of the default list on its own. The
        // inner block destroys this sheet before lists are added.
        ShoppingGroupChooseSheet empty(std::nullopt, std::nullopt);
        EXPECT_TRUE(empty.isEmptyShown());
        EXPECT_NE(empty.findChild<EmptyView *>(), nullptr);
    }
    const qint64 a = addList(QStringLiteral("A"));
    const qint64 old = addList(QStringLiteral("Old"), true);
    // The first argument is the list now in use, the second the one to leave out. None for the
    // first means the default list, hence its chip is the highlighted one; leaving out A keeps the
    // default list and Old.
    ShoppingGroupChooseSheet sheet(std::nullopt, a);
    ASSERT_EQ(sheet.choices().size(), 2);
    EXPECT_FALSE(sheet.choices().at(0).group().cmgid.has_value());
    EXPECT_EQ(sheet.choices().at(1).group().cmgid, old) << "archived lists are offered";
    EXPECT_TRUE(static_cast<ShoppingChip *>(sheet.chips().at(0))->isHighlighted());
    EXPECT_FALSE(static_cast<ShoppingChip *>(sheet.chips().at(1))->isHighlighted());
}

} // namespace ShoppingControllerTests
