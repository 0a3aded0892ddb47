// The fixed-deposit and saving-plan screens as a real X server shows them
// inside the main window, light and dark: every page, sheet and menu of both
// side ledgers over a seeded database. What the screen holds must be what
// the window paints; each picture is kept under build/tests/screen for a
// person to look at.
#include "screen/appearance_screen_test.h"
#include "screen/screen_grab.h"

#include "app/pimo_app.h"
#include "core/controllers/recycle_controller.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/saving_bank_manager.h"
#include "features/functions/deposit/fixed_deposit_detail_page.h"
#include "features/functions/deposit/fixed_deposit_edit_page.h"
#include "features/functions/deposit/fixed_deposit_manager_controller.h"
#include "features/functions/deposit/fixed_deposit_manager_page.h"
#include "features/functions/saving_plan/saving_bank_detail_controller.h"
#include "features/functions/saving_plan/saving_bank_detail_page.h"
#include "features/functions/saving_plan/saving_bank_edit_page.h"
#include "features/functions/saving_plan/saving_bank_manager_page.h"
#include "features/functions/saving_plan/saving_bank_sheets.h"
#include "features/home/home_shell_controller.h"
#include "support/test_environment.h"
#include "widgets/dialogs/zy_dialog_route.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QTest>

namespace {

using Json = nlohmann::ordered_json;

// Seeds the ledgers through the database and its controllers, then walks the main window through
// the pages, menus and sheets of each ledger, once light and once dark. At each stop `expectShown`
// lets the window come to rest, keeps a picture of the screen and compares it with what the window
// paints. Pages and menus are left with Escape and sheets through `closeTop`, so that the next
// stop starts from the page beneath. Rows have to be stored before the window opens, and the
// stored copies are kept because later steps need their ids.
class SideLedgerScreenTest : public AppearanceScreenTest
{
protected:
    void SetUp() override
    {
        AppearanceScreenTest::SetUp();
        // A skip in the base `SetUp` only returns from that function, so it has to be checked here
        // before the database is touched.
        if (IsSkipped())
            return;
        // The bills below name these two accounts by number: 8 is the one deposits are booked on,
        // and 9 is where the saving plans put their money.
        DB::instance().sql().execute(QStringLiteral(
            "INSERT INTO cash (cid, name, ctid, amount, isCredit, reckon) VALUES (8, '招商银行', 1, 50000, 0, 1), "
            "(9, '余额宝', 1, 2000, 0, 1)"));
    }

    // Asked for anew on each call and may be null, so callers test it before use.
    ZyDialogHost *host() const { return ZyDialogHost::of(app.get(), false); }

    // Returns the last visible page of the type in the search order, or null once the wait runs
    // out. A page of the same type that is still on screen satisfies it at once, so leave that one
    // before opening another.
    template<class Page> Page *waitFor() const
    {
        Page *found = nullptr;
        processEventsUntil([&] {
            for (Page *page : app->findChildren<Page *>()) {
                if (page->isVisible())
                    found = page;
            }
            return found != nullptr;
        });
        return found;
    }

    // Waits for `dialogs` settled dialogs, then checks that the screen
    // shows what the window paints, and keeps the picture.
    void expectShown(int dialogs, const QString &what, std::chrono::milliseconds settle = std::chrono::milliseconds(900))
    {
        // Zero means that no dialog is waited for, not that none may be open; pages and menus pass
        // 0 and rely on the pause below. With 1, exactly one route must be open and settled.
        ASSERT_TRUE(processEventsUntil([this, dialogs] {
            return dialogs == 0 || (host() && host()->routes().size() == dialogs && host()->top()->isSettled());
        })) << what.toStdString();
        // Counting figures and slide-ins come to rest first.
        processEventsUntil([] { return false; }, settle);
        // The screen is read before the window is asked to paint itself, so the grab can't put
        // right what the display was showing.
        const QImage shown = grabShownWindow(app.get());
        keepPicture(shown, pictureName(what));
        const QImage painted = app->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Compared over the whole window; a share of 0.02 or more fails.
        EXPECT_LT(differingShare(shown, painted, deviceRect(shown, app.get(), app->rect())), 0.02) << what.toStdString();
    }

    // Closes the top sheet without a result and waits until the number of routes falls. The next
    // `expectShown(1, ...)` counts routes, so one still leaving would spoil its count.
    void closeTop()
    {
        ASSERT_TRUE(host() && host()->top());
        const int before = int(host()->routes().size());
        host()->top()->close(std::nullopt);
        ASSERT_TRUE(processEventsUntil([this, before] { return int(host()->routes().size()) < before; }));
    }

    // The key goes straight to the widget given. Null sends nothing but still lets pending events
    // run.
    void escape(QWidget *page)
    {
        if (page)
            QTest::keyClick(page, Qt::Key_Escape);
        drainEvents();
    }
};

// ---- fixed deposits ----

RecycleBillBean storeDeposit(const QString &name, qint64 cid, const QDateTime &start, const Json &terms,
                             qint64 state = 0)
{
    // Defaults that `terms` can override or extend by key: passing amount 5000, term 3 and
    // termUnit 1 replaces those three and leaves the rate at 2.75, while interestMethod is simply
    // added.
    Json extra = {{"amount", 20000.0}, {"cid", cid},  {"rate", 2.75},
                  {"rateType", 0},     {"term", 1},   {"termUnit", 2}, {"remark", "工资卡转入"}};
    for (const auto &[key, value] : terms.items())
        extra[key] = value;
    RecycleBillBean row;
    row.type = 1;
    row.name = name;
    row.bill.bid = 1;
    row.startDate = start;
    row.state = state;
    row.setFixedDeposit(FixedDepositExtra(extra));
    // Callers need the row that comes back, since its `rbid` is what ties bills to the deposit.
    return RecycleController::instance().updateRecycleBill(row);
}

// Books on account 8 whatever account the deposit names, so it suits only deposits stored with cid
// 8.
void bookDepositBill(const RecycleBillBean &deposit, int kind, qint64 tid, double amount, const QDateTime &time)
{
    BillBean bill;
    bill.income = kind;
    bill.tid = tid;
    bill.bid = 1;
    bill.cid = 8;
    bill.rbid = deposit.rbid;
    bill.billTime = time;
    bill.setAmount(amount);
    BillController::instance().createOrUpdateBill(bill);
}

using DepositScreenTest = SideLedgerScreenTest;

TEST_P(DepositScreenTest, EveryDepositScreenShowsWhatItPaints)
{
    const QDate today = QDate::currentDate();
    // Dates are counted back from today, so the deposit is equally far along whenever the test
    // runs.
    const QDateTime start(today.addMonths(-3), QTime(9, 0));
    const RecycleBillBean running = storeDeposit(QStringLiteral("一年定期"), 8, start, {{"interestMethod", 2}});
    bookDepositBill(running, 3, 497, 20000, start);
    // 45.83 is a twelfth of 2.75 % of 20000 (550 / 12). The third bill falls on today's date, or a
    // little earlier when a short month cuts the day.
    for (int month = 1; month <= 3; ++month)
        bookDepositBill(running, 1, 504, 45.83, start.addMonths(month));
    // Stored on account 9, so that grouping by account has more than one group to show.
    storeDeposit(QStringLiteral("三月定期"), 9, QDateTime(today.addDays(-70), QTime(9, 0)),
                 {{"amount", 5000.0}, {"term", 3}, {"termUnit", 1}});
    // The settling time is given in milliseconds since the epoch and matches the time of the two
    // bills booked below. State 1 sets this deposit apart from the other two, which keep 0.
    Json settledTerms = {{"settleDate", QDateTime(today.addDays(-5), QTime(10, 0)).toMSecsSinceEpoch()}};
    const RecycleBillBean settled
        = storeDeposit(QStringLiteral("提前取出"), 8, QDateTime(today.addYears(-1), QTime(9, 0)), settledTerms, 1);
    bookDepositBill(settled, 1, 504, 120, QDateTime(today.addDays(-5), QTime(10, 0)));
    bookDepositBill(settled, 2, 505, 10, QDateTime(today.addDays(-5), QTime(10, 0)));

    openMainWindow();
    HomeShellController::goToMore(MoreEntry::fixedDeposit);
    FixedDepositManagerPage *list = waitFor<FixedDepositManagerPage>();
    ASSERT_NE(list, nullptr);
    expectShown(0, QStringLiteral("deposit-list"));

    // Both switches are changed for a single picture and put back afterwards, so that the later
    // pictures show the list ungrouped and with its amounts.
    list->controller()->groupByCash.set(true);
    list->controller()->showAmount.set(false);
    expectShown(0, QStringLiteral("deposit-list-grouped-masked"));
    list->controller()->groupByCash.set(false);
    list->controller()->showAmount.set(true);

    list->openMenu();
    expectShown(0, QStringLiteral("deposit-list-menu"));
    // An open menu may hold the keyboard focus, so Escape goes to the focused widget, or to the
    // window when nothing has focus.
    escape(QApplication::focusWidget() ? QApplication::focusWidget() : app.get());

    // The task is held rather than awaited; the test goes on and finds the page by its type.
    QCoro::Task<> completed = list->openCompleted();
    CompletedDepositsPage *done = waitFor<CompletedDepositsPage>();
    ASSERT_NE(done, nullptr);
    expectShown(0, QStringLiteral("deposit-completed"));
    escape(done);

    DepositPages::openDetail(list, running);
    FixedDepositDetailPage *detail = waitFor<FixedDepositDetailPage>();
    ASSERT_NE(detail, nullptr);
    expectShown(0, QStringLiteral("deposit-detail"));
    detail->openMenu();
    expectShown(0, QStringLiteral("deposit-detail-menu"));
    escape(QApplication::focusWidget() ? QApplication::focusWidget() : app.get());
    // This one is a sheet on the dialog host, hence the count of 1 and `closeTop` instead of
    // Escape.
    QCoro::Task<> settling = detail->showSettleSheet();
    expectShown(1, QStringLiteral("deposit-settle-sheet"));
    closeTop();
    escape(detail);

    // Uses the same page class as before, so the first detail page has to be gone by now or
    // `waitFor` could return it.
    DepositPages::openDetail(list, settled);
    FixedDepositDetailPage *settledDetail = waitFor<FixedDepositDetailPage>();
    ASSERT_NE(settledDetail, nullptr);
    expectShown(0, QStringLiteral("deposit-detail-settled"));
    escape(settledDetail);

    QCoro::Task<> adding = list->addDeposit();
    FixedDepositEditPage *editor = waitFor<FixedDepositEditPage>();
    ASSERT_NE(editor, nullptr);
    expectShown(0, QStringLiteral("deposit-editor"));
    escape(editor);
}

// Runs the test twice, with names ending in "light" for false and "dark" for true.
INSTANTIATE_TEST_SUITE_P(Appearance, DepositScreenTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "dark" : "light"; });

// ---- saving plans ----

SavingRecord checkIn(qint64 index, double money, const QDateTime &date, bool withdraw = false)
{
    BillBean bill;
    bill.income = 3;
    bill.tid = 497;
    bill.bid = 1;
    // A check-in moves money from account 8 to 9, and a withdrawal moves it back from 9 to 8.
    bill.cid = withdraw ? 9 : 8;
    bill.toCid = withdraw ? 8 : 9;
    bill.billTime = date;
    bill.setAmount(money);
    // The bill is stored first because the record refers to it by the `rid` it gets there.
    const BillBean stored = BillController::instance().createOrUpdateBill(bill);
    SavingRecord record;
    record.index = index;
    record.money = money;
    record.withdraw = withdraw;
    record.date = date;
    // Only a check-in has a saved date; a withdrawal leaves it empty.
    record.savedDate = withdraw ? std::nullopt : std::optional<QDateTime>(date);
    record.fromCid = bill.cid;
    record.toCid = bill.toCid;
    record.rid = stored.rid;
    return record;
}

using SavingPlanScreenTest = SideLedgerScreenTest;

TEST_P(SavingPlanScreenTest, EverySavingPlanScreenShowsWhatItPaints)
{
    const QDateTime start(QDate::currentDate().addDays(-21), QTime(8, 0));
    SavingBankBean weeks;
    weeks.name = QStringLiteral("52周存钱");
    weeks.image = QStringLiteral("assets/images/saving_week.png");
    weeks.type = 1;
    weeks.time = 2;
    weeks.times = 52;
    weeks.intervalMoney = 10;
    weeks.increase = true;
    weeks.startDate = start;
    // Each check-in is 10 more than the last: 10, 20 and 30, a week apart, then 15 taken out on
    // day 15. The order matters, since the cancel sheets below pick the second check-in by
    // position 1 and the withdrawal by position 3.
    weeks.records = {checkIn(0, 10, start), checkIn(1, 20, start.addDays(7)), checkIn(2, 30, start.addDays(14)),
                     checkIn(3, 15, start.addDays(15), true)};
    // Replaced by the stored copy, which the detail page, the sheets and the editor are opened
    // with.
    weeks = SavingBankManager::instance().update(weeks);
    SavingBankBean trip;
    trip.name = QStringLiteral("旅行基金");
    trip.image = QStringLiteral("assets/images/saving_unlock.png");
    trip.type = 2;
    trip.intervalMoney = 3000;
    trip.startMoney = 200;
    trip.startDate = start;
    trip.records = {checkIn(1, 500, start.addDays(2))};
    trip = SavingBankManager::instance().update(trip);
    SavingBankBean old;
    old.name = QStringLiteral("旧计划");
    old.image = QStringLiteral("assets/images/saving_month.png");
    old.type = 1;
    old.time = 3;
    old.times = 12;
    old.intervalMoney = 1000;
    old.startDate = start.addYears(-1);
    // The only plan with `del` set. Nothing later refers to it, so what `update` returns is
    // dropped.
    old.del = 1;
    SavingBankManager::instance().update(old);

    openMainWindow();
    HomeShellController::goToMore(MoreEntry::savingBank);
    SavingBankManagerpage *list = waitFor<SavingBankManagerpage>();
    ASSERT_NE(list, nullptr);
    expectShown(0, QStringLiteral("saving-list"));
    list->setShowAmount(false);
    expectShown(0, QStringLiteral("saving-list-masked"));
    list->setShowAmount(true);

    list->openMoreMenu();
    expectShown(0, QStringLiteral("saving-list-menu"));
    escape(QApplication::focusWidget() ? QApplication::focusWidget() : app.get());

    // Five buttons at 300 ms each take 1500 ms, and the 2400 ms given below leave the usual 900 ms
    // on top.
    showAddSavingBank(list);
    // Five buttons slide and fade in one after the other, 300 ms each.
    expectShown(1, QStringLiteral("saving-add-dialog"), std::chrono::milliseconds(2400));
    // Every template button stands on screen whole, as it paints itself.
    const QImage shown = grabShownWindow(app.get());
    for (int i = 0; i < 5; ++i) {
        QWidget *button = host()->top()->content()->findChild<QWidget *>(QStringLiteral("savingTemplate_%1").arg(i));
        ASSERT_TRUE(button) << i;
        const QRect area = deviceRect(shown, app.get(), QRect(button->mapTo(app.get(), QPoint(0, 0)), button->size()));
        // The button's own picture is drawn over a copy of the screen, so the two differ only
        // where the screen isn't what the button paints. Where that picture is transparent, the
        // screen's pixels stay and count as equal.
        QImage expected = shown.copy();
        QPainter painter(&expected);
        painter.drawImage(area, button->grab().toImage());
        // Painting has to end before the image is read.
        painter.end();
        EXPECT_LT(differingShare(shown, expected, area), 0.05) << i;
    }
    closeTop();

    QTest::mouseClick(list->archiveButton(), Qt::LeftButton);
    SavingBankArchivePage *archive = waitFor<SavingBankArchivePage>();
    ASSERT_NE(archive, nullptr);
    expectShown(0, QStringLiteral("saving-archived"));
    escape(archive);

    SavingBankDetailPage::open(list, weeks);
    SavingBankDetailPage *detail = waitFor<SavingBankDetailPage>();
    ASSERT_NE(detail, nullptr);
    // Two views with three tabs each make six pictures, from saving-detail-grid-tab0 to
    // saving-detail-list-tab2. The page stays on the list's last tab for the menu that follows.
    for (const int view : {SavingBankDetailController::kGrid, SavingBankDetailController::kList}) {
        detail->controller()->viewType.set(view);
        for (int tab = 0; tab < 3; ++tab) {
            detail->controller()->tabIndex.set(tab);
            expectShown(0, QStringLiteral("saving-detail-%1-tab%2")
                               .arg(view == SavingBankDetailController::kGrid ? QStringLiteral("grid")
                                                                              : QStringLiteral("list"))
                               .arg(tab));
        }
    }
    detail->openMenu();
    expectShown(0, QStringLiteral("saving-detail-menu"));
    escape(QApplication::focusWidget() ? QApplication::focusWidget() : app.get());

    // `first()` needs a list that isn't empty, so the plan must have check-ins left: it has 52
    // times and only three are made.
    const SavingRecord pending = detail->controller()->todoRecords().first();
    QCoro::Task<std::optional<SavingBankBean>> saving = SavingBankSavingSheet::show(detail, pending, weeks);
    expectShown(1, QStringLiteral("saving-checkin-sheet"));
    closeTop();
    // Index -1 belongs to none of the plan's records: this stands for a withdrawal not yet made.
    SavingRecord out;
    out.index = -1;
    out.withdraw = true;
    QCoro::Task<std::optional<SavingBankBean>> withdrawing = SavingBankWithdrawSheet::show(detail, weeks, out);
    expectShown(1, QStringLiteral("saving-withdraw-sheet"));
    closeTop();
    // Cancels the second check-in, the one of 20. The sheets before it were closed without a
    // result, so `weeks` still serves as the plan.
    QCoro::Task<std::optional<SavingBankBean>> cancelling
        = SavingBankCancelSheet::show(detail, weeks.records.at(1), weeks);
    expectShown(1, QStringLiteral("saving-cancel-sheet"));
    closeTop();
    QCoro::Task<std::optional<SavingBankBean>> cancellingOut
        = SavingBankWithdrawCancelSheet::show(detail, weeks.records.at(3), weeks);
    expectShown(1, QStringLiteral("saving-withdraw-cancel-sheet"));
    closeTop();

    // The editor is a page, not a sheet, so no dialog is counted and Escape leaves it. It goes
    // before the detail page that it was opened from.
    QCoro::Task<std::optional<SavingBankBean>> editing = SavingBankEditPage::open(detail, weeks);
    SavingBankEditPage *editor = waitFor<SavingBankEditPage>();
    ASSERT_NE(editor, nullptr);
    expectShown(0, QStringLiteral("saving-editor"));
    escape(editor);
    escape(detail);

    SavingBankDetailPage::open(list, trip);
    SavingBankDetailPage *free = nullptr;
    // Finding a visible detail page isn't enough, as the previous plan's could still be on screen;
    // the plan's id tells them apart.
    ASSERT_TRUE(processEventsUntil([&] {
        free = waitFor<SavingBankDetailPage>();
        return free && free->controller()->bean.get().savingId == trip.savingId;
    }));
    expectShown(0, QStringLiteral("saving-detail-free"));
}

// A suite of its own on the same fixture, so the saving plans can be run apart from the deposits.
INSTANTIATE_TEST_SUITE_P(Appearance, SavingPlanScreenTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "dark" : "light"; });

} // namespace
