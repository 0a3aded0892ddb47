// The subscription list controller over a real database: the live lists,
// preferences, categories and the tab that goes with its last row, the
// seven sorts (stable on ties), the custom order, stopping (the recurring
// bill then books nothing more) and deleting with each answer to the bill
// question (the recurring bill stops, its bills stay).
#include "features/functions/subscription/subscription_manager_controller.h"

#include "common/clock.h"
#include "core/controllers/recycle_controller.h"
#include "core/db/app_database.h"
#include "core/db/beans/asset_extra.h"
#include "core/db/daos/asset_bean_dao.h"
#include "core/db/daos/recycle_bill_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "features/functions/subscription/subscription_database_test.h"
#include "features/functions/subscription/subscription_figures.h"
#include "platform/key_value_store.h"
#include "support/await_task.h"
#include "support/dialog_test_window.h"
#include "support/manager_test_support.h"
#include "support/recording_toasts.h"
#include "support/scoped_time_zone.h"
#include "widgets/dialogs/standard_dialog_views.h"
#include "widgets/zy_text_button.h"

#include <gtest/gtest.h>

namespace {

// Local time on the full hour. The fixture's zone makes it Berlin time, so ctlAt(2025, 1, 5, 9) is
// 08:00 UTC.
QDateTime ctlAt(int y, int m, int d, int h = 10)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0));
}

// store() writes through the DAO without touching the controller, so a case can lay down its rows
// first and then let start() bring up the controller that reads them.
class SubscriptionControllerTest : public SubscriptionDatabaseTest
{
protected:
    // Returns the new row's aid. sort and rid stay null unless given, which lets a case cover rows
    // without a custom position or a linked bill. extraJson is stored as it stands, even when one
    // of its fields has the wrong type.
    static qint64 store(const QString &name, double price, const QDateTime &date, const QString &extraJson,
                        std::optional<qint64> sort = std::nullopt, std::optional<qint64> rid = std::nullopt)
    {
        AssetBean bean;
        bean.type = 3;
        bean.name = name;
        bean.unitPrice = price;
        bean.date = date;
        bean.sort = sort;
        bean.rid = rid;
        bean.extra = extraJson;
        return dbInstance().dao<AssetBeanDao>().insertFn(bean);
    }

    // The registry owns the controller until TearDown removes it, so the returned reference holds
    // for the whole case. The list fills through the event loop, hence the wait. The condition is
    // an exact match, so expectedRows must equal the number of unarchived rows stored beforehand.
    SubscriptionManagerController &start(int expectedRows)
    {
        auto &controller = PageControllerRegistry::instance().put(std::make_unique<SubscriptionManagerController>());
        processEventsUntil([&] { return controller.availables.get().size() == expectedRows; });
        return controller;
    }

    static QStringList names(const QList<AssetBean> &rows)
    {
        QStringList out;
        for (const AssetBean &row : rows)
            out.append(row.name);
        return out;
    }

    // Repeats monthly on the day of the start date, so a start on 5 January gives day 5. Callers
    // must use the returned record, as that is the one whose rbid they link to a subscription.
    static RecycleBillBean monthlyRecurring(const QDateTime &from)
    {
        RecycleBillBean record;
        record.name = QStringLiteral("music");
        record.bill.tid = 1;
        record.bill.income = 2;
        record.bill.amount = 10.0;
        record.date = RecycleDate {RecycleUnit::month, {from.date().day()}};
        record.startDate = from;
        return RecycleController::instance().updateRecycleBill(record);
    }

    // Reads the row afresh, because a record held from before a stop or delete would not show the
    // change. first() needs the row to be there, so the callers also depend on the recurring bill
    // itself surviving.
    static RecycleBillBean recurringOf(qint64 rbid)
    {
        return RecycleBillDao::fromRow(
            sql().rawQuery(QStringLiteral("SELECT * FROM recycle_bill WHERE rbid = ?"), {rbid}).first());
    }
};

TEST_F(SubscriptionControllerTest, PreferencesCategoriesAndTheTabThatGoes)
{
    // Has to be written before start(), as the controller picks up its stored sort when it comes
    // up. The view type is left unset, so the 1 expected below is the default.
    KeyValueStore::instance().write(QString::fromLatin1(SubscriptionManagerController::kSortTypeKey), 4);
    store(QStringLiteral("a"), 1, ctlAt(2025, 1, 1), R"({"type":1,"category":"Video"})");
    const qint64 music = store(QStringLiteral("b"), 1, ctlAt(2025, 1, 1), R"({"type":1,"category":"Music"})");
    store(QStringLiteral("c"), 1, ctlAt(2025, 1, 1), R"({"type":1})");
    store(QStringLiteral("d"), 1, ctlAt(2025, 1, 1), R"({"type":"mistyped","category":"Video"})");
    SubscriptionManagerController &controller = start(4);
    EXPECT_EQ(controller.tabIndex.get(), 0);
    EXPECT_EQ(controller.sortType.get(), 4);
    EXPECT_EQ(controller.viewType.get(), 1);
    // The entry for every row comes first, then the named categories in row order with Video
    // listed once, and last the entry that row c, which has no category, falls under.
    EXPECT_EQ(controller.categories(),
              (QStringList {QStringLiteral("全部"), QStringLiteral("Video"), QStringLiteral("Music"),
                            QStringLiteral("其他")}));

    // Setting the value is enough to persist it; the case calls no separate save.
    controller.viewType.set(2);
    EXPECT_EQ(KeyValueStore::instance().read(QString::fromLatin1(SubscriptionManagerController::kViewTypeKey)), 2);

    // The filter is checked with one matching row, then with the entry for every row, which must
    // not be taken for a category name and so gives all four.
    controller.currentCategory.set(QStringLiteral("Music"));
    EXPECT_EQ(names(controller.filteredAvailables(ctlAt(2025, 5, 1))), QStringList {QStringLiteral("b")});
    controller.currentCategory.set(QStringLiteral("全部"));
    EXPECT_EQ(controller.filteredAvailables(ctlAt(2025, 5, 1)).size(), 4);

    // The last row of the chosen tab is archived: back to every row.
    controller.currentCategory.set(QStringLiteral("Music"));
    // Index 1 is expected to be the only Music row. The assertion on its aid stops the case if the
    // order differs, since archiving another row would leave Music in use and the tab would
    // rightly stay.
    AssetBean row = dbInstance().dao<AssetBeanDao>().availableAssetsOf(3).at(1);
    ASSERT_EQ(row.aid, music);
    controller.onArchiveTap(row);
    // The two lists are waited for separately, as one may refresh before the other. The chosen
    // category is read only after both have settled.
    processEventsUntil([&] { return controller.archiveds.get().size() == 1; });
    processEventsUntil([&] { return controller.availables.get().size() == 3; });
    EXPECT_EQ(controller.currentCategory.get(), QString());
    controller.onUnarchiveTap(controller.archiveds.get().first());
    processEventsUntil([&] { return controller.availables.get().size() == 4; });
    EXPECT_TRUE(controller.archiveds.get().isEmpty());
}

TEST_F(SubscriptionControllerTest, SevenSortsStableOnTies)
{
    // Works on beans in memory with a fixed now, so neither the database nor the real date can
    // shift the result. The two end dates in the rows, 25 May and 4 June 2025, both lie after it.
    const QDateTime now = ctlAt(2025, 5, 20);
    QList<AssetBean> rows;
    const auto row = [](const char *name, double price, QDateTime date, const char *extra, std::optional<qint64> sort) {
        AssetBean bean;
        bean.type = 3;
        bean.name = QString::fromLatin1(name);
        bean.unitPrice = price;
        bean.date = date;
        bean.sort = sort;
        bean.extra = QString::fromLatin1(extra);
        return bean;
    };
    rows << row("perm", 30, ctlAt(2025, 1, 1), R"({"type":1})", 2)
         << row("oneoff-june", 10, ctlAt(2025, 3, 1), R"({"auto":false,"endDate":1749000000000})", 1)
         << row("monthly-25", 10, ctlAt(2025, 4, 25), R"({"auto":true,"endDate":1748160000000})", std::nullopt)
         << row("perm2", 5, ctlAt(2025, 2, 1), R"({"type":1})", 0);
    // The orders fit these keys: 0 and 1 the end date, descending and ascending, with permanent
    // rows as never ending; 2 the custom position, a null one before 0; 3 and 4 the price, up and
    // down; 5 and 6 the start date, up and down. The unknown value 42 gives the same order as 0
    // and 5. The two prices of 10 tie, and oneoff-june stays ahead of monthly-25 in both 3 and 4,
    // which a plain reversal would break.
    const struct
    {
        int sort;
        QStringList order;
    } cases[] = {
        {0, {"perm", "perm2", "oneoff-june", "monthly-25"}}, {1, {"monthly-25", "oneoff-june", "perm", "perm2"}},
        {2, {"monthly-25", "perm2", "oneoff-june", "perm"}}, {3, {"perm2", "oneoff-june", "monthly-25", "perm"}},
        {4, {"perm", "oneoff-june", "monthly-25", "perm2"}}, {5, {"perm", "perm2", "oneoff-june", "monthly-25"}},
        {6, {"monthly-25", "oneoff-june", "perm2", "perm"}}, {42, {"perm", "perm2", "oneoff-june", "monthly-25"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sort);
        // Each sort starts from a fresh copy, because stability can only be judged against the
        // same input order.
        QList<AssetBean> sorted = rows;
        SubscriptionManagerController::sortSubscriptions(sorted, c.sort, now);
        EXPECT_EQ(names(sorted), c.order);
    }
}

TEST_F(SubscriptionControllerTest, AKeyMoveWritesTheWholeCustomOrder)
{
    store(QStringLiteral("a"), 1, ctlAt(2025, 1, 1), R"({"type":1})", 0);
    const qint64 b = store(QStringLiteral("b"), 1, ctlAt(2025, 1, 1), R"({"type":1})", 1);
    store(QStringLiteral("c"), 1, ctlAt(2025, 1, 1), R"({"type":1})", 5);
    SubscriptionManagerController &controller = start(3);
    // The first move takes b from second place to first, the next finds it already at the top and
    // returns false. No wait stands between the calls, so the first move has to count at once.
    EXPECT_TRUE(controller.moveInCustomOrder(b, -1));
    EXPECT_FALSE(controller.moveInCustomOrder(b, -1));
    EXPECT_EQ(controller.sortType.get(), int(SubscriptionManagerController::custom));
    processEventsUntil([&] { return names(controller.filteredAvailables(ctlAt(2025, 5, 1))).first() == "b"; });
    EXPECT_EQ(names(controller.filteredAvailables(ctlAt(2025, 5, 1))),
              (QStringList {QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")}));
    // The stored positions 0, 1, 5 become b 0, a 1, c 2. The gap before c closes, which shows that
    // the whole order is renumbered and not just the two rows that swapped.
    EXPECT_EQ(integers(QStringLiteral("SELECT sort FROM assets ORDER BY sort")), (QList<qint64> {0, 1, 2}));
}

TEST_F(SubscriptionControllerTest, StopEndsTheRecurringBillInTheSameWrite)
{
    // Freezes the clock so that the stop time written to the recurring bill can be compared for
    // equality with a later Clock::now().
    const ScopedFixedClock clock(ctlAt(2025, 5, 20, 12));
    const RecycleBillBean recurring = monthlyRecurring(ctlAt(2025, 1, 5, 9));
    ASSERT_TRUE(recurring.rbid);
    store(QStringLiteral("music"), 10, ctlAt(2025, 1, 5, 9),
          QStringLiteral(R"({"auto":true,"endDate":1738742400000,"rbid":%1})").arg(*recurring.rbid));
    SubscriptionManagerController &controller = start(1);
    SubscriptionManagerController::stopRenewal(controller.availables.get().first(), Clock::now());
    // Waits for the reloaded row to carry a stop date. The recurring bill is then read without a
    // further wait, which holds only if both changes land together.
    processEventsUntil([&] {
        return controller.availables.get().size() == 1
            && SubscriptionFigures::extraOf(controller.availables.get().first()).stopDate().has_value();
    });
    const RecycleBillBean stopped = recurringOf(*recurring.rbid);
    EXPECT_EQ(stopped.state, 1);
    EXPECT_EQ(stopped.endDate, Clock::now());
    EXPECT_EQ(controller.autoRenewSubscriptions(), 0);
    // The count is taken as a baseline instead of assumed to be zero, since bills may already have
    // been booked. The monthly dates up to 5 May have passed by the fixed 20 May, yet running the
    // stopped record must add none.
    const qint64 before = integers(QStringLiteral("SELECT COUNT(*) FROM bill_record")).first();
    EXPECT_FALSE(awaitTask(RecycleController::instance().excuteRecycle(stopped)));
    EXPECT_EQ(integers(QStringLiteral("SELECT COUNT(*) FROM bill_record")).first(), before);
}

TEST_F(SubscriptionControllerTest, DeleteAsksAboutTheBillAndStopsTheRecurringBill)
{
    const ScopedFixedClock clock(ctlAt(2025, 5, 20, 12));
    RecordingToasts toasts;
    setToastPresenter(&toasts);
    // Owns nothing: the deleter only unsets the presenter, and it does so on every way out of the
    // case. Declared after toasts, it runs before that object is destroyed.
    const std::unique_ptr<RecordingToasts, void (*)(RecordingToasts *)> restore(
        &toasts, [](RecordingToasts *) { setToastPresenter(nullptr); });
    DialogTestWindow window {QSize(900, 800)};
    const RecycleBillBean recurring = monthlyRecurring(ctlAt(2025, 1, 5, 9));
    // Two separate bills, one for each subscription, so that keeping one and deleting the other
    // can be told apart by rid.
    const qint64 kept = insertBill(std::nullopt);
    const qint64 dropped = insertBill(std::nullopt);
    store(QStringLiteral("keep"), 10, ctlAt(2025, 1, 5, 9),
          QStringLiteral(R"({"auto":true,"endDate":1738742400000,"rbid":%1})").arg(*recurring.rbid), 0, kept);
    store(QStringLiteral("drop"), 10, ctlAt(2025, 1, 5, 9), R"({"type":1})", 1, dropped);
    SubscriptionManagerController &controller = start(2);

    // Plays one whole delete. Without confirm only the alert is answered; with it the action sheet
    // follows, where sheetChoice is the index of the item to click and nullopt means its cancel
    // button. The row is taken by value, so a list refresh during the delete cannot pull it away.
    const auto answer = [&](AssetBean row, bool confirm, std::optional<int> sheetChoice) {
        // The task runs at once up to its first dialog and then waits, so the clicks have to come
        // before it is awaited.
        QCoro::Task<bool> deleting = controller.onDeleteTap(window.get(), std::move(row));
        auto *alert = window.settledView<AlertDialogView>();
        // An ASSERT macro cannot be used in a lambda that returns a value, so a missing dialog is
        // recorded here and the lambda leaves by hand.
        EXPECT_NE(alert, nullptr);
        if (!alert)
            return false;
        clickCentre(confirm ? alert->okButton() : alert->cancelButton());
        if (confirm) {
            auto *sheet = window.settledView<ActionSheetView>();
            EXPECT_NE(sheet, nullptr);
            if (!sheet)
                return false;
            if (sheetChoice)
                clickCentre(sheet->itemButtons().at(*sheetChoice));
            else
                clickCentre(sheet->cancelButton());
        }
        const bool result = awaitTask(std::move(deleting));
        // The closing dialogs must be gone before the next call, which would otherwise find an old
        // view when it looks for its own.
        window.waitUntilClear();
        return result;
    };

    // Declined: nothing, no toast.
    EXPECT_FALSE(answer(controller.availables.get().at(0), false, std::nullopt));
    EXPECT_TRUE(toasts.messages.isEmpty());
    // The bill question dismissed: one toast, nothing deleted.
    EXPECT_FALSE(answer(controller.availables.get().at(0), true, std::nullopt));
    EXPECT_EQ(toasts.messages.count(QStringLiteral("操作已取消")), 1);
    EXPECT_EQ(integers(QStringLiteral("SELECT COUNT(*) FROM assets")).first(), 2);

    // "保留账单": the row goes, its bill and the recurring bill's rows stay,
    // the recurring bill stops.
    EXPECT_TRUE(answer(controller.availables.get().at(0), true, 1));
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("操作完成")));
    EXPECT_EQ(integers(QStringLiteral("SELECT COUNT(*) FROM bill_record WHERE rid = ?"), {kept}).first(), 1);
    EXPECT_EQ(recurringOf(*recurring.rbid).state, 1);
    // Without this wait, at(0) below could still be the row just deleted and not the one named
    // drop.
    processEventsUntil([&] { return controller.availables.get().size() == 1; });

    // "删除账单": the bill goes too.
    EXPECT_TRUE(answer(controller.availables.get().at(0), true, 0));
    processEventsUntil([&] { return controller.availables.get().isEmpty(); });
    EXPECT_EQ(integers(QStringLiteral("SELECT COUNT(*) FROM bill_record WHERE rid = ?"), {dropped}).first(), 0);
    // With no rows left, even the entry for every row disappears.
    EXPECT_TRUE(controller.categories().isEmpty());
}

} // namespace
