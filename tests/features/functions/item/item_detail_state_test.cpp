// The open item's lists, figures and facts under a fixed clock in Berlin, and
// its deletions over a real database: the questions by kind, bills kept or
// deleted, a failing batch that keeps everything, the archive toggle and the
// copy a new item starts from.
#include "features/functions/item/item_detail_controller.h"

#include "common/clock.h"
#include "common/confirm_dialog.h"
#include "core/controllers/calendar_notification.h"
#include "core/db/app_database.h"
#include "core/db/beans/asset_extra.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/daos/asset_bean_dao.h"
#include "core/db/daos/asset_log_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/http/http_controller.h"
#include "core/managers/bill_controller.h"
#include "features/functions/item/item_database_test.h"
#include "features/functions/item/item_detail_page.h"
#include "platform/calendar_reminders.h"
#include "platform/platform_registry.h"
#include "support/await_task.h"
#include "support/bill_fixture.h"
#include "support/fake_calendar.h"
#include "support/fake_server.h"
#include "support/scoped_static_site.h"
#include "support/scoped_time_zone.h"
#include "support/signed_in_user.h"
#include "widgets/dialogs/standard_dialog_views.h"
#include "widgets/zy_gesture_detector.h"

#include <gtest/gtest.h>

namespace {

// Eight in the evening, so that hour offsets cross midnight: 20 hours later is 16:00 on the 19th
// and 30 hours earlier is 14:00 on the 17th. The validity cases rely on this to tell calendar days
// from elapsed hours.
const QDateTime kDetailNow(QDate(2026, 3, 18), QTime(20, 0));

// Replaces the plain confirm dialog with a scripted answer. Tests store rows with addItem and
// addLog, hand the item to open, then compare what the controller reports with what the tables
// hold.
class ItemDetailStateTest : public ItemDatabaseTest
{
protected:
    void SetUp() override
    {
        ItemDatabaseTest::SetUp();
        // The answer is read from confirmAnswer at the moment of the question, so a test can
        // change it between two taps. Titles are kept in order, which also lets a test prove that
        // no question came up.
        setConfirmDialogPresenter([this](const QString &title, const QString &, const QString &,
                                         const QString &) -> QCoro::Task<std::optional<bool>> {
            asked << title;
            co_return confirmAnswer;
        });
    }
    void TearDown() override
    {
        // The presenter set in SetUp holds a pointer to this fixture, which is destroyed after the
        // test. It is emptied here, or a later question would reach a dead object.
        setConfirmDialogPresenter({});
        ItemDatabaseTest::TearDown();
    }

    // Stores two units of type 7 costing 10, dated three days before the fixed time, unless shape
    // changes that. The returned bean carries the new row's aid, which addLog and open need.
    static AssetBean addItem(const std::function<void(AssetBean &)> &shape = {})
    {
        AssetBean item;
        item.type = 7;
        item.name = QStringLiteral("牛奶");
        item.quantity = 2;
        item.totalCost = 10;
        item.date = kDetailNow.addDays(-3);
        if (shape)
            shape(item);
        // Comes after shape and before the insert, so that what shape set through extraInfo is
        // part of the stored row.
        item.flushExtra();
        item.aid = dbInstance().dao<AssetBeanDao>().insertFn(item);
        return item;
    }
    // The item must already be stored, since its aid is dereferenced. Type 1 logs turn up in the
    // stock list and type 2 logs in the use list; shape can replace the default reason or add a
    // remark, photos or a bill.
    static AssetLog addLog(const AssetBean &item, qint64 type, double quantity, QDateTime date,
                           const std::function<void(AssetLog &)> &shape = {})
    {
        AssetLog log;
        log.aid = *item.aid;
        log.type = type;
        log.quantity = quantity;
        log.date = date;
        log.reason = QStringLiteral("食用");
        if (shape)
            shape(log);
        log.alid = dbInstance().dao<AssetLogDao>().insertFn(log);
        return log;
    }
    // The registry takes ownership and files the controller under the page's tag for this item, so
    // two items can be open in one test. The reference is good only while the registry keeps the
    // entry.
    static ItemDetailController &open(const AssetBean &item)
    {
        return PageControllerRegistry::instance().put(ItemDetailPage::tagOf(item, nullptr),
                                                      std::make_unique<ItemDetailController>(item));
    }
    // The logs arrive through the event loop, so the lists are not complete right after open. The
    // result of the wait is not checked here; if the rows don't come, the size assertion that
    // follows in the test fails.
    static void settle(ItemDetailController &c, int logs)
    {
        processEventsUntil([&] { return c.logs.get().size() == logs; });
    }
    // Reads the first column of the first row as an integer without checking, so it is meant for
    // queries such as SELECT COUNT(*), which give one row even over an empty table.
    static qint64 count(const QString &query) { return *sql().rawQuery(query).first().at(0).integer(); }

    QStringList asked;
    std::optional<bool> confirmAnswer = true;
};

TEST_F(ItemDetailStateTest, ListsAndCountsComeFromTheLogs)
{
    ScopedFixedClock clock(kDetailNow);
    // The item starts with 2 units and is dated three days back, between the two stock logs below
    // at five days and one day back.
    const AssetBean item = addItem();
    addLog(item, 1, -1, kDetailNow.addDays(-5));
    addLog(item, 1, 3, kDetailNow.addDays(-1), [](AssetLog &log) { log.reason = QStringLiteral("买入"); });
    addLog(item, 2, 2.7, kDetailNow.addDays(-2));
    addLog(item, 2, 0, kDetailNow.addDays(-1));
    addLog(item, 2, -1, kDetailNow.addDays(-1));
    ItemDetailController &c = open(item);
    settle(c, 5);
    const QList<AssetLog> stock = c.assetLogs();
    // Two stored logs of type 1 plus the creation entry. It is an ASSERT because the indexes below
    // would be out of range on a shorter list.
    ASSERT_EQ(stock.size(), 3);
    EXPECT_EQ(stock.at(0).reason, QStringLiteral("买入"));
    // The creation entry stands last although it is dated after the oldest log.
    EXPECT_EQ(stock.at(2).alid, 0);
    EXPECT_EQ(stock.at(2).reason, QStringLiteral("创建"));
    // The creation entry has no row of its own, hence the alid of 0. Its amount and quantity are
    // the item's totalCost of 10 and quantity of 2.
    EXPECT_EQ(stock.at(2).amount, 10);
    EXPECT_EQ(stock.at(2).quantity, 2);
    EXPECT_EQ(c.useLogs().size(), 3);
    // The logs hold 2.7, 0 and -1. The expected 2 is neither their plain sum of 1.7 nor the number
    // of logs, which is 3.
    EXPECT_EQ(c.totalUsedCount(), 2);
    // The initial 2 and the 3 bought make 5. The log of -1 is not taken off, which would give 4.
    EXPECT_EQ(c.totalQuantity(), 5);

    const AssetBean bare = addItem();
    ItemDetailController &empty = open(bare);
    // Without logs there is no size to wait for, so a condition that stays false lets events run
    // for the whole 50 ms. A row that wrongly arrived late would still be seen by the checks
    // below.
    processEventsUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(empty.assetLogs().size(), 1);
    EXPECT_TRUE(empty.useLogs().isEmpty());
    EXPECT_EQ(empty.totalUsedCount(), 0);
    EXPECT_EQ(empty.totalQuantity(), 2);
}

// validInfoAt gets the time as an argument and turns the item's type, dates and period into a list
// of facts. Days are counted by date, not by blocks of 24 hours.
TEST_F(ItemDetailStateTest, ValidityFactsByTypeCountCalendarDays)
{
    ScopedTimeZone berlin("Europe/Berlin");
    ScopedFixedClock clock(kDetailNow);
    // Joins a fact into text=value followed by its unit, for example 保修剩余=40天, so that a case can
    // list its facts as plain strings in the order shown. The controller stands alone here and
    // never enters the registry.
    const auto facts = [](const AssetBean &item) {
        ItemDetailController c(item);
        QStringList shown;
        for (const QVariantMap &fact : c.validInfoAt(kDetailNow))
            shown << fact.value(QStringLiteral("text")).toString() + QLatin1Char('=')
                    + fact.value(QStringLiteral("value")).toString() + fact.value(QStringLiteral("unit")).toString();
        return shown;
    };
    // The validity start lives in createTime and the end in updateTime. The record is never
    // stored; the period is written only when given, so a case can also leave it absent.
    const auto item
        = [](qint64 type, std::optional<QDateTime> from, std::optional<QDateTime> to, std::optional<QString> period) {
              AssetBean record;
              record.type = type;
              record.createTime = from;
              record.updateTime = to;
              if (period)
                  record.extraInfo()->setPeriod(period);
              record.flushExtra();
              return record;
          };
    const QDateTime start(QDate(2025, 3, 1), QTime(0, 0));
    // A period reads as unit and count: 3,1 is one year and 2,3 is three months. In the first case
    // 40 days after 18 March is 27 April, with the clocks in Berlin going forward on 29 March in
    // between; the elapsed time is an hour short of 40 full days, yet 40 is expected. Types 7 and
    // 2 order and name the facts differently, and type 8 shows none even with dates and a period
    // set.
    const struct
    {
        const char *name;
        AssetBean record;
        QStringList facts;
    } cases[] = {
        {"warranty with a period: no start, the period, the end and the days",
         item(2, start, kDetailNow.addDays(40), QStringLiteral("3,1")),
         {"保修期=1年", "保修截止=2026/4/27", "保修剩余=40天"}},
        // 30 hours ago is yesterday afternoon: one calendar day.
        {"warranty ended 30 hours ago",
         item(2, start, kDetailNow.addSecs(-30 * 3600), std::nullopt),
         {"保修起始=2025/3/1", "保修截止=2026/3/17", "保修过期=1天"}},
        // 20 hours on is tomorrow afternoon: one calendar day left.
        {"warranty ends in 20 hours",
         item(2, std::nullopt, kDetailNow.addSecs(20 * 3600), std::nullopt),
         {"保修截止=2026/3/19", "保修剩余=1天"}},
        {"food with dates and a period",
         item(7, start, kDetailNow, QStringLiteral("2,3")),
         {"生产日期=2025/3/1", "有效期至=2026/3/18", "有效期=3月"}},
        {"food without dates", item(7, std::nullopt, std::nullopt, std::nullopt), {}},
        {"coupon", item(5, start, kDetailNow.addDays(3), std::nullopt), {"生效时间=2025/3/1", "过期时间=2026/3/21"}},
        {"book", item(8, start, kDetailNow, QStringLiteral("2,3")), {}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(facts(k.record), k.facts);
    }
    // With one day left, the fact about the remaining days stands last in the list and carries a
    // colour of its own.
    ItemDetailController expiring(item(2, start, kDetailNow.addSecs(20 * 3600), std::nullopt));
    const QList<QVariantMap> shown = expiring.validInfoAt(kDetailNow);
    EXPECT_EQ(shown.last().value(QStringLiteral("color")).value<QColor>(), QColor::fromRgba(0xFFFF9800));
    // A coupon has no separate fact for the days left. They come as the subValue of the end date,
    // which is why its case above lists only two facts.
    ItemDetailController coupon(item(5, start, kDetailNow.addDays(3), std::nullopt));
    EXPECT_EQ(coupon.validInfoAt(kDetailNow).last().value(QStringLiteral("subValue")).toString(),
              QStringLiteral("剩3天"));
}

TEST_F(ItemDetailStateTest, DeletingLogsAsksByKindAndRecomputes)
{
    ScopedFixedClock clock(kDetailNow);
    const AssetBean item = addItem();
    // Three logs for three outcomes: a use without a remark, a use with one, and a stock change of
    // -1.
    const AssetLog bareUse = addLog(item, 2, 1, kDetailNow);
    const AssetLog notedUse
        = addLog(item, 2, 1, kDetailNow, [](AssetLog &log) { log.remark = QStringLiteral("早餐"); });
    const AssetLog stock = addLog(item, 1, -1, kDetailNow);
    ItemDetailController &c = open(item);

    // A use without a remark is deleted at once. The presenter would have noted a title, so the
    // empty list proves that nothing was asked.
    EXPECT_TRUE(awaitTask(c.onLogDeleteTap(bareUse)));
    EXPECT_TRUE(asked.isEmpty());
    confirmAnswer = false;
    // The remark is what brings up the question here. The refusal makes the tap return false, and
    // the row stays.
    EXPECT_FALSE(awaitTask(c.onLogDeleteTap(notedUse)));
    EXPECT_EQ(asked, QStringList {QStringLiteral("删除使用记录")});
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("操作已取消"));
    confirmAnswer = true;
    EXPECT_TRUE(awaitTask(c.onLogDeleteTap(stock)));
    EXPECT_EQ(asked.last(), QStringLiteral("删除日志"));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("日志删除成功"));
    // Of the three rows the bare use and the stock change are gone, and the refused one is left.
    // That remaining use has quantity 1, yet consumed is expected to be 0 below, so consumed
    // follows the stock change of -1 and not the uses.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM asset_log")), 1);
    // The totals lost the stock change with the row.
    EXPECT_EQ(dbInstance().dao<AssetBeanDao>().assetOf(*item.aid)->consumed, 0.0);
}

TEST_F(ItemDetailStateTest, DeletingAnItemKeepsUntickedBillsAndAFailedBatchKeepsAll)
{
    ScopedFixedClock clock(kDetailNow);
    // With a bill linked, the question is a real dialog with a tick box and not the fixture's
    // presenter, so a window is needed to show it and to click in.
    DialogTestWindow window;
    BillBean expense;
    expense.income = 2;
    const qint64 rid = saveBill(expense);
    // Links the bill through the item itself. The second half of the test links one through a log
    // instead.
    const AssetBean item = addItem([&](AssetBean &record) { record.rid = rid; });
    addLog(item, 1, 1, kDetailNow);
    ItemDetailController &c = open(item);

    // A refused delete leaves the rows.
    sql().execute(QStringLiteral("CREATE TEMP TRIGGER refuse_item_delete BEFORE DELETE ON assets BEGIN "
                                 "SELECT RAISE(ABORT, 'injected'); END"));
    // The task runs up to the open dialog and is kept without awaiting it. Awaiting it here would
    // block, because the click that answers the dialog comes from this same function.
    QCoro::Task<bool> failing = c.onDeleteTap();
    auto *question = window.settledView<AlertCheckView>();
    ASSERT_NE(question, nullptr);
    clickCentre(question->okButton());
    EXPECT_FALSE(awaitTask(std::move(failing)));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("操作失败"));
    // The trigger refuses only the item's row in assets. The log still being there shows that logs
    // and item are deleted as one unit and that the failure undoes both.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM asset_log")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM assets")), 1);
    sql().execute(QStringLiteral("DROP TRIGGER refuse_item_delete"));

    // The same controller is used again after the failure, so a failed delete must leave it able
    // to ask and delete once more.
    QCoro::Task<bool> deleting = c.onDeleteTap();
    question = window.settledView<AlertCheckView>();
    ASSERT_NE(question, nullptr);
    clickCentre(question->okButton());
    EXPECT_TRUE(awaitTask(std::move(deleting)));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("删除成功"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM asset_log")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM assets")), 0);
    // The tick box was left alone, so the bill outlives the item that pointed to it.
    EXPECT_TRUE(BillController::instance().billOf(rid).has_value());

    // Without links the plain question; ticking deletes the linked bills.
    const qint64 second = saveBill(expense);
    const AssetBean linked = addItem();
    // Only the log carries the bill here, so the tick has to reach bills linked from logs and not
    // just the item's own.
    addLog(linked, 1, 1, kDetailNow, [&](AssetLog &log) { log.rid = second; });
    ItemDetailController &other = open(linked);
    QCoro::Task<bool> ticked = other.onDeleteTap();
    question = window.settledView<AlertCheckView>();
    ASSERT_NE(question, nullptr);
    clickCentre(question->tickRow());
    clickCentre(question->okButton());
    EXPECT_TRUE(awaitTask(std::move(ticked)));
    EXPECT_FALSE(BillController::instance().billOf(second).has_value());
    // The bill kept by the first deletion has nothing to do with this item and must not go with
    // it.
    EXPECT_TRUE(BillController::instance().billOf(rid).has_value());
}

// The sample item has values in the fields a copy must drop (photos, rid, sort) and in those it
// must keep (the unit and the kind of reminder), so that both sides are tested on real content.
TEST_F(ItemDetailStateTest, ArchiveTogglesAndACopyDropsWhatBelongsToTheOriginal)
{
    ScopedFixedClock clock(kDetailNow);
    const AssetBean item = addItem([](AssetBean &record) {
        record.photos = QStringLiteral("https://img.example/a.jpg");
        record.rid = 5;
        record.sort = 3;
        NotifyBean reminder;
        reminder.type = NotifyType::Before3;
        reminder.notifyId = QStringLiteral("event-9");
        record.extraInfo()->setNotification(reminder);
        record.extraInfo()->setUnit(QStringLiteral("盒"));
    });
    ItemDetailController &c = open(item);
    c.onToggleArchiveTap();
    // Archived is stored as del 1. The second tap writes null and not 0, as the nullopt below
    // shows.
    EXPECT_EQ(dbInstance().dao<AssetBeanDao>().assetOf(*item.aid)->del, 1);
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("已归档"));
    c.onToggleArchiveTap();
    EXPECT_EQ(dbInstance().dao<AssetBeanDao>().assetOf(*item.aid)->del, std::nullopt);
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("已取消归档"));

    // The reminder's type is kept but not its notifyId. Deleting an item deletes the calendar
    // event of that id, so a copy sharing it could remove the original's reminder.
    const AssetBean copy = c.copyForNewItem();
    EXPECT_FALSE(copy.aid);
    EXPECT_FALSE(copy.rid);
    EXPECT_FALSE(copy.sort);
    EXPECT_FALSE(copy.photos);
    EXPECT_FALSE(copy.del);
    EXPECT_EQ(copy.name, item.name);
    EXPECT_EQ(copy.extraInfo()->unit(), QStringLiteral("盒"));
    ASSERT_TRUE(copy.extraInfo()->notification());
    EXPECT_EQ(copy.extraInfo()->notification()->type, NotifyType::Before3);
    EXPECT_FALSE(copy.extraInfo()->notification()->notifyId);
}

TEST_F(ItemDetailStateTest, CustomLogsAreTheNewestPerReasonOfTheType)
{
    // Two items of type 7 and one of type 8. The history is gathered over items of the same type,
    // so a log of the second item counts for the first.
    const AssetBean food = addItem();
    const AssetBean other = addItem();
    const AssetBean book = addItem([](AssetBean &record) { record.type = 8; });
    addLog(food, 1, -1, kDetailNow.addDays(-9), [](AssetLog &log) { log.remark = QStringLiteral("旧"); });
    addLog(other, 1, -1, kDetailNow.addDays(-2), [](AssetLog &log) { log.remark = QStringLiteral("新"); });
    addLog(food, 1, 1, kDetailNow.addDays(-5), [](AssetLog &log) { log.reason = QStringLiteral("超市"); });
    // Left out because its item is of type 8, while the log below is left out because it is itself
    // of type 2.
    addLog(book, 1, -1, kDetailNow, [](AssetLog &log) { log.reason = QStringLiteral("借给朋友"); });
    addLog(food, 2, 1, kDetailNow, [](AssetLog &log) { log.reason = QStringLiteral("使用"); });
    ItemDetailController c(food);
    const QList<AssetLog> custom = c.loadCustomLogs();
    // Four of the five logs could compete by date alone. The reason 食用 appears twice and its log
    // of two days ago wins over the one of nine days ago, then 超市 from five days ago follows,
    // newest first.
    ASSERT_EQ(custom.size(), 2);
    EXPECT_EQ(custom.at(0).reason, QStringLiteral("食用"));
    EXPECT_EQ(custom.at(0).remark, QStringLiteral("新"));
    EXPECT_EQ(custom.at(1).reason, QStringLiteral("超市"));
}

} // namespace

namespace {

// The item's and its logs' pictures go in one batch and the reminder with
// them, only once the rows are gone: a failed delete keeps both.
TEST_F(ItemDetailStateTest, PicturesAndTheReminderGoOnlyAfterTheRows)
{
    ScopedFixedClock clock(kDetailNow);
    FakeServer server;
    // The photo addresses below start with this host, followed by the number of the user signed in
    // here, 42.
    ScopedAppSetting imageHost {"image_storage_site", QStringLiteral("https://img.example.com")};
    HttpController::instance().setBaseUrl(server.baseUrl());
    server.replyEnvelope(QStringLiteral("POST"), QStringLiteral("/users/qcloud_batch_delete"), QStringLiteral("ok"));
    signInForTest(42);
    auto calendar = std::make_shared<FakeCalendar>();
    PlatformRegistry::instance().registerPlugin(calendar);
    CalendarNotification::resetForTest();
    const AssetBean item = addItem([](AssetBean &record) {
        record.photos = QStringLiteral("https://img.example.com/42/item/a.jpg");
        NotifyBean reminder;
        reminder.type = NotifyType::Before1;
        reminder.notifyId = QStringLiteral("event-7");
        record.extraInfo()->setNotification(reminder);
    });
    addLog(item, 1, -1, kDetailNow,
           [](AssetLog &log) { log.photos = QStringLiteral("https://img.example.com/42/item/log.jpg"); });
    ItemDetailController &c = open(item);

    // This time the logs' rows refuse to go, so the failure comes from the other table than in the
    // test above.
    sql().execute(QStringLiteral("CREATE TEMP TRIGGER refuse_item_rows BEFORE DELETE ON asset_log BEGIN "
                                 "SELECT RAISE(ABORT, 'injected'); END"));
    // No bill is linked, so the plain question goes through the fixture's presenter, which answers
    // yes by default.
    EXPECT_FALSE(awaitTask(c.onDeleteTap()));
    EXPECT_TRUE(server.requestsTo(QStringLiteral("/users/qcloud_batch_delete")).isEmpty());
    EXPECT_TRUE(calendar->deleted.isEmpty());
    sql().execute(QStringLiteral("DROP TRIGGER refuse_item_rows"));

    EXPECT_TRUE(awaitTask(c.onDeleteTap()));
    const QList<FakeRequest> batches = server.requestsTo(QStringLiteral("/users/qcloud_batch_delete"));
    // One request must name both pictures, the item's and the log's. Two requests of one picture
    // would fail here.
    ASSERT_EQ(batches.size(), 1);
    const QString body = QString::fromUtf8(batches.first().body);
    EXPECT_TRUE(body.contains(QStringLiteral("a.jpg")) && body.contains(QStringLiteral("log.jpg")))
        << body.toStdString();
    EXPECT_EQ(calendar->deleted, QStringList {QStringLiteral("event-7")});
    signInForTest(0);
    // The registry is a singleton and outlives the test, so the fake calendar is replaced before
    // it can serve another test.
    PlatformRegistry::instance().registerPlugin(std::make_shared<UnavailableCalendarReminders>());
}

} // namespace
