// The subscription editor's controller over a real database: the cycle rule
// with month-end clamping, the save's checks in their order (nothing written
// on a refusal), the permanent clean-up that stops the released recurring
// bill, the bill link's amount rule, the reminder through a fake calendar in
// two languages, a second save tap, and the repurchase copy of the detail
// sheet.
#include "features/functions/subscription/subscription_edit_page.h"

#include "app/data_center.h"
#include "common/clock.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/controllers/calendar_notification.h"
#include "core/controllers/notification_helper.h"
#include "core/controllers/recycle_controller.h"
#include "core/db/app_database.h"
#include "core/db/daos/asset_bean_dao.h"
#include "core/db/daos/recycle_bill_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_image_mixin.h"
#include "features/functions/subscription/subscription_database_test.h"
#include "features/functions/subscription/subscription_detail_sheet.h"
#include "features/functions/subscription/subscription_icon.h"
#include "platform/platform_registry.h"
#include "support/await_task.h"
#include "support/dialog_test_window.h"
#include "support/fake_calendar.h"
#include "support/qt_printers.h"
#include "support/recording_toasts.h"
#include "widgets/dialogs/number_dialog_widget.h"
#include "widgets/focus_node.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <QCoro/QCoroTimer>

#include <nlohmann/json.hpp>

namespace {

// The time defaults to 10:00, so dates given without one differ by whole days and an expected end
// matches its start to the minute.
QDateTime editAt(int y, int m, int d, int h = 10, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

// Tests share one page tag, a recording toast presenter and a fake calendar. These hang on
// process-wide singletons, so whatever SetUp or a test changes there has to be put back for the
// next test.
class SubscriptionEditTest : public SubscriptionDatabaseTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes up first here and comes down last in TearDown, so the changes of
        // this class are made and undone within its lifetime.
        SubscriptionDatabaseTest::SetUp();
        setToastPresenter(&toasts);
        calendar = std::make_shared<FakeCalendar>();
        PlatformRegistry::instance().registerPlugin(calendar);
        CalendarNotification::resetForTest();
        // NotificationHelper has a clock of its own, apart from the ScopedFixedClock of the tests.
        // Both are set to 20 May 2025, 10:00; a test that moves one must move the other too.
        NotificationHelper::setClockForTest([] { return editAt(2025, 5, 20); });
        // A copy taken before the test runs: the reminder test writes another language into the
        // shared profile, and TearDown puts this copy back.
        profile = DataCenter::instance().profile().get();
    }
    void TearDown() override
    {
        // The editor goes first, while the toasts, the calendar and the profile it was used with
        // are still in place.
        PageControllerRegistry::instance().remove(tag);
        DataCenter::instance().profile().set(profile);
        TranslationService::instance().uninstall();
        NotificationHelper::setClockForTest(nullptr);
        PlatformRegistry::instance().registerPlugin(std::make_shared<UnavailableCalendarReminders>());
        // The presenter points at a member of this fixture, so the pointer is cleared before the
        // fixture is destroyed.
        setToastPresenter(nullptr);
        SubscriptionDatabaseTest::TearDown();
    }

    // Each call puts a new controller under the same tag. The tests take what they need from one
    // editor, such as its aid or stored row, before opening the next, and do not touch the earlier
    // reference again. Without a record the editor starts a new subscription.
    SubscriptionEditController &edit(std::optional<AssetBean> record = std::nullopt)
    {
        return PageControllerRegistry::instance().put(tag,
                                                      std::make_unique<SubscriptionEditController>(std::move(record)));
    }
    // Counts the whole assets table without a filter, so 0 means that nothing at all was written.
    static qint64 rowCount() { return integers(QStringLiteral("SELECT COUNT(*) FROM assets")).value(0); }
    // Reads the row back from the database rather than from the editor's memory. The optional is
    // dereferenced unchecked, so the aid must exist.
    static AssetBean stored(qint64 aid) { return *dbInstance().dao<AssetBeanDao>().assetOf(aid); }
    // Returns a copy, so changing it does not touch the row. The row must carry subscription
    // settings, as the cast result is dereferenced unchecked.
    static SubscriptionExtra extraOf(const AssetBean &row)
    {
        return *std::dynamic_pointer_cast<SubscriptionExtra>(row.extraInfo());
    }
    // Makes a monthly recurring bill on the day of the month of the given date and stores it
    // through the real controller. Callers use the returned record, since its rbid is what a
    // subscription links to.
    static RecycleBillBean recurring(const QDateTime &from)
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
    // A time-limited monthly subscription ready to save.
    static void fillValid(SubscriptionEditController &c)
    {
        // The spaces are there on purpose: the saved name has to come back as "Video".
        c.setName(QStringLiteral("  Video  "));
        c.setCategory(QStringLiteral("影音"));
        c.applyPrice(12.5);
        // The start also fills the end: with the default monthly cycle 1 May gives 1 June, 10:00.
        // That is why the save's date check passes although no end is set here.
        c.setStartDate(editAt(2025, 5, 1));
    }

    const QString tag = QStringLiteral("subscription_edit_test");
    RecordingToasts toasts;
    // Shared with the platform registry, so a test can read the events and deletions recorded
    // while the editor works.
    std::shared_ptr<FakeCalendar> calendar;
    ProfileBean profile;
};

TEST_F(SubscriptionEditTest, TheCycleRuleClampsToTheMonthEndAndTheCustomCycleLeavesTheEnd)
{
    ScopedFixedClock clock(editAt(2025, 5, 20));
    SubscriptionEditController &c = edit();
    // Cycle 3 adds one month, 2 adds three and 1 adds twelve. Where the target month is too short
    // its last day is taken: 31 January gives 28 February, 30 November plus three months gives 28
    // February, and 29 February 2024 plus a year gives 28 February 2025. The last case shows that
    // the clock time is kept.
    const struct
    {
        int recycle;
        QDateTime start;
        QDateTime end;
    } cases[] = {
        {3, editAt(2025, 1, 31), editAt(2025, 2, 28)},
        {2, editAt(2024, 11, 30), editAt(2025, 2, 28)},
        {1, editAt(2024, 2, 29), editAt(2025, 2, 28)},
        {3, editAt(2025, 3, 15, 23, 59), editAt(2025, 4, 15, 23, 59)},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.start.toString(Qt::ISODate).toStdString());
        c.setRecycle(k.recycle);
        // One editor runs through all the cases, so each start has to replace the end reckoned for
        // the case before.
        c.setStartDate(k.start);
        EXPECT_EQ(c.extra.get().endDate(), k.end);
        // The record in memory carries the same settings.
        EXPECT_EQ(extraOf(c.subscription.get()).endDate(), k.end);
    }
    // The end left by the last case, 15 April 23:59, stays even when the start moves past it to 2
    // May. The editor may hold such a pair for a while; it is the save that refuses it.
    c.setRecycle(0);
    EXPECT_EQ(c.extra.get().endDate(), editAt(2025, 4, 15, 23, 59));
    c.setStartDate(editAt(2025, 5, 2));
    EXPECT_EQ(c.extra.get().endDate(), editAt(2025, 4, 15, 23, 59));

    // Switching renewal on fills only an empty end, from the start; off keeps it.
    SubscriptionEditController &fresh = edit();
    // Nothing was entered, so the start is the fixed now, 20 May, and one default month later is
    // 20 June.
    fresh.setAutoRenew(true);
    EXPECT_EQ(fresh.extra.get().endDate(), editAt(2025, 6, 20));
    // 1 July is not what the cycle would give (20 June), so finding it again after off and on
    // shows that it was kept and not reckoned anew.
    fresh.setEndDate(editAt(2025, 7, 1));
    fresh.setAutoRenew(false);
    fresh.setAutoRenew(true);
    EXPECT_EQ(fresh.extra.get().endDate(), editAt(2025, 7, 1));
}

TEST_F(SubscriptionEditTest, EachRefusalToastsAndWritesNothing)
{
    ScopedFixedClock clock(editAt(2025, 5, 20));
    // Each case spoils one thing in an otherwise valid editor, so the toast names the check that
    // stopped it. The end is compared by calendar day: 1 May 23:00 is thirteen hours after the
    // start at 10:00 and is still refused.
    const struct
    {
        const char *name;
        std::function<void(SubscriptionEditController &)> spoil;
        const char *toast;
    } cases[] = {
        {"blank name", [](SubscriptionEditController &c) { c.setName(QStringLiteral("   ")); }, "请输入名称"},
        {"no category", [](SubscriptionEditController &c) { c.setCategory(QString()); }, "请选择订阅类别"},
        {"negative price",
         [](SubscriptionEditController &c) {
             // Zero within 0.000001 for the dialog, still negative for the save.
             EXPECT_TRUE(c.applyPrice(-0.0000005));
         },
         "请输入正确价格"},
        {"no end", [](SubscriptionEditController &c) { c.setRecycle(0); }, "请输入有效的开始和结束时间"},
        {"end before start", [](SubscriptionEditController &c) { c.setEndDate(editAt(2025, 4, 30)); },
         "请输入有效的开始和结束时间"},
        {"end on the start's day", [](SubscriptionEditController &c) { c.setEndDate(editAt(2025, 5, 1, 23, 0)); },
         "请输入有效的开始和结束时间"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        SubscriptionEditController &c = edit();
        // This case cannot use fillValid: its start date would fill the end by the monthly cycle,
        // and the switch to the custom cycle would then keep that end. Without a start being set,
        // the end is still empty at the save.
        if (QString::fromUtf8(k.name) == QLatin1String("no end")) {
            c.setName(QStringLiteral("Video"));
            c.setCategory(QStringLiteral("影音"));
        } else {
            fillValid(c);
        }
        k.spoil(c);
        // Cleared right before the save, so the comparison with a list of one also proves that the
        // save stops at its first refusal.
        toasts.messages.clear();
        EXPECT_FALSE(awaitTask(c.onSave(nullptr)));
        EXPECT_EQ(toasts.messages, QStringList {QString::fromUtf8(k.toast)});
        EXPECT_EQ(rowCount(), 0);
    }
    // A plain negative price is refused by the dialog step already.
    SubscriptionEditController &c = edit();
    // A refused price leaves the record as it was, here at the 0 of a new subscription.
    EXPECT_FALSE(c.applyPrice(-1));
    EXPECT_EQ(c.subscription.get().unitPrice, 0);
}

TEST_F(SubscriptionEditTest, SavingInsertsThenUpdatesWithTheTrimmedTexts)
{
    ScopedFixedClock clock(editAt(2025, 5, 20));
    SubscriptionEditController &c = edit();
    fillValid(c);
    c.setRemark(QStringLiteral(" note "));
    EXPECT_TRUE(awaitTask(c.onSave(nullptr)));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("操作成功"));
    ASSERT_EQ(rowCount(), 1);
    // The insert writes the new aid back into the editor's record; without it the row could not be
    // found here.
    const AssetBean row = stored(*c.subscription.get().aid);
    EXPECT_EQ(row.name, QStringLiteral("Video"));
    EXPECT_EQ(row.remark, QStringLiteral("note"));
    EXPECT_EQ(row.type, 3);
    EXPECT_DOUBLE_EQ(row.unitPrice, 12.5);
    EXPECT_EQ(extraOf(row).endDate(), editAt(2025, 6, 1));
    EXPECT_EQ(extraOf(row).category(), QStringLiteral("影音"));

    // A record that has an aid makes this an edit, so the save updates that row and the count
    // stays at 1.
    SubscriptionEditController &again = edit(row);
    EXPECT_TRUE(again.isModify());
    again.setName(QStringLiteral("Video+"));
    EXPECT_TRUE(awaitTask(again.onSave(nullptr)));
    EXPECT_EQ(rowCount(), 1);
    EXPECT_EQ(stored(*row.aid).name, QStringLiteral("Video+"));
}

TEST_F(SubscriptionEditTest, ATypedPriceReplacesTheStoredOne)
{
    // A subscription of 15 edited to 18 was stored as 1518.
    ScopedFixedClock clock(editAt(2025, 5, 20));
    SubscriptionEditController &first = edit();
    fillValid(first);
    first.applyPrice(15.0);
    ASSERT_TRUE(awaitTask(first.onSave(nullptr)));
    const qint64 aid = *first.subscription.get().aid;

    DialogTestWindow window;
    SubscriptionEditController &again = edit(stored(aid));
    // The task runs until the keypad waits for input and is held here while the test types.
    // Awaiting it at once would never return, as nobody would press a key.
    QCoro::Task<> asking = again.onPriceTap();
    auto *keypad = window.settledView<NumberDialogWidget>();
    ASSERT_NE(keypad, nullptr);
    // The keys are sent to the application's focus widget, so typing has to wait until the keypad
    // has the focus.
    ASSERT_TRUE(processEventsUntil([&] { return keypad->focusNode()->hasFocus(); }));
    EXPECT_EQ(keypad->entry().get(), QStringLiteral("15"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("18"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The tap's task must finish before the save, since the typed price is applied after the
    // keypad closes.
    awaitTask(std::move(asking));
    ASSERT_TRUE(awaitTask(again.onSave(nullptr)));
    EXPECT_DOUBLE_EQ(stored(aid).unitPrice, 18);
}

TEST_F(SubscriptionEditTest, OnlyThePickedIconIsUploadedAndASecondTapWaits)
{
    ScopedFixedClock clock(editAt(2025, 5, 20));
    QTemporaryDir folder;
    const QString picked = folder.filePath(QStringLiteral("icon.png"));
    QFile file(picked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("png");
    file.close();
    // The services are shared by the whole process; this copy is put back at the end of the test.
    const BillImageMixin::Services kept = BillImageMixin::defaultServices();
    auto uploads = std::make_shared<QList<MultiUploadInfo>>();
    // Empty at first, which the editor takes as a failed upload. It is shared with the upload
    // function, so filling it later changes the answer without installing the function again.
    auto answer = std::make_shared<std::optional<QStringList>>();
    BillImageMixin::defaultServices().upload
        = [uploads, answer](QList<MultiUploadInfo> items, bool) -> QCoro::Task<std::optional<QStringList>> {
        uploads->append(items);
        // The upload takes a while: a tap may come meanwhile.
        QTimer wait;
        wait.setSingleShot(true);
        wait.start(1);
        co_await wait;
        co_return *answer;
    };
    BillImageMixin::defaultServices().deleteImages = {};

    // A failed upload says so and writes nothing.
    SubscriptionEditController &failing = edit();
    fillValid(failing);
    failing.setPickedIcon(picked);
    EXPECT_FALSE(awaitTask(failing.onSave(nullptr)));
    EXPECT_EQ(toasts.messages.last(), translate(QStringLiteral("上传图片失败")));
    EXPECT_EQ(rowCount(), 0);

    *answer = QStringList {QStringLiteral("https://img.example/sub.png")};
    uploads->clear();
    SubscriptionEditController &c = edit();
    fillValid(c);
    c.setPickedIcon(picked);
    // Not awaited yet: the first save stands suspended in the upload while the second tap arrives.
    // The second returns false at once, and the single row and single upload below show that it
    // did no work.
    QCoro::Task<bool> first = c.onSave(nullptr);
    EXPECT_TRUE(c.isSaving());
    EXPECT_FALSE(awaitTask(c.onSave(nullptr)));
    EXPECT_TRUE(awaitTask(std::move(first)));
    EXPECT_FALSE(c.isSaving());
    EXPECT_EQ(rowCount(), 1);
    ASSERT_EQ(uploads->size(), 1);
    EXPECT_EQ(uploads->first().file, picked);
    EXPECT_EQ(uploads->first().tag, QStringLiteral("sub"));
    EXPECT_EQ(stored(*c.subscription.get().aid).photos, QStringLiteral("https://img.example/sub.png"));

    // A local path that arrived with the row (a restored backup) is no
    // picked file: it is kept as data, never read or uploaded.
    uploads->clear();
    AssetBean restored = stored(*c.subscription.get().aid);
    // The file really exists on disk, so an upload would be possible; the path is left alone
    // because it did not come through setPickedIcon.
    restored.photos = picked;
    SubscriptionEditController &other = edit(restored);
    EXPECT_TRUE(awaitTask(other.onSave(nullptr)));
    EXPECT_TRUE(uploads->isEmpty());
    BillImageMixin::defaultServices() = kept;
}

TEST_F(SubscriptionEditTest, APermanentSaveReleasesAndStopsTheRecurringBillButKeepsTheBill)
{
    ScopedFixedClock clock(editAt(2025, 5, 20));
    const RecycleBillBean music = recurring(editAt(2025, 5, 1));
    // An ordinary bill, linked by rid, beside the recurring one linked by rbid. The save treats
    // them differently: rid stays on the row, rbid is dropped.
    const qint64 rid = insertBill(std::nullopt);
    SubscriptionEditController &c = edit();
    fillValid(c);
    c.setAutoRenew(true);
    c.setRbid(music.rbid);
    c.setRid(rid);
    // Type 1 is the permanent subscription. With it the save accepts an empty end, which the
    // time-limited type refuses.
    c.setType(1);
    c.setEndDate(QDateTime());
    EXPECT_TRUE(awaitTask(c.onSave(nullptr)));
    const AssetBean row = stored(*c.subscription.get().aid);
    EXPECT_EQ(extraOf(row).autoRenew(), false);
    EXPECT_FALSE(extraOf(row).rbid());
    EXPECT_EQ(row.rid, rid);
    // Read again from the database, since the record in hand still has the state from before the
    // save. Stopping sets state 1 and ends the bill at the fixed now.
    const RecycleBillBean after = *SubscriptionManagerController::recurringBillOf(*music.rbid);
    EXPECT_EQ(after.state, 1);
    EXPECT_EQ(after.endDate, editAt(2025, 5, 20));
    // Stopped: the engine books nothing more for it.
    const qint64 bills = integers(QStringLiteral("SELECT COUNT(*) FROM bill_record")).value(0);
    awaitTask(RecycleController::instance().excuteRecycle(after));
    EXPECT_EQ(integers(QStringLiteral("SELECT COUNT(*) FROM bill_record")).value(0), bills);
}

// The recurring bill is stopped in the subscription's own transaction: a
// write that fails leaves neither, says so, and the editor saves again.
TEST_F(SubscriptionEditTest, AFailedWriteKeepsTheRecurringBillRunningAndTheNextSaveGoesThrough)
{
    ScopedFixedClock clock(editAt(2025, 5, 20));
    const RecycleBillBean music = recurring(editAt(2025, 5, 1));
    SubscriptionEditController &c = edit();
    fillValid(c);
    c.setAutoRenew(true);
    c.setRbid(music.rbid);
    c.setType(1);
    c.setEndDate(QDateTime());
    // The trigger fails any update of the recurring bills, which is the write that stops the bill.
    // That no asset row remains afterwards shows that both writes are rolled back together.
    sql().execute(QStringLiteral("CREATE TRIGGER subscription_edit_fail BEFORE UPDATE ON recycle_bill "
                                 "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    EXPECT_FALSE(awaitTask(c.onSave(nullptr)));
    EXPECT_EQ(toasts.messages.last(), translate(QStringLiteral("保存失败")));
    // The saving flag must be released on a failure too, or the next save would be turned away
    // like a second tap.
    EXPECT_FALSE(c.isSaving());
    EXPECT_EQ(rowCount(), 0);
    EXPECT_EQ(SubscriptionManagerController::recurringBillOf(*music.rbid)->state, 0);

    sql().execute(QStringLiteral("DROP TRIGGER subscription_edit_fail"));
    // The same editor saves without being filled again, so the failed try must have left its
    // fields and the link to the recurring bill intact.
    EXPECT_TRUE(awaitTask(c.onSave(nullptr)));
    EXPECT_EQ(rowCount(), 1);
    EXPECT_EQ(SubscriptionManagerController::recurringBillOf(*music.rbid)->state, 1);
}

TEST_F(SubscriptionEditTest, ALinkedBillGivesItsAmountAndCurrencyOnlyToAFreeSubscription)
{
    BillBean bill;
    bill.rid = 77;
    bill.bid = 3;
    bill.billTime = editAt(2025, 2, 3);
    bill.setAmount(9.99);
    bill.currencyCode = QStringLiteral("USD");
    // A new subscription has the price 0, which is what lets the bill's amount and currency in.
    SubscriptionEditController &free = edit();
    free.applyBill(bill);
    EXPECT_DOUBLE_EQ(free.subscription.get().unitPrice, bill.realAmount());
    EXPECT_EQ(free.extra.get().currency(), QStringLiteral("USD"));
    EXPECT_EQ(free.subscription.get().rid, 77);
    EXPECT_EQ(free.subscription.get().bid, 3);
    EXPECT_EQ(free.subscription.get().date, editAt(2025, 2, 3));

    SubscriptionEditController &priced = edit();
    priced.applyPrice(5);
    // With a price of 5 already entered, price and currency stay as they are, but the link itself
    // is still made.
    priced.applyBill(bill);
    EXPECT_DOUBLE_EQ(priced.subscription.get().unitPrice, 5);
    EXPECT_EQ(priced.extra.get().currency(), QStringLiteral("CNY"));
    EXPECT_EQ(priced.subscription.get().rid, 77);
}

TEST_F(SubscriptionEditTest, ANewRecurringBillFollowsTheCycle)
{
    ScopedFixedClock clock(editAt(2025, 5, 20));
    SubscriptionEditController &c = edit();
    c.setName(QStringLiteral("Music"));
    c.applyPrice(15);
    c.setStartDate(editAt(2025, 1, 31));
    // The result is either a bill or a message for the user; std::get throws on the wrong one,
    // which fails the test.
    const RecycleBillBean monthly = std::get<RecycleBillBean>(c.newRecycleBill());
    EXPECT_EQ(monthly.name, QStringLiteral("订阅-Music"));
    // The rule keeps the start's own day, 31, and does not take the clamped 28 of the first end.
    EXPECT_EQ(monthly.date, (RecycleDate {RecycleUnit::month, {31}}));
    EXPECT_EQ(monthly.startDate, editAt(2025, 1, 31));
    EXPECT_DOUBLE_EQ(monthly.bill.amount.value_or(0), 15);
    EXPECT_EQ(monthly.state, 0);

    c.setRecycle(0);
    c.setEndDate(editAt(2025, 1, 31, 22));
    EXPECT_EQ(std::get<QString>(c.newRecycleBill()), QStringLiteral("请输入有效的开始和结束时间"));
    // The custom cycle becomes a rule in days: from 31 January to 14 February is 14 days. The end
    // on the start's own day just above gives no full day, hence the message.
    c.setEndDate(editAt(2025, 2, 14));
    EXPECT_EQ(std::get<RecycleBillBean>(c.newRecycleBill()).date, (RecycleDate {RecycleUnit::day, {14}}));
}

TEST_F(SubscriptionEditTest, TheReminderFollowsTheStoredSettingsInTheUsersLanguage)
{
    ScopedFixedClock clock(editAt(2025, 5, 20));
    // Gives the editor a reminder whose calendar event already exists. The id is set both in the
    // settings and in the controller, because the save has to know which old event to delete.
    const auto withReminder = [](SubscriptionEditController &c) {
        SubscriptionExtra values = c.extra.get();
        NotifyBean reminder;
        reminder.type = NotifyType::Before1;
        reminder.notifyId = QStringLiteral("old-event");
        values.setNotification(reminder);
        c.extra.replace(values);
        // As the editor reads it from a stored row.
        c.reminderEventId = QStringLiteral("old-event");
    };
    const struct
    {
        const char *language;
        bool renewing;
        // The name was entered with two spaces on each side. The single spaces in the Chinese
        // texts belong to the sentence, and the English one has none, so the name is trimmed
        // before it is put in.
        QString body;
    } cases[] = {
        {"zh_CN", false, QStringLiteral("订阅「 Video 」将于 2025年6月1日 到期，请及时续费")},
        {"zh_CN", true, QStringLiteral("订阅「 Video 」即将自动续费")},
        {"en_US", false, QStringLiteral("Subscription \"Video\" will expire on Jun 1, 2025, please renew in time")},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(std::string(k.language) + (k.renewing ? " renewing" : " one-off"));
        ProfileBean changed = DataCenter::instance().profile().get();
        changed.app_setting.language = QString::fromLatin1(k.language);
        DataCenter::instance().profile().set(changed);
        if (QLatin1String(k.language) == QLatin1String("en_US"))
            TranslationService::instance().installTranslations(AppLocale::fromLanguage(QStringLiteral("en_US")));
        // The fake calendar lives through all the cases, so its records are emptied for each one.
        calendar->events.clear();
        calendar->deleted.clear();
        SubscriptionEditController &c = edit();
        fillValid(c);
        c.setAutoRenew(k.renewing);
        withReminder(c);
        EXPECT_TRUE(awaitTask(c.onSave(nullptr)));
        ASSERT_EQ(calendar->events.size(), 1);
        EXPECT_EQ(calendar->events.first().description, k.body);
        // Compared while the case's language is still installed; the translations are removed at
        // the end of the round so that the next case starts without them.
        EXPECT_EQ(calendar->events.first().title, translate(QStringLiteral("订阅到期提醒")));
        EXPECT_EQ(calendar->deleted, QStringList {QStringLiteral("old-event")});
        const SubscriptionExtra saved = extraOf(stored(*c.subscription.get().aid));
        // The old event is replaced by a new one, and the new id has to reach both the stored row
        // and the controller, or a later save could not delete the event.
        EXPECT_EQ(saved.notification()->notifyId, c.reminderEventId);
        EXPECT_FALSE(c.reminderEventId.isEmpty());
        TranslationService::instance().uninstall();
    }

    // Without settings no event; a permanent one loses its settings and event.
    calendar->events.clear();
    calendar->deleted.clear();
    SubscriptionEditController &plain = edit();
    fillValid(plain);
    EXPECT_TRUE(awaitTask(plain.onSave(nullptr)));
    EXPECT_TRUE(calendar->events.isEmpty());
    SubscriptionEditController &permanent = edit();
    fillValid(permanent);
    // The reminder is set while the subscription is still time-limited; turning it permanent
    // afterwards is what makes the save drop it.
    withReminder(permanent);
    permanent.setType(1);
    permanent.setEndDate(QDateTime());
    EXPECT_TRUE(awaitTask(permanent.onSave(nullptr)));
    EXPECT_TRUE(calendar->events.isEmpty());
    EXPECT_EQ(calendar->deleted, QStringList {QStringLiteral("old-event")});
    EXPECT_FALSE(extraOf(stored(*permanent.subscription.get().aid)).notification());
}

TEST_F(SubscriptionEditTest, AnIconOfTheLibraryStartsANewSubscription)
{
    SubscriptionIcon icon {QStringLiteral("Video"), QStringLiteral("https://h/v.png"), QStringLiteral("其他")};
    const AssetBean record = *SubscriptionEditController::recordFor(icon);
    SubscriptionEditController &c = edit(record);
    EXPECT_EQ(c.subscription.get().name, QStringLiteral("Video"));
    EXPECT_EQ(c.iconReference(), QStringLiteral("https://h/v.png"));
    EXPECT_EQ(c.extra.get().category(), translate(QStringLiteral("其他")));
    EXPECT_EQ(c.extra.get().type(), 0);
    EXPECT_EQ(c.extra.get().recycle(), 3);
    EXPECT_DOUBLE_EQ(c.subscription.get().unitPrice, 0);
    EXPECT_FALSE(SubscriptionEditController::recordFor(std::nullopt));
    // The picker lists the presets, then the stored categories once each.
    dbInstance().dao<AssetBeanDao>().insertFn(record);
    // The options follow the database with a delay, so events are processed until the insert
    // shows. The wait's result is not checked; the size check below reports a miss.
    processEventsUntil([&] { return c.categoryOptions.get().size() == 11; });
    EXPECT_EQ(c.categoryOptions.get().first(), translate(QStringLiteral("游戏&娱乐")));
    EXPECT_EQ(c.categoryOptions.get().size(), 11);
}

// Needs no fixture, as the copy is made in memory and now is passed in.
TEST(SubscriptionRepurchaseTest, TheCopyStartsNowWithoutLinksOrEvent)
{
    const QDateTime now = editAt(2025, 5, 20, 9, 30);
    AssetBean original;
    original.aid = 5;
    original.type = 3;
    original.del = 1;
    original.sort = 4;
    original.rid = 9;
    original.name = QStringLiteral("Video");
    // The original runs for 30 days and ends now, so the copy starts now and ends 30 days later:
    // the length of the period is kept, not its dates.
    original.date = now.addDays(-30);
    SubscriptionExtra values;
    values.setEndDate(now);
    values.setAutoRenew(true);
    values.setStopDate(now.addDays(-1));
    values.setRbid(3);
    NotifyBean reminder;
    reminder.notifyId = QStringLiteral("event-1");
    values.setNotification(reminder);
    original.setExtraInfo(values);

    const AssetBean copy = subscriptionRepurchase(original, now);
    const SubscriptionExtra copied = *std::dynamic_pointer_cast<SubscriptionExtra>(copy.extraInfo());
    EXPECT_FALSE(copy.aid);
    EXPECT_FALSE(copy.del);
    EXPECT_FALSE(copy.sort);
    EXPECT_FALSE(copy.rid);
    EXPECT_FALSE(copied.rbid());
    EXPECT_FALSE(copied.stopDate());
    EXPECT_EQ(copy.date, now);
    EXPECT_EQ(copied.endDate(), now.addDays(30));
    // The reminder's settings are copied but its event id is not, since that event belongs to the
    // original. The check comes first because the next line dereferences the reminder.
    ASSERT_TRUE(copied.notification());
    EXPECT_FALSE(copied.notification()->notifyId);

    // Without an end the start stays.
    AssetBean permanent;
    permanent.type = 3;
    permanent.date = editAt(2020, 1, 1);
    SubscriptionExtra permanentValues;
    permanentValues.setType(1);
    permanent.setExtraInfo(permanentValues);
    EXPECT_EQ(subscriptionRepurchase(permanent, now).date, editAt(2020, 1, 1));
}

} // namespace
