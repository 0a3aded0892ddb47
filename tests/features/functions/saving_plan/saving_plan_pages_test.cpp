// The saving-plan screens on a seeded database: the editor's checks and its
// schedule-change rule, the check-in, withdrawal and cancel sheets booking
// their bills, the detail page's tabs, cells and button, the list page's
// summary, cards and swipes, and the archive page. With PIMO_SAVING_SHOTS set
// to a folder, each screen is also saved there as a picture, light and dark.
#include "features/functions/saving_plan/saving_bank_detail_controller.h"
#include "features/functions/saving_plan/saving_bank_detail_page.h"
#include "features/functions/saving_plan/saving_bank_edit_page.h"
#include "features/functions/saving_plan/saving_bank_manager_page.h"
#include "features/functions/saving_plan/saving_bank_sheets.h"
#include "features/functions/saving_plan/saving_plan_pictures.h"
#include "features/functions/saving_plan/saving_records_view.h"

#include "app/data_center.h"
#include "common/clock.h"
#include "core/db/app_database.h"
#include "core/db/beans/record_equality.h"
#include "core/db/beans/side_ledger_computations.h"
#include "core/db/daos/saving_bank_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/http/http_controller.h"
#include "core/http/image_apis.h"
#include "core/managers/bill_controller.h"
#include "core/managers/cash_manager.h"
#include "core/managers/kv_manager.h"
#include "core/managers/saving_bank_manager.h"
#include "core/managers/saving_plan_records.h"
#include "core/managers/saving_record_booking.h"
#include "platform/key_value_store.h"
#include "platform/photo_library.h"
#include "platform/platform_registry.h"
#include "support/await_task.h"
#include "support/dialog_test_window.h"
#include "support/fake_image_store.h"
#include "support/fake_responsive_dialogs.h"
#include "support/fake_server.h"
#include "support/keyboard_flow.h"
#include "support/manager_test_support.h"
#include "support/one_picture_library.h"
#include "support/recording_toasts.h"
#include "support/scoped_static_site.h"
#include "support/signed_in_user.h"
#include "support/theme_appearance.h"
#include "widgets/colorful_tab_bar.h"
#include "widgets/crop_image_by_platform.h"
#include "widgets/expandable_controller.h"
#include "widgets/place_theme.h"
#include "widgets/swipe_action_cell.h"
#include "widgets/zy_icon_button.h"

#include "widgets/crop_image_by_platform.h"

#include "support/swipe_rows.h"
#include "support/typed_number_entry.h"
#include "support/wheel_scroll.h"
#include "support/widget_actions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

namespace SavingPlanPageTests {

// Builds a time on the full hour, 9:00 unless another hour is given, so at(2024, 2, 2, 12) is noon
// on 2 February. Tests compare these values with stored dates to the exact moment.
QDateTime at(int y, int m, int d, int h = 9)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0));
}

// The index also decides the date: index 5 falls on 6 January 2024, five days after the 1st, and
// any negative index on 4 January. Accounts, remark and bill id stay unset, so a test that needs
// them fills them in or books the record through SavingRecordBookings.
SavingRecord record(qint64 index, double money, bool withdraw = false)
{
    SavingRecord entry;
    entry.index = index;
    entry.money = money;
    entry.withdraw = withdraw;
    entry.date = at(2024, 1, 1).addDays(index < 0 ? 3 : index);
    return entry;
}

CashBean account(qint64 cid, const QString &name)
{
    CashBean cash;
    cash.cid = cid;
    cash.name = name;
    return cash;
}

// Gives each test two accounts, 1 and 2, toasts that are recorded instead of shown, and a window
// that holds the pages. The static helpers write plans through the manager and read them back from
// the table, so tests can compare what a page shows with what was stored.
class SavingPlanPagesTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        awaitTask(KVManager::instance().init());
        setToastPresenter(&toasts);
        CashManager::instance().setCashes({account(1, QStringLiteral("Wallet")), account(2, QStringLiteral("Bank"))});
    }
    void TearDown() override
    {
        // Dialogs go first, while the accounts and the toast presenter they may still use are in
        // place. The presenter is a pointer to a member of this fixture, so it has to be taken
        // back before the fixture is destroyed. The base class is torn down last, the reverse of
        // SetUp.
        window.waitUntilClear();
        setToastPresenter(nullptr);
        CashManager::instance().setCashes({});
        ManagerDatabaseTest::TearDown();
    }

    // A plan of 52 weekly slots that starts at 10 and grows by 10 each time, so its full target is
    // 10 × (1 + … + 52) = 13,780. The plan goes in without an id and the returned one carries it,
    // so callers must keep the result. Records passed in are stored as they are, with no bills
    // behind them.
    static SavingBankBean weekPlan(QList<SavingRecord> records = {})
    {
        SavingBankBean plan;
        plan.name = QStringLiteral("52 weeks");
        plan.image = QStringLiteral("assets/images/saving_week.png");
        plan.type = 1;
        plan.time = 2;
        plan.times = 52;
        plan.intervalMoney = 10;
        plan.increase = true;
        plan.startDate = at(2024, 1, 1);
        plan.records = std::move(records);
        return SavingBankManager::instance().update(plan);
    }
    // A plan without fixed slots, type 2, whose target is kept in intervalMoney; a target of 0 is
    // stored as no target at all. The start money counts as saved: freePlan(500, 100) with one
    // deposit of 500 holds 600. No count of days is set, so the plan has no end.
    static SavingBankBean freePlan(double target, double startMoney, QList<SavingRecord> records = {})
    {
        SavingBankBean plan;
        plan.name = QStringLiteral("trip");
        plan.image = QStringLiteral("assets/images/saving_unlock.png");
        plan.type = 2;
        plan.intervalMoney = target > 0 ? std::optional<double>(target) : std::nullopt;
        plan.startMoney = startMoney;
        plan.startDate = at(2024, 3, 15);
        plan.records = std::move(records);
        return SavingBankManager::instance().update(plan);
    }
    // Reads the row straight from the table, so a test sees what was really written and not a
    // page's or controller's copy. The plan must have an id and its row must exist, since both are
    // used without a check.
    static SavingBankBean stored(const SavingBankBean &plan)
    {
        const QList<SqlRow> rows
            = sql().rawQuery(QStringLiteral("SELECT * FROM saving_bank WHERE savingId = ?1"), {*plan.savingId});
        return SavingBankDao::fromRow(rows.first());
    }
    static qint64 bills() { return BillController::instance().totalBillCount(); }

    // The window becomes the page's parent and owns it from here on. Pages shown earlier stay
    // alive beneath the new one, and several tests go on using them; a test that wants one gone
    // deletes it itself.
    template<class Page> Page *shown(Page *page, QSize size = QSize(480, 860))
    {
        page->setParent(window.get());
        page->resize(size);
        page->show();
        drainEvents();
        lastShown_ = page;
        return page;
    }

    // Saves the window as a picture when a folder for them is given.
    void shot(const QString &name, QWidget *what = nullptr)
    {
        // Without the variable this returns before running any events, so the pictures cost an
        // ordinary run nothing and do not change its timing.
        const QString folder = qEnvironmentVariable("PIMO_SAVING_SHOTS");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        // The condition is never met, so events run for the full 1600 ms before the picture is
        // taken. The picture shows the widget passed in, else the page shown last, else the whole
        // window.
        processEventsUntil([] { return false; }, std::chrono::milliseconds(1600));
        (what ? what : lastShown_ ? lastShown_.data() : window.get())->grab().save(folder + u'/' + name + QStringLiteral(".png"));
    }

    DialogTestWindow window {QSize(900, 900)};
    // Guarded because tests delete pages they have shown: the pointer then turns null and shot()
    // falls back to the window.
    QPointer<QWidget> lastShown_;
    RecordingToasts toasts;
};

// First the rule for when an edit of a stored plan has to ask, called directly with pairs of
// plans; then the label that counts the check-ins in weeks; last the refusals of onSave, each
// known by its toast and by a table that has not grown.
TEST_F(SavingPlanPagesTest, EditorChecksAndTheScheduleChangeRule)
{
    const SavingBankBean week = weekPlan({record(0, 10)});
    // Each case changes a fresh copy of the same plan. Fewer check-ins pass without asking while
    // more of them ask, as does a change of the amount or of the increase switch; the period unit
    // and the name do not matter.
    const struct
    {
        const char *name;
        std::function<void(SavingBankBean &)> edit;
        bool asks;
    } cases[] = {
        {"52 to 40 check-ins", [](SavingBankBean &p) { p.times = 40; }, false},
        {"52 to 60 check-ins", [](SavingBankBean &p) { p.times = 60; }, true},
        {"another amount", [](SavingBankBean &p) { p.intervalMoney = 20; }, true},
        {"increase switched off", [](SavingBankBean &p) { p.increase = false; }, true},
        {"new period unit and name", [](SavingBankBean &p) { p.time = 1; p.name = QStringLiteral("x"); }, false},
    };
    for (const auto &c : cases) {
        SavingBankBean edited = week;
        c.edit(edited);
        EXPECT_EQ(SavingBankEditPage::isScheduleChange(week, edited), c.asks) << c.name;
    }
    SavingBankBean untouched = week;
    untouched.increase.reset();
    SavingBankBean toggled = untouched;
    toggled.increase = false;
    EXPECT_TRUE(SavingBankEditPage::isScheduleChange(untouched, toggled)) << "off differs from unset";
    SavingBankBean free = freePlan(500, 0);
    SavingBankBean freeEdited = free;
    freeEdited.intervalMoney = 900;
    freeEdited.times = 99;
    EXPECT_FALSE(SavingBankEditPage::isScheduleChange(free, freeEdited)) << "a free plan never asks";
    // The two plans differ in the increase switch, on against off, which would ask for a stored
    // plan. With the id gone from both, the answer turns to no.
    SavingBankBean unsaved = week;
    unsaved.savingId.reset();
    toggled.savingId.reset();
    EXPECT_FALSE(SavingBankEditPage::isScheduleChange(unsaved, toggled)) << "a template is not stored yet";

    auto *page = shown(new SavingBankEditPage(weekPlan()));
    // The check-ins are counted in the plan's period: 52 weeks, not a bare 52.
    QStringList savedAfter;
    for (const QLabel *label : page->findChildren<QLabel *>()) {
        if (label->text().contains(QStringLiteral("后可存")))
            savedAfter << label->text();
    }
    ASSERT_EQ(savedAfter.size(), 1);
    EXPECT_TRUE(savedAfter.first().startsWith(QStringLiteral("52周后可存 "))) << savedAfter.first().toStdString();
    // Each row breaks a single field and leaves the others valid, so the toast shows which check
    // refused. The count is tried just outside its range at both ends, 0 and 10001; a later test
    // saves 10000.
    const struct
    {
        QString name;
        std::optional<QString> image;
        std::optional<qint64> times;
        std::optional<double> amount;
        QString toast;
    } checks[] = {
        {QString(), QStringLiteral("assets/images/saving_week.png"), 52, 10, QStringLiteral("请输入存钱计划名称")},
        {QStringLiteral("n"), std::nullopt, 52, 10, QStringLiteral("请设置计划LOGO")},
        {QStringLiteral("n"), QStringLiteral("assets/images/saving_week.png"), 10001, 10, QStringLiteral("请设置合理存钱次数")},
        {QStringLiteral("n"), QStringLiteral("assets/images/saving_week.png"), 0, 10, QStringLiteral("请设置合理存钱次数")},
        {QStringLiteral("n"), QStringLiteral("assets/images/saving_week.png"), 10, std::nullopt, QStringLiteral("请输入存钱金额")},
    };
    for (const auto &c : checks) {
        // The lambda is called on the spot and hands the page an altered copy. Its id is cleared,
        // so a save that got through would add a row, and the count taken before and after would
        // show it.
        auto *each = shown(new SavingBankEditPage([&] {
            SavingBankBean plan = week;
            plan.savingId.reset();
            plan.image = c.image;
            plan.times = c.times;
            plan.intervalMoney = c.amount;
            return plan;
        }()));
        // The name is put into the field after the page is built, because the copied plan still
        // brings "52 weeks" with it. The null string of the first row empties the field.
        each->nameField()->setText(c.name);
        const qint64 before = sql().rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM saving_bank")).first().integer(QStringLiteral("n"));
        awaitTask(each->onSave());
        EXPECT_EQ(toasts.messages.last(), c.toast) << c.toast.toStdString();
        EXPECT_EQ(sql().rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM saving_bank")).first().integer(QStringLiteral("n")),
                  before);
        delete each;
    }
    Q_UNUSED(page);
}

TEST_F(SavingPlanPagesTest, TypedCountAndAmountReachTheStoredPlan)
{
    // The count opens on the stored one selected (52 typed as 30 became
    // 5230); the amount opens empty.
    SavingBankBean plan = weekPlan();
    // With no id and a name of its own, the plan is saved as a new row that the query below can
    // find by name, apart from the one weekPlan() has just stored.
    plan.savingId.reset();
    plan.name = QStringLiteral("typed");
    auto *page = shown(new SavingBankEditPage(plan));
    clickInside(page->findChild<QWidget *>(QStringLiteral("savingEditTimes")));
    retypeInNumberKeypad(QStringLiteral("52"), QStringLiteral("30"));
    // The keypad has to be gone before the next click, or the click could not reach the amount
    // field under it.
    window.waitUntilClear();
    clickInside(page->findChild<QWidget *>(QStringLiteral("savingEditAmount")));
    retypeInNumberKeypad(QString(), QStringLiteral("20"));
    window.waitUntilClear();
    clickInside(page->findChild<QWidget *>(QStringLiteral("savingEditSave")));
    QList<SqlRow> rows;
    // The click returns before the save is done, so the table is polled until the row appears. If
    // it never does, the assertion below prints the toasts, which tell why the editor refused.
    processEventsUntil([&] {
        rows = sql().rawQuery(QStringLiteral("SELECT times, intervalMoney FROM saving_bank WHERE name = 'typed'"));
        return !rows.isEmpty();
    });
    ASSERT_EQ(rows.size(), 1) << toasts.messages.join(u'|').toStdString();
    EXPECT_EQ(rows.first().integer(QStringLiteral("times")), 30);
    EXPECT_DOUBLE_EQ(rows.first().real(QStringLiteral("intervalMoney")), 20);
}

TEST_F(SavingPlanPagesTest, EditorSavesTenThousandCheckInsAndRefusesAnEndOnTheStartDay)
{
    SavingBankBean plan = weekPlan();
    plan.savingId.reset();
    // The largest count the editor takes; one more is refused in the checks above.
    plan.times = 10000;
    plan.records.clear();
    auto *page = shown(new SavingBankEditPage(plan));
    page->nameField()->setText(QStringLiteral("long"));
    shot(QStringLiteral("editor_light"));
    awaitTask(page->onSave());
    const QList<SqlRow> rows = sql().rawQuery(QStringLiteral("SELECT times FROM saving_bank WHERE name = 'long'"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().integer(QStringLiteral("times")), 10000);

    auto *free = shown(new SavingBankEditPage(freePlan(0, 0)));
    // The end is 14 hours after the start, yet on the same calendar day, so it counts as no days
    // and is refused. The plan's count stays unset.
    EXPECT_FALSE(free->applyEndDate(at(2024, 3, 15, 23)));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("结束时间错误！"));
    EXPECT_FALSE(free->working().times);
    // From 15 March 9:00 to 25 March 1:00 only nine days and 16 hours pass, but the result is 10:
    // calendar days are counted and the time of day is ignored.
    EXPECT_TRUE(free->applyEndDate(at(2024, 3, 25, 1)));
    EXPECT_EQ(free->working().times, 10);
    useDarkAppearance(true);
    shot(QStringLiteral("editor_free_dark"));
}

TEST_F(SavingPlanPagesTest, CheckInOnAPendingSlotBooksItsBillOnceWithTheEarlierAccounts)
{
    // The clock stands still at noon on 2 February, so the day of saving and the bill's time can
    // be compared exactly. The slot's planned date is a different one and has to survive the
    // booking.
    const ScopedFixedClock clock(at(2024, 2, 2, 12));
    SavingRecord earlier = record(0, 10);
    earlier.fromCid = 1;
    earlier.toCid = 2;
    const SavingBankBean plan = weekPlan({earlier});
    // Slot 0 is filled by the earlier check-in, so the first slot still due is 1. It names no
    // accounts of its own; the sheet takes 1 and 2 from that earlier deposit.
    SavingRecord slot = SavingPlanRecords::todoRecords(plan).first();
    ASSERT_EQ(slot.index, 1);
    auto *sheet = shown(new SavingRecordSheet(plan, slot, false), QSize(420, 640));
    EXPECT_EQ(sheet->record().fromCid, 1);
    EXPECT_EQ(sheet->record().toCid, 2);
    EXPECT_EQ(sheet->record().savedDate, at(2024, 2, 2, 12));
    sheet->remarkField()->setText(QStringLiteral("week 2"));
    shot(QStringLiteral("checkin_sheet_light"), sheet);
    // A QCoro task starts running when it is called, so both saves are under way before either is
    // awaited, as with a double press. Both are then awaited, so that neither is still running
    // when the records and bills are counted.
    QCoro::Task<> first = sheet->onSave();
    QCoro::Task<> second = sheet->onSave();
    awaitTask(std::move(first));
    awaitTask(std::move(second));
    const SavingBankBean after = stored(plan);
    ASSERT_EQ(after.records.size(), 2) << "a double press books once";
    EXPECT_EQ(bills(), 1);
    const SavingRecord booked = after.records.last();
    EXPECT_EQ(booked.index, 1);
    EXPECT_EQ(booked.date, slot.date) << "the planned day stays";
    EXPECT_EQ(booked.remark, QStringLiteral("week 2"));
    const std::optional<BillBean> bill = BillController::instance().billOf(*booked.rid);
    ASSERT_TRUE(bill);
    EXPECT_EQ(bill->billTime, at(2024, 2, 2, 12));
    EXPECT_EQ(bill->cid, 1);
    EXPECT_EQ(bill->toCid, 2);
    EXPECT_EQ(bill->remark, QStringLiteral("week 2"));
}

TEST_F(SavingPlanPagesTest, CheckInAndWithdrawalChecks)
{
    // The net sum saved is 100 + 50 + 30 − 20 = 160, the most that can be taken out. The
    // withdrawals below try 160.01, which is refused, and then exactly 160.
    const SavingBankBean plan = freePlan(500, 100, {record(1, 50), record(2, 30), record(3, 20, true)});
    auto *blank = shown(new SavingRecordSheet(plan, SavingPlanRecords::addCell(false), false));
    awaitTask(blank->onSave());
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("金额错误"));

    SavingRecord same = SavingPlanRecords::addCell(false);
    same.money = 5;
    same.fromCid = 1;
    same.toCid = 1;
    SavingBankBean withSame = plan;
    withSame.records.append(same);
    auto *twice = shown(new SavingRecordSheet(plan, same, false));
    twice->remarkField()->setText(QString());
    // A new check-in takes the last deposit's accounts; this one names the
    // same account on both sides through its copy.
    const_cast<SavingRecord &>(twice->record()).fromCid = 1;
    const_cast<SavingRecord &>(twice->record()).toCid = 1;
    awaitTask(twice->onSave());
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("扣款和存款账户不能是同一个"));

    SavingRecord out = SavingPlanRecords::addCell(true);
    out.money = 160.01;
    auto *over = shown(new SavingRecordSheet(plan, out, true));
    awaitTask(over->onSave());
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("取出金额不能超过净存入金额"));
    // None of the refusals so far has written anything: the plan still has the three records it
    // began with.
    EXPECT_EQ(stored(plan).records.size(), 3);
    out.money = 160;
    auto *full = shown(new SavingRecordSheet(plan, out, true));
    useDarkAppearance(true);
    shot(QStringLiteral("withdraw_sheet_dark"), full);
    awaitTask(full->onSave());
    const SavingBankBean drained = stored(plan);
    ASSERT_EQ(drained.records.size(), 4);
    // The new record's index follows the highest one, 3. The sum left is compared with a small
    // tolerance because it comes from adding and subtracting doubles.
    EXPECT_EQ(drained.records.last().index, 4);
    EXPECT_NEAR(drained.savedMoney(), 0, 1e-9);

    // Saving the full withdrawal again unchanged is not refused by itself.
    auto *again = shown(new SavingRecordSheet(drained, drained.records.last(), true));
    // Nothing is left in the drained plan, so the limit has to leave out the edited record's own
    // 160; counted against itself, it would be refused as more than the 0 saved. The number of
    // toasts shows whether that happened.
    const qsizetype toastCount = toasts.messages.size();
    awaitTask(again->onSave());
    EXPECT_EQ(stored(plan).records.size(), 4);
    EXPECT_EQ(toasts.messages.size(), toastCount) << "saved without a refusal";

    // An edit of a record changed elsewhere meanwhile is refused.
    auto *stale = shown(new SavingRecordSheet(plan, record(7, 1, true), true));
    // Index 7 is not among the plan's records, so the save has nothing to replace and reports that
    // instead of adding a new record.
    awaitTask(stale->onSave());
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("记录不存在"));
}

TEST_F(SavingPlanPagesTest, CancelSheetRemovesRecordAndBillAndShowsRemarkOnlyWhenItDiffers)
{
    SavingRecord booked = record(0, 10);
    booked.fromCid = 1;
    booked.remark = QStringLiteral("first");
    SavingBankBean plan = weekPlan();
    // The check-in goes through the booking, not through weekPlan's list, because only the booking
    // gives it a bill. The returned plan holds the record with its bill id, so the test's copy is
    // taken again from there.
    SavingRecordBooking booking;
    booking.record = booked;
    plan = SavingRecordBookings::save(plan, booking);
    booked = plan.records.first();
    ASSERT_TRUE(booked.rid);
    auto *sheet = shown(new SavingCancelSheet(plan, booked), QSize(420, 600));
    // The sheet gets its bill some time after it is made, and whether it shows the remark depends
    // on comparing the two. Asked any earlier, the question would be about a sheet without its
    // bill.
    processEventsUntil([&] { return sheet->linkedBill().has_value(); });
    EXPECT_FALSE(sheet->showsRemark()) << "the bill carries the same remark";
    shot(QStringLiteral("cancel_sheet_light"), sheet);
    // The panel is toggled from whatever state it opened in, and a second sheet for the same
    // record must open in the opposite one. So the test does not rely on the state a check-in's
    // panel starts with.
    const bool expanded = sheet->billController()->isExpanded();
    sheet->billController()->toggle();
    auto *reopened = shown(new SavingCancelSheet(plan, booked));
    EXPECT_EQ(reopened->billController()->isExpanded(), !expanded) << "the panel's state is kept";
    // This withdrawal exists only as a copy in memory and is never stored. It is enough for the
    // sheet to pick the panel state and the date it uses for withdrawals.
    SavingRecord other = booked;
    other.withdraw = true;
    auto *withdrawSheet = shown(new SavingCancelSheet(plan, other));
    EXPECT_EQ(withdrawSheet->billController()->isExpanded(), true) << "kept apart for withdrawals";
    // A withdrawal has no savedDate: the sheet shows its own date.
    const QLabel *withdrawDate = withdrawSheet->findChild<QLabel *>(QStringLiteral("savingCancelDate"));
    ASSERT_TRUE(withdrawDate);
    EXPECT_EQ(withdrawDate->text(), other.date->toString(QStringLiteral("yyyy.MM.dd")));

    // The first sheet is still alive under the later ones, so it can do the cancelling. Record and
    // bill must both be gone, and slot 0 comes first among those due once more.
    awaitTask(sheet->onCancel());
    EXPECT_TRUE(stored(plan).records.isEmpty());
    EXPECT_EQ(bills(), 0);
    EXPECT_EQ(SavingPlanRecords::todoRecords(stored(plan)).first().index, 0) << "the slot is due again";
}

TEST_F(SavingPlanPagesTest, DetailPageTabsCellsAndButton)
{
    // A negative index marks a deposit outside the slots. It counts as a check-in, so the head
    // reads 2, but it fills no slot: with slot 0 taken, 51 of 52 are still pending. The withdrawal
    // counts for neither.
    SavingRecord freeOne = record(-2, 7);
    const SavingBankBean plan = weekPlan({record(0, 10), freeOne, record(5, 3, true)});
    // The stored view type is what a new page opens with, so it has to be written before the page
    // is made. The value 1 gives the grid.
    KeyValueStore::instance().write(QString::fromLatin1(SavingBankDetailController::kViewTypeKey), 1);
    auto *page = shown(new SavingBankDetailPage(plan), QSize(560, 900));
    SavingBankDetailController *controller = page->controller();
    EXPECT_EQ(page->tabBar()->tabs().size(), 3);
    EXPECT_EQ(page->recordsView()->records().size(), 51) << "52 slots, one filled";
    EXPECT_EQ(SavingRecordsView::columnsFor(560), 5);
    EXPECT_FALSE(page->floatingButton()->isVisibleTo(page));
    shot(QStringLiteral("detail_grid_pending_light"));
    EXPECT_TRUE(page->head()->shownTexts().contains(QStringLiteral("已打卡 2 次")));

    controller->tabIndex.set(1);
    drainEvents();
    // Three cells: the add cell and the two deposits. The list view below has only the two
    // deposits, and there the floating button takes over from the add cell.
    const QList<SavingRecord> grid = page->recordsView()->records();
    ASSERT_EQ(grid.size(), 3);
    EXPECT_TRUE(SavingPlans::isAddPlaceholder(grid.first())) << "the deposit grid starts with its add cell";
    EXPECT_FALSE(page->floatingButton()->isVisibleTo(page)) << "no button in the grid";
    shot(QStringLiteral("detail_grid_saved_light"));

    controller->viewType.set(SavingBankDetailController::kList);
    drainEvents();
    EXPECT_EQ(page->recordsView()->records().size(), 2);
    EXPECT_TRUE(page->floatingButton()->isVisibleTo(page));
    EXPECT_TRUE(page->recordsView()->dividerOf(0).has_value());
    // The divider above the first row carries the sum of the deposits under it, 10 + 7 = 17; the
    // withdrawal of 3 is not taken off.
    EXPECT_DOUBLE_EQ(page->recordsView()->dividerOf(0)->second, 17);
    useDarkAppearance(true);
    shot(QStringLiteral("detail_list_saved_dark"));
    controller->tabIndex.set(0);
    drainEvents();
    EXPECT_FALSE(page->floatingButton()->isVisibleTo(page)) << "none on the pending tab";

    // The view type is the one every plan's page opens with next.
    auto *next = shown(new SavingBankDetailPage(freePlan(0, 0)));
    EXPECT_EQ(next->controller()->viewType.get(), SavingBankDetailController::kList);
    // A free plan has no pending tab, so its tabs are deposits and withdrawals, and index 1 means
    // withdrawals here while it means deposits on the week plan's page.
    EXPECT_EQ(next->tabBar()->tabs().size(), 2);
    EXPECT_EQ(next->emptyTitle(), QStringLiteral("没有存入记录~|存一笔"));
    next->controller()->tabIndex.set(1);
    drainEvents();
    EXPECT_EQ(next->emptyTitle(), QStringLiteral("没有取钱记录~|取一笔"));
    shot(QStringLiteral("detail_empty_dark"));

    // Archive and restore keep the page open and turn ribbon and menu.
    controller->onArchiveTap(true);
    drainEvents();
    EXPECT_TRUE(page->head()->showsRibbon());
    EXPECT_TRUE(page->menuTitles().contains(QStringLiteral("取消归档")));
    EXPECT_EQ(stored(plan).del, 1);
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("已归档"));
    controller->onArchiveTap(false);
    drainEvents();
    EXPECT_FALSE(page->head()->showsRibbon());
    EXPECT_FALSE(stored(plan).del);
}

// The tab bar stays at the top of the page while the slots scroll under it,
// and a dialog keeps its content 8 points off its sides; a page runs to them.
TEST_F(SavingPlanPagesTest, TheTabsStayPinnedAndADialogKeepsItsSideInsets)
{
    const SavingBankBean plan = weekPlan({record(0, 10)});
    KeyValueStore::instance().write(QString::fromLatin1(SavingBankDetailController::kViewTypeKey), 1);
    for (const bool dialog : {false, true}) {
        auto *page = shown(new SavingBankDetailPage(plan, dialog), QSize(480, 600));
        auto *scroll = page->findChild<QScrollArea *>(QStringLiteral("savingDetailScroll"));
        ASSERT_NE(scroll, nullptr);
        // Gives a part's place in the visible area, not in the scrolled content. An ordinary part
        // moves up as the page scrolls, while the pinned tabs must stop at 0.
        const auto inView = [scroll](const QWidget *part) { return part->mapTo(scroll->viewport(), QPoint(0, 0)); };
        const int side = dialog ? 8 : 0;
        EXPECT_EQ(inView(page->head()).x(), side) << dialog;
        EXPECT_EQ(page->head()->width(), scroll->widget()->width() - 2 * side) << dialog;
        EXPECT_EQ(inView(page->tabBar()).x(), side) << dialog;
        EXPECT_EQ(inView(page->recordsView()).x(), side) << dialog;
        EXPECT_EQ(inView(page->tabBar()).y(), SavingPlanHead::kHeight) << "under the head before scrolling";

        wheelToEnd(scroll);
        // The page has to scroll further than the head is tall. With less, the tabs would not yet
        // have reached the top and their place would say nothing about pinning.
        ASSERT_GT(scroll->verticalScrollBar()->value(), SavingPlanHead::kHeight) << "51 slots scroll";
        EXPECT_EQ(inView(page->tabBar()).y(), 0) << dialog;
        EXPECT_TRUE(page->tabBar()->isVisible());
        const QPoint onTabs = inView(page->tabBar()) + QPoint(page->tabBar()->width() / 2, 10);
        // childAt gives the topmost widget at that point, so slots drawn over the tabs would be
        // found instead. The hit may also be a part inside the tab bar, which counts as well.
        QWidget *hit = scroll->viewport()->childAt(onTabs);
        EXPECT_TRUE(hit == page->tabBar() || page->tabBar()->isAncestorOf(hit)) << "drawn over the slots";
        shot(dialog ? QStringLiteral("detail_pinned_tabs_dialog") : QStringLiteral("detail_pinned_tabs_page"));

        // The tabs still switch the list from their pinned place.
        page->controller()->tabIndex.set(1);
        drainEvents();
        EXPECT_TRUE(SavingPlans::isAddPlaceholder(page->recordsView()->records().first()));
        delete page;
    }
}

// Pinned over the scrolled slots, the tabs keep the page's background of the
// theme of the moment behind them, and their place, across a theme switch.
TEST_F(SavingPlanPagesTest, ThePinnedTabsBackdropFollowsAThemeSwitch)
{
    const SavingBankBean plan = weekPlan({record(0, 10)});
    auto *page = shown(new SavingBankDetailPage(plan), QSize(480, 600));
    auto *scroll = page->findChild<QScrollArea *>(QStringLiteral("savingDetailScroll"));
    ASSERT_NE(scroll, nullptr);
    wheelToEnd(scroll);
    ASSERT_GT(scroll->verticalScrollBar()->value(), SavingPlanHead::kHeight);
    // The page starts light, so going dark and back tests the switch in both directions on one
    // page that stays scrolled. A backdrop kept from the earlier theme would show in the pixel.
    for (const bool dark : {true, false}) {
        useDarkAppearance(dark);
        drainEvents();
        EXPECT_EQ(page->tabBar()->mapTo(scroll->viewport(), QPoint(0, 0)).y(), 0) << dark;
        // The pixel is looked up with widget coordinates, which match the picture's own as long as
        // the device pixel ratio is 1.
        const QImage shot = page->grab().toImage();
        // Past the last tab, above the underline: the backdrop shows.
        const QPoint free = page->tabBar()->mapTo(page, QPoint(page->tabBar()->width() - 12, 4));
        EXPECT_EQ(QColor(shot.pixel(free)), standardThemeAt(page).pageBackground) << dark;
    }
}

// A plan logo from the category pictures is drawn on the head and on the
// editor's logo row, like a category's icon.
TEST_F(SavingPlanPagesTest, ACategoryPictureLogoIsDrawn)
{
    SavingBankBean plan = freePlan(100, 0);
    for (const QString &logo :
         {QStringLiteral("assets/lineal/baoxiao.webp"), QStringLiteral("assets/flat/licai.webp")}) {
        plan.image = logo;
        QImage picture(50, 50, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        {
            // The painter has a block of its own, so painting has ended before the pixels are
            // read. The picture starts fully transparent: a logo that could not be loaded would
            // leave no inked pixel, and over 100 of the 2500 are asked for.
            QPainter painter(&picture);
            SavingPlanPictures::paintPlanImage(painter, QRectF(0, 0, 50, 50), plan, 8);
        }
        int inked = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                inked += qAlpha(picture.pixel(x, y)) > 0;
        EXPECT_GT(inked, 100) << logo.toStdString();
    }
    plan = SavingBankManager::instance().update(plan);
    auto *page = shown(new SavingBankDetailPage(plan), QSize(480, 400));
    shot(QStringLiteral("detail_category_logo"), page->head());
    delete page;
}

TEST_F(SavingPlanPagesTest, ADeliveryThatNeedsNumberingIsSavedNotShown)
{
    SavingBankBean plan = weekPlan({record(0, 10)});
    SavingBankBean raw = plan;
    raw.records.append(record(-1, 2, true));
    // Written through the DAO, past the manager, so the row really holds a record with index −1.
    // The controller starts from the older plan with one record and then gets this row: it has to
    // store the numbered version first and show the plan with index 1.
    DB::instance().database().dao<SavingBankDao>().updateFn(raw);
    SavingBankDetailController controller(plan);
    processEventsUntil([&] { return stored(plan).records.last().index == 1; });
    EXPECT_EQ(stored(plan).records.last().index, 1);
    processEventsUntil([&] { return controller.bean.get().records.size() == 2; });
    EXPECT_EQ(controller.bean.get().records.last().index, 1);
}

TEST_F(SavingPlanPagesTest, ListPageSummaryCardsAndSwipes)
{
    // An archived plan alone leaves the page empty, yet the button to the archive has to stay, or
    // that plan could not be reached from here.
    SavingBankBean archived = freePlan(100, 0);
    archived.del = 1;
    SavingBankManager::instance().update(archived);
    auto *page = shown(new SavingBankManagerpage, QSize(480, 860));
    processEventsUntil([&] { return page->archivedCount() == 1; });
    EXPECT_TRUE(page->emptyView()->isVisibleTo(page)) << "only archived plans";
    EXPECT_TRUE(page->archiveButton()->isVisibleTo(page));

    const SavingBankBean over = freePlan(500, 100, {record(1, 500)});
    processEventsUntil([&] { return page->activePlans().size() == 1; });
    EXPECT_EQ(page->actionsOf(nullptr).size(), 2) << "delete and archive";
    // 100 at the start and 500 deposited make 600 of a target of 500, which is 120%; the text is
    // not capped at 100%.
    EXPECT_EQ(SavingPlanCard::percentText(over), QStringLiteral("120%"));
    SavingPlanCard overCard(over, true, false);
    EXPECT_TRUE(overCard.bottomLine().contains(QStringLiteral("已存满")));
    const SavingBankBean open = freePlan(0, 0);
    SavingPlanCard openCard(open, true, false);
    EXPECT_EQ(openCard.dateLine(), QStringLiteral("2024.03.15"));
    EXPECT_TRUE(openCard.bottomLine().contains(QStringLiteral("总存入")));
    SavingBankBean openTarget = open;
    // Changed in memory only, to see the date line alone. Without a target the line is just the
    // start day; with a target but no end it runs to ∞.
    openTarget.intervalMoney = 50;
    EXPECT_EQ(SavingPlanCard(openTarget, true, false).dateLine(), QStringLiteral("2024.03.15 ~ ∞"));
    processEventsUntil([&] { return page->activePlans().size() == 2; });
    EXPECT_EQ(page->actionsOf(nullptr).size(), 3) << "reorder with two plans";
    // The first plan is 100 beyond its target and counts as 0 here, not as −100; the second has no
    // target and adds nothing. The total saved is 600 + 0.
    EXPECT_DOUBLE_EQ(page->totalRemain(), 0) << "a plan beyond its target does not lower it";
    EXPECT_DOUBLE_EQ(page->totalSaved(), 600);
    shot(QStringLiteral("list_light"));

    page->setShowAmount(false);
    EXPECT_TRUE(page->summaryTexts().contains(QStringLiteral("＊＊＊＊")));
    auto *later = shown(new SavingBankManagerpage);
    EXPECT_FALSE(later->showAmount()) << "the flag is kept";
    useDarkAppearance(true);
    shot(QStringLiteral("list_hidden_dark"));
    later->setShowAmount(true);

    // The colour is stored as one number with alpha in the top byte, then red, green and blue:
    // 0xFF112233 is opaque 11, 22, 33. It is written as a qint64 because the value does not fit a
    // signed 32-bit integer.
    KeyValueStore::instance().write(QString::fromLatin1(SavingBankManagerpage::kColorKey), qint64(0xFF112233));
    EXPECT_EQ(page->textColor(), QColor(0x11, 0x22, 0x33));
    KeyValueStore::instance().remove(QString::fromLatin1(SavingBankManagerpage::kColorKey));
    EXPECT_EQ(page->textColor(), QColor(Qt::white)) << "reset is white";

    page->resize(899 + 16, 860);
    drainEvents();
    processEventsUntil([&] { return !page->wraps(); });
    // Kept now because the page is widened before the check. The wait above does not fail by
    // itself when its condition is not met, so the value has to be tested: cards do not wrap at
    // 915 wide and do at 1000.
    const bool narrow = page->wraps();
    page->resize(1000, 860);
    processEventsUntil([&] { return page->wraps(); });
    EXPECT_FALSE(narrow);
    EXPECT_TRUE(page->wraps());

    page->archivePlan(open);
    processEventsUntil([&] { return page->activePlans().size() == 1; });
    EXPECT_EQ(stored(open).del, 1);
}

TEST_F(SavingPlanPagesTest, AClickOnAPlanOpensItsDetailAndOnlyADragSlidesItsActionsOut)
{
    freePlan(500, 100);
    freePlan(0, 0);
    auto *page = shown(new SavingBankManagerpage, QSize(480, 860));
    processEventsUntil([&] { return page->activePlans().size() == 2; });
    FakeResponsiveDialogs dialogs;
    // The first function looks the cells up again on each call, so no pointer is held across a
    // rebuilt list. The second tells whether a click opened a plan's detail and closes it again,
    // so that the next row starts with no dialog open.
    checkSwipeRowsTapOnClickAndOpenOnDrag(
        [page] { return page->findChildren<SwipeActionCell *>(); },
        [&dialogs] {
            settleEvents();
            const std::shared_ptr<FakeResponsiveDialogs::Dialog> opened = dialogs.last();
            // Worked out before the dialog is dismissed, since its content may not outlive it.
            const bool detail = opened && !opened->closed && qobject_cast<SavingBankDetailPage *>(opened->content);
            if (opened)
                dialogs.dismiss(opened);
            settleEvents();
            return detail;
        });
}

TEST_F(SavingPlanPagesTest, ArchivePageShowsOnlyDelOneAndRestoresWithoutToast)
{
    SavingBankBean one = weekPlan();
    one.startMoney = 100;
    // Only the value 1 means archived for this page; the other plan gets 2 and must stay off it,
    // though it too is not an active plan.
    one.del = 1;
    one = SavingBankManager::instance().update(one);
    SavingBankBean other = freePlan(500, 100, {record(1, 150)});
    other.del = 2;
    other = SavingBankManager::instance().update(other);
    auto *page = shown(new SavingBankArchivePage);
    processEventsUntil([&] { return page->cards().size() == 1; });
    ASSERT_EQ(page->cards().size(), 1);
    // The start money is part of the target shown: 13,780 for the 52 weeks plus 100. The other
    // plan stands at 100 + 150 = 250 of 500, which is 50%.
    EXPECT_TRUE(page->cards().first()->bottomLine().contains(QStringLiteral("13,880")));
    EXPECT_EQ(SavingPlanCard::percentText(other), QStringLiteral("50%"));
    shot(QStringLiteral("archive_light"));
    const int toastsBefore = int(toasts.messages.size());
    page->restore(one);
    processEventsUntil([&] { return page->cards().isEmpty(); });
    EXPECT_TRUE(page->emptyView()->isVisibleTo(page));
    EXPECT_EQ(toasts.messages.size(), toastsBefore);
    EXPECT_FALSE(stored(one).del);
}

TEST_F(SavingPlanPagesTest, TemplatesOfTheAddDialog)
{
    const QList<std::pair<QString, SavingBankBean>> templates = savingPlanTemplates();
    ASSERT_EQ(templates.size(), 5);
    const double targets[] = {12000, 13780, 66795, 0, 0};
    for (int i = 0; i < 5; ++i) {
        // Free plans and templates without an amount are entered as 0 in the table, and
        // targetMoney() is called only where there is an amount to work from. The second target,
        // 13,780, is that of weekPlan().
        EXPECT_DOUBLE_EQ(templates[i].second.type == 2 ? 0 : (templates[i].second.intervalMoney ? templates[i].second.targetMoney() : 0),
                         targets[i])
            << i;
        EXPECT_FALSE(templates[i].second.savingId);
        EXPECT_TRUE(templates[i].second.records.isEmpty());
    }
    showAddSavingBank(window.get());
    ZyDialogRoute *route = window.settledTop();
    ASSERT_TRUE(route);
    shot(QStringLiteral("add_dialog_light"), window.get());
    closeZyDialog(route->content());
}

} // namespace SavingPlanPageTests

namespace SavingPlanPageTests {

// Counts the paint passes that reach one widget.
class SavingPaintCounter : public QObject
{
public:
    // Installs itself as an event filter on the widget and has to live as long as the count is
    // wanted; Qt drops the filter when the counter is destroyed. Returning false lets each event
    // go on, so the widget still paints. Paints of its child widgets are not counted.
    explicit SavingPaintCounter(QWidget *watched) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// A check-in made from the page by keys alone: Enter on the first pending
// slot opens its sheet, the remark is typed, Tab and Space save. The slot
// leaves the pending grid, and the grid and the head read as a page made
// afresh on the stored plan does. A check-in made elsewhere while another
// tab shows leaves that tab's records unpainted.
TEST_F(SavingPlanPagesTest, ACheckInTypedOnThePageReachesItsSlotAndHeadAsAFreshPageShowsThem)
{
    const ScopedFixedClock clock(at(2024, 2, 2, 12));
    // The withdrawal is there to show that it counts as no check-in: after the one made below, the
    // head must read 2 with three records stored.
    const SavingBankBean plan = weekPlan({record(0, 10), record(1, 20, true)});
    KeyValueStore::instance().write(QString::fromLatin1(SavingBankDetailController::kViewTypeKey), 1);
    auto *page = shown(new SavingBankDetailPage(plan), QSize(560, 800));
    SavingRecordsView *cells = page->recordsView();
    ASSERT_EQ(cells->records(), SavingPlanRecords::todoRecords(plan));
    const SavingRecord slot = cells->records().first();
    // The keys further down go to whatever has the focus, and a widget only gets that in an active
    // window. So the test stops here if the window does not become active.
    page->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page->window()));
    cells->setFocus();
    QTest::keyClick(cells, Qt::Key_Home);
    QTest::keyClick(cells, Qt::Key_Return);
    auto *sheet = window.settledView<SavingRecordSheet>();
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->record().index, slot.index);
    sheet->remarkField()->setFocus();
    QTest::keyClicks(sheet->remarkField(), QStringLiteral("typed"));
    ASSERT_TRUE(KeyboardFlow::tabTo(sheet->findChild<QWidget *>(QStringLiteral("savingSheetPrimary"))));
    KeyboardFlow::key(Qt::Key_Space);
    ASSERT_TRUE(processEventsUntil([&] { return stored(plan).records.size() == 3; }));
    const SavingBankBean after = stored(plan);
    // The record is stored before the page has heard of it, so the grid is awaited separately. The
    // head is then compared with one that was given the stored plan directly and never saw the
    // change happen.
    ASSERT_TRUE(processEventsUntil([&] { return cells->records() == SavingPlanRecords::todoRecords(after); }));
    EXPECT_FALSE(cells->records().contains(slot));
    EXPECT_EQ(after.records.last().remark, QStringLiteral("typed"));
    SavingPlanHead fresh;
    fresh.setPlan(after);
    EXPECT_EQ(page->head()->shownTexts(), fresh.shownTexts());
    EXPECT_TRUE(page->head()->shownTexts().contains(QStringLiteral("已打卡 2 次")))
        << "the withdrawal counts no check-in";
    window.waitUntilClear();

    // The withdrawals tab shows while a check-in is booked elsewhere: its
    // records stay as they were painted.
    page->controller()->tabIndex.set(2);
    drainEvents();
    const QList<SavingRecord> withdrawals = cells->records();
    // Installed after the events of the tab switch have run, so the painting that belongs to the
    // switch is not counted.
    SavingPaintCounter paints(cells);
    SavingRecordBooking booking;
    booking.record = SavingPlanRecords::todoRecords(after).first();
    SavingPlanHead later;
    later.setPlan(SavingRecordBookings::save(after, booking));
    // Waiting for the head proves that the new plan has reached the page; without it, a count of 0
    // could just mean that nothing had arrived yet. The events run afterwards let any repaint
    // still queued for the records happen and be counted.
    ASSERT_TRUE(processEventsUntil([&] { return page->head()->shownTexts() == later.shownTexts(); }));
    EXPECT_TRUE(page->head()->shownTexts().contains(QStringLiteral("已打卡 3 次")));
    drainEvents();
    EXPECT_EQ(cells->records(), withdrawals);
    EXPECT_EQ(paints.count, 0);
}

TEST_F(SavingPlanPagesTest, KeyboardOpensCellsAndCards)
{
    const SavingBankBean plan = weekPlan({record(0, 10)});
    KeyValueStore::instance().write(QString::fromLatin1(SavingBankDetailController::kViewTypeKey), 1);
    auto *page = shown(new SavingBankDetailPage(plan), QSize(560, 800));
    SavingRecordsView *cells = page->recordsView();
    cells->setFocus();
    drainEvents();
    QTest::keyClick(cells, Qt::Key_Right);
    QTest::keyClick(cells, Qt::Key_Down);
    // Right moves from cell 0 to cell 1 and Down adds a full row, so with five columns the current
    // cell is 6. The columns are taken from the view's own width, which may be less than the
    // page's.
    EXPECT_EQ(cells->current(), 1 + SavingRecordsView::columnsFor(cells->width()));
    const SavingRecord chosen = cells->records().at(cells->current());
    QTest::keyClick(cells, Qt::Key_Return);
    auto *sheet = window.settledView<SavingRecordSheet>();
    ASSERT_TRUE(sheet) << "Enter opens the check-in sheet of the slot";
    EXPECT_EQ(sheet->record().index, chosen.index);
    // The sheet may have put the focus in one of its fields, so Escape goes there first and to the
    // sheet itself only if nothing has the focus.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : sheet, Qt::Key_Escape);
    window.waitUntilClear();

    auto *list = shown(new SavingBankManagerpage, QSize(480, 800));
    processEventsUntil([&] { return list->cards().size() == 1; });
    ASSERT_EQ(list->cards().size(), 1);
    // The card does not take the keys itself; the swipe cell around it does, so the test climbs
    // the parents until it finds one.
    QWidget *cell = list->cards().first()->parentWidget();
    while (cell && !qobject_cast<SwipeActionCell *>(cell))
        cell = cell->parentWidget();
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->focusPolicy(), Qt::StrongFocus);
    // Made only now, because the check-in sheet above was looked for in the real window. From here
    // on, the dialog that opens is caught by the fake and read from it.
    FakeResponsiveDialogs dialogs;
    cell->setFocus();
    QTest::keyClick(cell, Qt::Key_Return);
    settleEvents();
    ASSERT_TRUE(dialogs.last()) << "Enter opens the plan";
    EXPECT_TRUE(qobject_cast<SavingBankDetailPage *>(dialogs.last()->content));
}

} // namespace SavingPlanPageTests

namespace SavingPlanPageTests {

TEST_F(SavingPlanPagesTest, AReplacedLogoGoesOnlyAfterASaveAndOnlyWhenNoPlanShowsIt)
{
    FakeServer server;
    HttpController::instance().setBaseUrl(server.baseUrl());
    // The stored logos below are on one of our own picture hosts: only
    // pictures there are ever deleted.
    const ScopedAppSettings settings {{"image_storage_site", QStringLiteral("https://bucket.example.com")}};
    signInForTest(42);
    int uploads = 0;
    // Every upload gets a number of its own, logo1, logo2 and so on, so no two pictures share an
    // address. The reply to the PUT is set up before the path is handed out, as the upload follows
    // at once.
    serveUploadTickets(server, [&](QString tag, QString extension) {
        const QString path = QStringLiteral("/42/%1/logo%2.%3").arg(tag).arg(++uploads).arg(extension);
        server.reply(QStringLiteral("PUT"), path, FakeResponse {200, {}, "text/plain"});
        return path;
    });
    server.replyEnvelope(QStringLiteral("POST"), QStringLiteral("/users/qcloud_image_delete"), QStringLiteral("ok"));
    const QTemporaryDir folder;
    const QString picture = folder.filePath(QStringLiteral("pick.png"));
    QImage image(320, 320, QImage::Format_RGB32);
    image.fill(QColor(0x30, 0x80, 0xC0));
    ASSERT_TRUE(image.save(picture));
    // The library is handed in right before each pick, as the picker finds it then.
    // The logo is cropped square before it goes up.
    const auto pick = [&](SavingBankEditPage *page) {
        PlatformRegistry::instance().registerPlugin(std::make_shared<OnePictureLibrary>(picture));
        // The pick is started but not awaited yet: it cannot finish until the crop dialog is
        // confirmed, so awaiting it here would wait forever. It is awaited after confirmCrop(),
        // when the upload can run to its end.
        QCoro::Task<> picking = page->onImageTap();
        ASSERT_TRUE(processEventsUntil([&] { return window.top() && window.top()->isSettled(); }));
        auto *crop = qobject_cast<DesktopImageCropDialog *>(window.top()->content());
        ASSERT_TRUE(crop);
        crop->confirmCrop();
        awaitTask(std::move(picking));
    };
    // Collects the addresses the app has asked the server to delete so far in the whole test. The
    // list only grows, so each check looks for one address and not for a number of requests.
    const auto deleted = [&] {
        QStringList urls;
        for (const FakeRequest &request : server.requestsTo(QStringLiteral("/users/qcloud_image_delete")))
            urls.append(QString::fromStdString(requestParams(request).value("url", std::string())));
        return urls;
    };
    const QString old = QStringLiteral("https://bucket.example.com/42/saving/old.webp");
    const QString shared = QStringLiteral("https://bucket.example.com/42/saving/shared.webp");
    const auto planWith = [&](const QString &logo) {
        SavingBankBean plan = freePlan(100, 0);
        plan.image = logo;
        return SavingBankManager::instance().update(plan);
    };
    const SavingBankBean own = planWith(old);
    // Two stored plans share this logo and only the first is edited below, so the second still
    // needs the picture after the save.
    const SavingBankBean first = planWith(shared);
    planWith(shared);

    {
        // Left without saving: the stored plan keeps its logo on the server,
        // and only the picture uploaded meanwhile goes.
        auto *page = shown(new SavingBankEditPage(own));
        pick(page);
        // The working copy already points at the uploaded picture, while the stored plan still has
        // the old one. That gap is why the old picture may not be deleted at the pick.
        ASSERT_TRUE(page->working().image->startsWith(server.baseUrl())) << page->working().image->toStdString();
        delete page;
        drainEvents();
        EXPECT_FALSE(deleted().contains(old));
        EXPECT_EQ(stored(own).image, old);
    }
    {
        auto *page = shown(new SavingBankEditPage(own));
        pick(page);
        awaitTask(page->onSave());
        // The deletion may reach the server after onSave has finished, so it is waited for rather
        // than read once.
        EXPECT_TRUE(processEventsUntil([&] { return deleted().contains(old); }))
            << "replaced and saved " << toasts.messages.join(u'|').toStdString();
        EXPECT_NE(stored(own).image, old);
    }
    {
        auto *page = shown(new SavingBankEditPage(first));
        pick(page);
        awaitTask(page->onSave());
        drainEvents();
        EXPECT_FALSE(deleted().contains(shared)) << "another plan still shows it";
    }
    // Ends the sign-in as user 42, so that tests run later in the same process do not start with
    // it.
    signInForTest(0);
}

} // namespace SavingPlanPageTests
