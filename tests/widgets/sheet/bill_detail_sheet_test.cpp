// The bill detail sheet on a seeded database: its amount column and times,
// the rows it shows, and the in-place edits with what they store.
#include "widgets/sheet/bill_detail_sheet.h"

#include "common/clock.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/cash_manager.h"
#include "core/managers/member_manager.h"
#include "support/await_task.h"
#include "support/bill_fixture.h"
#include "support/cash_fixture.h"
#include "support/recording_toasts.h"
#include "support/scoped_time_zone.h"
#include "support/test_environment.h"
#include "widgets/my_list_tile.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QSet>
#include <QTest>

namespace {

// Builds a bill that lives in memory and is not saved by this helper, so the amount cases need no
// database. The rid is fixed at 1 and the currency at CNY; a case changes further fields on the
// returned copy.
BillBean amountBill(int income, double amount, qint64 tid = 1)
{
    BillBean bill;
    bill.rid = 1;
    bill.income = income;
    bill.tid = tid;
    bill.amount = amount;
    bill.currencyCode = QStringLiteral("CNY");
    return bill;
}

// An income bill meant to hang under an amountBill, by default in the refund category. Its amount
// is positive: the refund is subtracted by amountOf, not stored as a negative number. The rid is 2
// so that it differs from the parent's 1.
BillBean child(double amount, qint64 tid = SystemTid::refund)
{
    BillBean refund = amountBill(BillKind::income, amount, tid);
    refund.rid = 2;
    return refund;
}

// Runs amountOf over a table of bills. It is a static function of the bill alone, so no sheet,
// fixture or stored row is involved. Each case gives the expected sign, total, amount before
// discounts and refunds, and colour tone.
TEST(BillDetailAmountTest, SignColourAndStruckAmountFollowTheBill)
{
    struct Case
    {
        const char *name;
        BillBean bill;
        QString sign;
        double total;
        double undiscounted;
        BillTone tone;
    };
    // 100 spent less 30 refunded leaves 70, while the undiscounted figure stays at 100.
    BillBean refunded = amountBill(BillKind::expense, 100);
    refunded.refundBills = {child(30)};
    // Refunds of 120 against 100 give a total of -20. The total keeps its minus, yet the sign
    // turns to plus and the tone to income, because more came back than was spent.
    BillBean overRefunded = amountBill(BillKind::expense, 100);
    overRefunded.refundBills = {child(120)};
    // The amount is what was paid after the discount, so the undiscounted figure is 95 + 5 = 100
    // and the total stays 95.
    BillBean discounted = amountBill(BillKind::expense, 95);
    discounted.discount = 5;
    // A bill kept out of statistics loses both sign and colour, even though it is an expense.
    BillBean outside = amountBill(BillKind::expense, 40);
    outside.noStatistics = true;
    // Combined parts add to the holder: 50 + 30 = 80. The part's own discount counts too, so the
    // undiscounted figure is 80 + 2 = 82.
    BillBean combined = amountBill(BillKind::expense, 50);
    BillBean part = child(30, 1);
    // The helper makes an income bill, so the kind has to be turned back to expense for the part
    // to add to the payment.
    part.income = BillKind::expense;
    part.discount = 2;
    combined.combineBills = QList<BillBean> {part};
    BillBean foreign = amountBill(BillKind::expense, 100);
    BillBean dollars = child(10);
    dollars.currencyCode = QStringLiteral("USD");
    // The refund is 10 in dollars and 70 in the base currency. The expected total of 30 is 100 -
    // 70, which shows that the converted amount is subtracted and not the 10.
    dollars.currencyAmount = 10;
    dollars.amount = 70;
    dollars.baseCode = QStringLiteral("CNY");
    foreign.refundBills = {dollars};
    // A refund that itself carries a refund of 10 still shows 30, not 20: refunds are left out
    // when the bill is a refund.
    BillBean refundItself = amountBill(BillKind::income, 30, SystemTid::refund);
    refundItself.refundBills = {child(10)};
    const QList<Case> cases {
        {"refunds of 30", refunded, QStringLiteral("-"), 70, 100, BillTone::expense},
        {"refunds above the amount", overRefunded, QStringLiteral("+"), -20, 100, BillTone::income},
        {"discount", discounted, QStringLiteral("-"), 95, 100, BillTone::expense},
        {"no statistics", outside, QString(), 40, 40, BillTone::plain},
        {"transfer", amountBill(BillKind::transfer, 60, 497), QString(), 60, 60, BillTone::plain},
        {"income", amountBill(BillKind::income, 8), QStringLiteral("+"), 8, 8, BillTone::income},
        {"loan movement", amountBill(BillKind::loan, 500, SystemTid::borrowed), QString(), 500, 500, BillTone::plain},
        {"settlement", amountBill(BillKind::auxiliary, 12, 499), QString(), 12, 12, BillTone::plain},
        {"combined parts", combined, QStringLiteral("-"), 80, 82, BillTone::expense},
        {"foreign refund", foreign, QStringLiteral("-"), 30, 100, BillTone::expense},
        {"a refund counts no refunds", refundItself, QStringLiteral("+"), 30, 30, BillTone::income},
        {"expense of zero", amountBill(BillKind::expense, 0), QString(), 0, 0, BillTone::plain},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        const BillDetailAmount amount = BillDetailSheet::amountOf(item.bill);
        EXPECT_EQ(amount.sign, item.sign);
        // The totals come from sums of doubles, so they are compared with a tolerance and not for
        // equality.
        EXPECT_NEAR(amount.total, item.total, 1e-9);
        EXPECT_NEAR(amount.undiscounted, item.undiscounted, 1e-9);
        EXPECT_EQ(amount.tone, item.tone);
        // The struck amount is expected just when the two figures differ: shown for 70 against
        // 100, absent for 40 against 40. The margin of 1e-6 keeps rounding noise from showing it.
        EXPECT_EQ(amount.showsUndiscounted(), std::abs(item.total - item.undiscounted) > 1e-6);
    }
}

// Checks that the clock time is left out when the local time is exactly midnight, and that
// midnight in UTC is not mistaken for it. Both zones lie east of UTC, so on this January date
// midnight UTC is 08:00 in Shanghai and 01:00 in Berlin.
TEST(BillDetailTimeTest, HoursShowExceptAtLocalMidnight)
{
    for (const char *zone : {"Asia/Shanghai", "Europe/Berlin"}) {
        SCOPED_TRACE(zone);
        // The zone has to be in force before the dates below are built and formatted, since
        // QDateTime resolves local time against the current zone.
        const ScopedTimeZone scoped(zone);
        const QDateTime midnight(QDate(2024, 1, 15), QTime(0, 0));
        const QDateTime evening(QDate(2024, 1, 15), QTime(18, 30));
        // Midnight in UTC: a whole number of days since the epoch, yet not
        // midnight here.
        const QDateTime utcMidnight = QDateTime(QDate(2024, 1, 15), QTime(0, 0), Qt::UTC).toLocalTime();
        // Guards the test itself: if the zone had not taken effect on a machine running in UTC,
        // both midnights would be the same and the checks below would prove nothing.
        ASSERT_NE(utcMidnight.time(), QTime(0, 0));
        const QString utcClock = utcMidnight.time().toString(QStringLiteral("HH:mm"));

        EXPECT_FALSE(
            BillDetailSheet::timeText(midnight, true, QStringLiteral("zh_CN")).contains(QStringLiteral("00:00")));
        EXPECT_TRUE(
            BillDetailSheet::timeText(evening, true, QStringLiteral("zh_CN")).contains(QStringLiteral("18:30")));
        // With the flag off the hours are left out even for a time that has them.
        EXPECT_FALSE(
            BillDetailSheet::timeText(evening, false, QStringLiteral("zh_CN")).contains(QStringLiteral("18:30")));

        // Any colon would mean that a clock time was printed, so its absence is checked instead of
        // one particular text.
        EXPECT_FALSE(BillDetailSheet::paidTimeText(midnight, true).contains(QLatin1Char(':')));
        EXPECT_TRUE(BillDetailSheet::paidTimeText(utcMidnight, true).contains(utcClock));
        EXPECT_FALSE(BillDetailSheet::paidTimeText(utcMidnight, false).contains(utcClock));
    }
}

// Fixture for the tests that open a real sheet. Accounts 1 and 2 are in yuan and account 3 is in
// dollars, which lets a test pick a matching or a foreign account by its number. The choosers and
// pages that the sheet calls sit in one shared service table, and tests replace its entries with
// scripted answers.
class BillDetailSheetTest : public CashPassTest
{
protected:
    void SetUp() override
    {
        CashPassTest::SetUp();
        setToastPresenter(&toasts);
        setBaseCurrency(QStringLiteral("CNY"), true);
        CashBean wallet = account(1, 500);
        wallet.name = QStringLiteral("钱包");
        addAccount(wallet);
        CashBean bank = account(2, 800);
        bank.name = QStringLiteral("银行卡");
        addAccount(bank);
        CashBean dollars = account(3, 100);
        dollars.name = QStringLiteral("美元卡");
        dollars.currency = QStringLiteral("USD");
        addAccount(dollars);
        startManager();
        // A copy of the service table, taken before a test replaces any entry. TearDown writes it
        // back, so a scripted chooser cannot leak into the next test.
        saved = BillDetailSheetServices::instance();
    }
    void TearDown() override
    {
        BillDetailSheetServices::instance() = saved;
        // The presenter points at a member of this fixture, so it has to be cleared before the
        // fixture is destroyed.
        setToastPresenter(nullptr);
        CashPassTest::TearDown();
    }

    // Opens a sheet on a stored bill and returns once the bill is loaded. Loading finishes through
    // the event loop, so events are processed until bill() has a value; without that a test could
    // read rows that are not built yet. The caller owns the sheet and closes it by letting it go
    // out of scope.
    std::unique_ptr<BillDetailSheet> open(qint64 rid, BillDetailSheet::Options options = {})
    {
        auto sheet = std::make_unique<BillDetailSheet>(rid, options);
        sheet->resize(400, 700);
        // The widget goes through a normal show, with layout and show events, but no window
        // appears on the screen.
        sheet->setAttribute(Qt::WA_DontShowOnScreen);
        sheet->QWidget::show();
        processEventsUntil([&] { return sheet->bill().has_value(); });
        return sheet;
    }

    // Waits until the sheet shows the stored bill again after a write.
    static void waitForReload(BillDetailSheet &sheet, const std::function<bool(const BillBean &)> &done)
    {
        // bill() may be empty, for example after a deletion, so it is tested before done gets the
        // value.
        processEventsUntil([&] { return sheet.bill() && done(*sheet.bill()); });
    }

    // Reads the bill from the controller and not from the sheet, so a test sees what was saved and
    // not what is displayed. The result is dereferenced without a check: the bill must exist.
    static BillBean stored(qint64 rid) { return *BillController::instance().billOf(rid); }

    template<class T> static std::function<QCoro::Task<std::optional<T>>()> answer(std::optional<T> value)
    {
        return [value]() -> QCoro::Task<std::optional<T>> { co_return value; };
    }

    // Scripts the account chooser. A cid answers with that account, and nullopt stands for a
    // chooser the user dismissed. The answer stays in place until the next call or TearDown.
    void chooseCash(std::optional<qint64> cid)
    {
        BillDetailSheetServices::instance().chooseCash
            = [this, cid](QWidget *, CashChooseSheet::Inputs inputs) -> QCoro::Task<std::optional<CashBean>> {
            // Recorded before the answer, so a dismissed chooser counts as well. The size of the
            // list is the number of times the chooser was opened.
            cashInputs.append(inputs);
            if (!cid)
                co_return std::nullopt;
            // The account is looked up when the chooser is asked, not when it is installed.
            co_return CashManager::instance().cashOfOrNull(*cid);
        };
    }

    // Makes every later write of the bill `rid` fail.
    static void refuseWritesOf(qint64 rid)
    {
        // A trigger makes SQLite itself abort the update, so the tests go through the real failure
        // path. The WHEN clause limits it to one row and other bills can still be written. Both %1
        // markers take the rid: bill 7 gets the trigger refuse_7, and a test drops it by that name
        // to let writes through again. Inserts are not affected.
        DB::instance().sql().execute(
            QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE UPDATE ON bill_record WHEN OLD.rid = %1 "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                .arg(rid));
    }

    // Finds a row by its object name. Null means that the sheet did not build the row, which the
    // tests use to check that it is absent.
    static MyListTile *row(const BillDetailSheet &sheet, const char *name)
    {
        return sheet.findChild<MyListTile *>(QString::fromLatin1(name));
    }

    // The text at the value side of a row. A missing row and a row without the label both give an
    // empty string, so comparing with a non-empty text also proves that the row is there.
    static QString rowValue(const BillDetailSheet &sheet, const char *name)
    {
        MyListTile *tile = row(sheet, name);
        if (!tile)
            return {};
        auto *label = tile->findChild<QLabel *>(QStringLiteral("RowValue"));
        return label ? label->text() : QString();
    }

    RecordingToasts toasts;
    BillDetailSheetServices saved;
    // What the account chooser was opened with, one entry for each opening since the fixture was
    // set up.
    QList<CashChooseSheet::Inputs> cashInputs;
};

// Opens an expense, a transfer and a loan in turn, since the kind of bill decides which account
// rows appear and how they are titled. The first sheet also has to follow changes that it did not
// make itself.
TEST_F(BillDetailSheetTest, ShowsTheRowsThatApplyAndFollowsTheStoredBill)
{
    BillBean expense = bill(1, BillKind::expense, 1, 100);
    expense.remark = QStringLiteral("午饭");
    const qint64 rid = saveBill(expense);
    // Account 999 is not among the accounts of the fixture. The target row must still appear and
    // say that there is no account.
    BillBean transferBill = transfer(1, 999, 50);
    const qint64 transferRid = saveBill(transferBill);
    // A loan without any account keeps its account row, titled as the receiving account, with a
    // bare slash as its value.
    BillBean loan = loanBill(std::nullopt, SystemTid::borrowed, 300);
    const qint64 loanRid = saveBill(loan);

    {
        auto sheet = open(rid);
        EXPECT_EQ(rowValue(*sheet, "BillDetailFromCashRow"), QStringLiteral("钱包"));
        EXPECT_FALSE(row(*sheet, "BillDetailToCashRow"));
        EXPECT_FALSE(row(*sheet, "BillDetailBnplRow"));
        EXPECT_TRUE(row(*sheet, "BillDetailBookRow"));
        // The first character of the total is its sign, here a minus for an expense.
        EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("BillDetailTotal"))->text().left(1), QStringLiteral("-"));

        // Changed elsewhere, shown here; deleted, the sheet empties.
        BillBean changed = stored(rid);
        changed.cid = 2;
        // The write goes through the controller and not through the sheet, so the new account can
        // show up only if the sheet reloads by itself.
        BillController::instance().createOrUpdateBill(changed);
        waitForReload(*sheet, [](const BillBean &bill) { return bill.cid == 2; });
        EXPECT_EQ(rowValue(*sheet, "BillDetailFromCashRow"), QStringLiteral("银行卡"));
        // The bill is read again for the deletion, so that the current version with account 2 is
        // passed and not the one from before the change.
        BillController::instance().deleteBill(stored(rid));
        // waitForReload would not do here: it waits for a bill to be present, and after the
        // deletion there is none.
        processEventsUntil([&] { return !sheet->bill(); });
        EXPECT_TRUE(sheet->findChild<QWidget *>(QStringLiteral("BillDetailEmpty")));
    }
    {
        auto sheet = open(transferRid);
        EXPECT_EQ(row(*sheet, "BillDetailFromCashRow")->options().title, translate(QStringLiteral("转出账户")));
        EXPECT_EQ(row(*sheet, "BillDetailToCashRow")->options().title, translate(QStringLiteral("转入账户")));
        EXPECT_EQ(rowValue(*sheet, "BillDetailToCashRow"), translate(QStringLiteral("无账户")));
    }
    {
        auto sheet = open(loanRid);
        EXPECT_EQ(row(*sheet, "BillDetailFromCashRow")->options().title, translate(QStringLiteral("收款账户")));
        EXPECT_EQ(rowValue(*sheet, "BillDetailFromCashRow"), QStringLiteral(" / "));
    }
}

// A sheet with operations turned off must refuse edits in two places: its rows carry no tap
// action, and the handlers themselves do nothing when called.
TEST_F(BillDetailSheetTest, ReadOnlySheetRowsIgnoreTaps)
{
    BillBean expense = bill(1, BillKind::expense, 1, 100);
    // The merchant row needs a merchant to be shown at all; without one the lookup below would
    // find nothing.
    expense.merchantId = 7;
    const qint64 rid = saveBill(expense);
    int opened = 0;
    // Account 2 differs from the bill's account 1, so a chooser opened by mistake would leave a
    // trace in cashInputs and in the stored cid.
    chooseCash(2);
    BillDetailSheetServices::instance().chooseMerchant
        = [&opened](QWidget *, std::optional<qint64>) -> QCoro::Task<std::optional<CommonGroupBean>> {
        ++opened;
        co_return std::nullopt;
    };
    BillDetailSheet::Options options;
    options.operatorEnable = false;
    auto sheet = open(rid, options);
    for (const char *name : {"BillDetailFromCashRow", "BillDetailMerchantRow", "BillDetailBookRow"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(row(*sheet, name));
        EXPECT_FALSE(row(*sheet, name)->options().onTap);
    }
    // The handlers are called directly, past the rows. This shows that the refusal does not depend
    // on the missing tap action alone.
    awaitTask(sheet->onFromCashTap());
    awaitTask(sheet->onMerchantTap());
    EXPECT_TRUE(cashInputs.isEmpty());
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(stored(rid).cid, 1);
}

// Walks the sheet with Tab and then opens a row with Return, so that the rows can be used without
// a mouse.
TEST_F(BillDetailSheetTest, KeyboardReachesEveryTappableRow)
{
    BillBean expense = bill(1, BillKind::expense, 1, 100);
    expense.merchantId = 7;
    const qint64 rid = saveBill(expense);
    auto sheet = open(rid);
    QSet<QString> reached;
    sheet->activateWindow();
    // focusWidget() gives null while the application has no active window, and a window kept off
    // the screen is not activated by the window system. It is therefore made active by hand.
    QApplication::setActiveWindow(sheet.get());
    row(*sheet, "BillDetailBookRow")->setFocus();
    // The names are gathered in a set over twenty steps, so neither the order of the rows nor
    // coming round to a row again matters, only that each expected row had the focus.
    for (int step = 0; step < 20; ++step) {
        if (QWidget *focus = QApplication::focusWidget())
            reached.insert(focus->objectName());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    for (const char *name : {"BillDetailBookRow", "BillDetailFromCashRow", "BillDetailMerchantRow"})
        EXPECT_TRUE(reached.contains(QString::fromLatin1(name))) << name;
    int chosen = 0;
    BillDetailSheetServices::instance().chooseMerchant
        = [&chosen](QWidget *, std::optional<qint64>) -> QCoro::Task<std::optional<CommonGroupBean>> {
        ++chosen;
        co_return std::nullopt;
    };
    row(*sheet, "BillDetailMerchantRow")->setFocus();
    QTest::keyClick(row(*sheet, "BillDetailMerchantRow"), Qt::Key_Return);
    // The handler behind the row may run through the event loop, so the test waits for the chooser
    // before it counts.
    processEventsUntil([&] { return chosen == 1; });
    EXPECT_EQ(chosen, 1);
}

// A bill moved to another book has to take its linked bills along, and in a single write: either
// all of them move or none does. A transfer with a fee and a refund is tried first, then the
// holder of a combined payment.
TEST_F(BillDetailSheetTest, BookMoveTakesFeeRefundsAndCombinedPartsInOneWrite)
{
    BillBean transferBill = transfer(1, 2, 200);
    BillBean fee = bill(1, BillKind::expense, SystemTid::fee, 2);
    // The fee is tied to the transfer through extend1 and the refund through extend2, so the move
    // has to follow both links.
    saveLinked(transferBill, fee, &BillBean::extend1, &BillBean::extend1);
    BillBean refund = bill(1, BillKind::income, SystemTid::refund, 20);
    saveLinked(transferBill, refund, &BillBean::extend2, &BillBean::extend2);
    // Read after the links are saved, because the bill gets its rid by being stored.
    const qint64 rid = *transferBill.rid;

    BillBookBean travel;
    travel.bid = 2;
    travel.name = QStringLiteral("旅行");
    BillDetailSheetServices::instance().chooseBook
        = [travel](QWidget *, BillBookBean) -> QCoro::Task<std::optional<BillBookBean>> { co_return travel; };

    {
        // One of the rows refuses the write: nothing moves.
        refuseWritesOf(*refund.rid);
        auto sheet = open(rid);
        awaitTask(sheet->onBookTap());
        EXPECT_EQ(stored(rid).bid, 1);
        EXPECT_EQ(stored(*fee.rid).bid, 1);
        EXPECT_EQ(toasts.messages.size(), 1);
        // The trigger stays in the database until it is dropped, and the second attempt below
        // needs the refund to be writable.
        DB::instance().sql().execute(QStringLiteral("DROP TRIGGER refuse_%1").arg(*refund.rid));
    }
    toasts.messages.clear();
    auto sheet = open(rid);
    awaitTask(sheet->onBookTap());
    for (const qint64 moved : {rid, *fee.rid, *refund.rid})
        EXPECT_EQ(stored(moved).bid, 2) << moved;
    // Three bills moved, but the user is told once, with the name of the new book.
    EXPECT_EQ(toasts.messages, QStringList {translateArgs(QStringLiteral("账单已转移至%s"), {QStringLiteral("旅行")})});

    // The same book again changes nothing.
    BillDetailSheetServices::instance().chooseBook
        = [](QWidget *, BillBookBean current) -> QCoro::Task<std::optional<BillBookBean>> { co_return current; };
    // The sheet must know about book 2 before the next tap; with the old bill it would hand book 1
    // to the chooser, and that would be a real move.
    waitForReload(*sheet, [](const BillBean &bill) { return bill.bid == 2; });
    // An unchanged modification time shows that no write happened, which the book number alone
    // could not tell.
    const QDateTime modified = *stored(rid).modifyTime;
    awaitTask(sheet->onBookTap());
    EXPECT_EQ(stored(rid).modifyTime, modified);
    // Still the one toast of the first move.
    EXPECT_EQ(toasts.messages.size(), 1);

    // The holder keeps the rids of its parts as a comma-separated list in combine, and each of
    // them is checked for the new book.
    const qint64 holder = saveCombined(bill(1, BillKind::expense, 1, 50), {30, 20});
    auto combined = open(holder);
    // The chooser that echoes the current book is still installed, so the travel book has to be
    // put back first.
    BillDetailSheetServices::instance().chooseBook
        = [travel](QWidget *, BillBookBean) -> QCoro::Task<std::optional<BillBookBean>> { co_return travel; };
    awaitTask(combined->onBookTap());
    for (const QString &part : stored(holder).combine->split(QLatin1Char(',')))
        EXPECT_EQ(stored(part.toLongLong()).bid, 2) << part.toStdString();
    EXPECT_EQ(stored(holder).bid, 2);
}

// Tries account changes that must be refused, next to ones that must go through, and checks the
// toast and both stored account fields after each.
TEST_F(BillDetailSheetTest, AccountChangesRefuseOtherCurrenciesSameSidesAndInstallments)
{
    // The paying account is gone; its bill still paid in yuan.
    BillBean orphan = bill(42, BillKind::expense, 1, 100);
    orphan.payCode = QStringLiteral("CNY");
    const qint64 orphanRid = saveBill(orphan);
    BillBean transferBill = transfer(1, 2, 80);
    const qint64 transferRid = saveBill(transferBill);
    BillBean installment = bill(1, BillKind::expense, 495, 60);
    // The installment id locks the paying account. The target account is not locked, and a case
    // below changes it.
    installment.insId = 5;
    installment.toCid = 2;
    const qint64 installmentRid = saveBill(installment);

    const QString otherCurrency = translate(QStringLiteral("币种不同，请通过编辑修改账户"));
    // One tap: toSide selects the handler for the target account instead of the paying one, and
    // chosen is the account picked. The last two fields are the accounts expected in storage
    // afterwards, whether the change was refused or accepted.
    struct Case
    {
        const char *name;
        qint64 rid;
        bool toSide;
        qint64 chosen;
        QString toast;
        std::optional<qint64> cidAfter;
        std::optional<qint64> toCidAfter;
    };
    // The order matters, since the cases share stored bills. The installment target moves from 2
    // to 1 after the case that still expects 2, and the orphan bill moves from 42 to 1 after the
    // case that expects 42.
    const QList<Case> cases {
        {"foreign account for a bill whose account is gone", orphanRid, false, 3, otherCurrency, 42, std::nullopt},
        {"transfer onto its own target", transferRid, false, 2, translate(QStringLiteral("转入转出不能为同一个账户")),
         1, 2},
        {"transfer target onto its source", transferRid, true, 1, translate(QStringLiteral("转入转出不能为同一个账户")),
         1, 2},
        {"installment account", installmentRid, false, 2,
         translate(QStringLiteral("分期账单不能修改账户，请在分期中修改")), 1, 2},
        {"installment target still changes", installmentRid, true, 1,
         translateArgs(QStringLiteral("%s已更改"), {translate(QStringLiteral("账户"))}), 1, 1},
        {"same account saves again", orphanRid, false, 1,
         translateArgs(QStringLiteral("%s已更改"), {translate(QStringLiteral("账户"))}), 1, std::nullopt},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        toasts.messages.clear();
        chooseCash(item.chosen);
        // Each case opens a new sheet, so it starts from whatever the earlier cases stored.
        auto sheet = open(item.rid);
        awaitTask(item.toSide ? sheet->onToCashTap() : sheet->onFromCashTap());
        EXPECT_EQ(toasts.messages, QStringList {item.toast});
        EXPECT_EQ(stored(item.rid).cid, item.cidAfter);
        EXPECT_EQ(stored(item.rid).toCid, item.toCidAfter);
    }

    // A dismissed chooser changes nothing.
    toasts.messages.clear();
    chooseCash(std::nullopt);
    auto sheet = open(transferRid);
    awaitTask(sheet->onFromCashTap());
    EXPECT_TRUE(toasts.messages.isEmpty());
    EXPECT_EQ(stored(transferRid).cid, 1);
}

// A new payer set on the holder of a combined payment spreads to all its parts. Set on a part, it
// stays there: the other part and the holder keep theirs.
TEST_F(BillDetailSheetTest, PayerOfAHolderReachesEveryPartAndOfAPartOnlyItself)
{
    BillBean head = bill(1, BillKind::expense, 1, 50);
    head.payer = QStringLiteral("1");
    const qint64 holder = saveCombined(head, {30, 20});
    const QStringList parts = stored(holder).combine->split(QLatin1Char(','));
    // The chooser ignores its arguments and answers with member 9. The bill keeps the member's id
    // as text, which is why "9" is expected below.
    BillDetailSheetServices::instance().chooseMember
        = [](QWidget *, std::optional<QString>, qint64, QString, bool) -> QCoro::Task<std::optional<MemberBean>> {
        MemberBean member;
        member.mid = 9;
        member.name = QStringLiteral("小明");
        co_return member;
    };
    auto sheet = open(holder);
    awaitTask(sheet->onPayerTap());
    EXPECT_EQ(stored(holder).payer, QStringLiteral("9"));
    for (const QString &part : parts)
        EXPECT_EQ(stored(part.toLongLong()).payer, QStringLiteral("9"));

    BillDetailSheetServices::instance().chooseMember
        = [](QWidget *, std::optional<QString>, qint64, QString, bool) -> QCoro::Task<std::optional<MemberBean>> {
        MemberBean member;
        member.mid = 4;
        co_return member;
    };
    // The sheet is built on the part's own rid. It does not switch to the holder by itself, so the
    // tap edits the part alone.
    auto partSheet = open(parts.first().toLongLong());
    awaitTask(partSheet->onPayerTap());
    // The chosen part now has payer 4, while the other part and the holder still have the 9 from
    // the first tap.
    EXPECT_EQ(stored(parts.first().toLongLong()).payer, QStringLiteral("4"));
    EXPECT_EQ(stored(parts.last().toLongLong()).payer, QStringLiteral("9"));
    EXPECT_EQ(stored(holder).payer, QStringLiteral("9"));
}

// Choosing the merchant or contact a bill already has must not write it again, and choosing "none"
// must clear it.
TEST_F(BillDetailSheetTest, MerchantAndContactChangeOnlyWhenDifferent)
{
    BillBean expense = bill(1, BillKind::expense, 1, 100);
    expense.merchantId = 7;
    expense.contact = 3;
    const qint64 rid = saveBill(expense);
    std::optional<CommonGroupBean> answerGroup;
    // One chooser serves both rows. It reads answerGroup by reference when asked, so the test
    // changes the answer between taps without installing a new chooser.
    const auto chooser
        = [&answerGroup](QWidget *, std::optional<qint64>) -> QCoro::Task<std::optional<CommonGroupBean>> {
        co_return answerGroup;
    };
    BillDetailSheetServices::instance().chooseMerchant = chooser;
    BillDetailSheetServices::instance().chooseContact = chooser;
    auto sheet = open(rid);
    // The modification time before any tap, with an empty date in place of a missing one, so that
    // the later comparison works either way.
    const QDateTime before = stored(rid).modifyTime.value_or(QDateTime());

    // Dismissed, then the same ones: nothing stored, nothing said.
    awaitTask(sheet->onMerchantTap());
    CommonGroupBean same;
    same.cmgid = 7;
    answerGroup = same;
    awaitTask(sheet->onMerchantTap());
    // 3 is the bill's contact, as 7 was its merchant, so this tap also picks what is already set.
    same.cmgid = 3;
    answerGroup = same;
    awaitTask(sheet->onContactTap());
    EXPECT_TRUE(toasts.messages.isEmpty());
    EXPECT_EQ(stored(rid).modifyTime.value_or(QDateTime()), before);

    CommonGroupBean none;
    // An id of 0 is the chooser's answer for no merchant. It is stored as an absent id, not as 0,
    // and the row goes away with it.
    none.cmgid = 0;
    answerGroup = none;
    awaitTask(sheet->onMerchantTap());
    EXPECT_FALSE(stored(rid).merchantId);
    waitForReload(*sheet, [](const BillBean &bill) { return !bill.merchantId; });
    EXPECT_FALSE(row(*sheet, "BillDetailMerchantRow"));
}

// Confirming a pay-later bill settles it and its refunds in one write. One refund is pending as
// well and gets the paid state; the other was never marked as pay-later and merely receives the
// account.
TEST_F(BillDetailSheetTest, ConfirmingPayLaterPaysTheBillAndItsRefundsTogether)
{
    // A fixed time on the day before, so that the chosen time cannot be confused with the present
    // moment in the stored bill.
    const QDateTime yesterday = QDateTime(Clock::now().date().addDays(-1), QTime(18, 30));
    BillBean pending = bill(std::nullopt, BillKind::expense, 1, 100);
    // A pending bill has no account yet; 2 is the account planned for the payment. It stays in
    // bnplPreCid until the payment is confirmed.
    pending.markBnplPending(2);
    BillBean pendingRefund = bill(std::nullopt, BillKind::income, SystemTid::refund, 10);
    pendingRefund.markBnplPending(2);
    saveLinked(pending, pendingRefund, &BillBean::extend2, &BillBean::extend2);
    BillBean plainRefund = bill(std::nullopt, BillKind::income, SystemTid::refund, 5);
    // The second refund is linked by hand. It must be saved first, because the list in the bill's
    // extend2 needs its rid; then the bill is saved again with both rids, such as "12,13".
    plainRefund.extend2 = QString::number(*pending.rid);
    plainRefund.rid = saveBill(plainRefund);
    pending.extend2 = QStringLiteral("%1,%2").arg(*pendingRefund.rid).arg(*plainRefund.rid);
    saveBill(pending);
    const qint64 rid = *pending.rid;
    BillDetailSheetServices::instance().confirmPaidTime
        = [yesterday](QWidget *, QDateTime) -> QCoro::Task<std::optional<QDateTime>> { co_return yesterday; };

    {
        // The refund's write fails: the bill stays pending and the user is told.
        refuseWritesOf(*pendingRefund.rid);
        auto sheet = open(rid);
        ASSERT_TRUE(sheet->canShowConfirmBnplPaid(*sheet->bill()));
        awaitTask(sheet->onConfirmBnplPaid());
        EXPECT_EQ(stored(rid).payState, 1);
        // The account stays empty too: the failed refund took the bill's own change back with it.
        EXPECT_FALSE(stored(rid).cid);
        EXPECT_EQ(toasts.messages, QStringList {translate(QStringLiteral("保存失败"))});
        DB::instance().sql().execute(QStringLiteral("DROP TRIGGER refuse_%1").arg(*pendingRefund.rid));
    }
    toasts.messages.clear();
    auto sheet = open(rid);
    awaitTask(sheet->onConfirmBnplPaid());
    EXPECT_TRUE(cashInputs.isEmpty());
    const BillBean paid = stored(rid);
    EXPECT_EQ(paid.payState, 2);
    EXPECT_EQ(paid.cid, 2);
    EXPECT_EQ(paid.bnplPaidTime, yesterday);
    // The planned account has become the real one in cid, so the plan is cleared.
    EXPECT_FALSE(paid.bnplPreCid);
    EXPECT_EQ(stored(*pendingRefund.rid).payState, 2);
    EXPECT_EQ(stored(*pendingRefund.rid).bnplPaidTime, yesterday);
    // The plain refund has no pay state before or after; it follows the bill to account 2.
    EXPECT_FALSE(stored(*plainRefund.rid).payState);
    EXPECT_EQ(stored(*plainRefund.rid).cid, 2);
    EXPECT_EQ(toasts.messages, QStringList {translate(QStringLiteral("操作成功"))});
    waitForReload(*sheet, [](const BillBean &bill) { return bill.payState == 2; });
    EXPECT_TRUE(sheet->findChild<QWidget *>(QStringLiteral("BillDetailPaidChip")));
    // Once paid, the pay-later row stays for information but no longer reacts, and there is no
    // separate row for the account.
    EXPECT_FALSE(row(*sheet, "BillDetailBnplRow")->options().onTap);
    EXPECT_FALSE(row(*sheet, "BillDetailFromCashRow"));
}

// When the planned account no longer exists, the sheet must have one chosen before it asks for the
// time of payment.
TEST_F(BillDetailSheetTest, PayLaterWithItsPlannedAccountGoneAsksForOne)
{
    BillBean pending = bill(std::nullopt, BillKind::expense, 1, 100);
    // There is no account 77 in the fixture.
    pending.markBnplPending(77);
    const qint64 rid = saveBill(pending);
    int asked = 0;
    BillDetailSheetServices::instance().confirmPaidTime
        = [&asked](QWidget *, QDateTime start) -> QCoro::Task<std::optional<QDateTime>> {
        ++asked;
        // Answers with the suggested time, as a user who confirms without changing it.
        co_return start;
    };
    chooseCash(std::nullopt);
    auto sheet = open(rid);
    awaitTask(sheet->onConfirmBnplPaid());
    ASSERT_EQ(cashInputs.size(), 1);
    EXPECT_TRUE(cashInputs.first().mustChoose);
    // The account comes first: with that chooser dismissed, the time is not asked for and the bill
    // stays pending.
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(stored(rid).payState, 1);

    chooseCash(3);
    awaitTask(sheet->onConfirmBnplPaid());
    EXPECT_EQ(stored(rid).cid, 3);
    // The bill takes the currency of the account that pays it, here dollars from account 3.
    EXPECT_EQ(stored(rid).payCode, QStringLiteral("USD"));

    // Refunded in full: nothing is left to confirm; read-only never confirms.
    BillBean covered = bill(std::nullopt, BillKind::expense, 1, 30);
    covered.markBnplPending(2);
    BillBean refund = bill(std::nullopt, BillKind::income, SystemTid::refund, 30);
    saveLinked(covered, refund, &BillBean::extend2, &BillBean::extend2);
    auto coveredSheet = open(*covered.rid);
    EXPECT_FALSE(coveredSheet->canShowConfirmBnplPaid(*coveredSheet->bill()));
    BillDetailSheet::Options readOnly;
    readOnly.operatorEnable = false;
    BillBean other = bill(std::nullopt, BillKind::expense, 1, 30);
    other.markBnplPending(2);
    auto readOnlySheet = open(saveBill(other), readOnly);
    EXPECT_FALSE(readOnlySheet->canShowConfirmBnplPaid(*readOnlySheet->bill()));
}

// The split of a bill among members lives in the bill and also in the link table bill_member_rel.
// A save must change both or neither.
TEST_F(BillDetailSheetTest, MembersSaveWithTheirLinksOrNotAtAll)
{
    BillBean expense = bill(1, BillKind::expense, 1, 100);
    expense.members = BillMembers::fromMember(1, 100);
    const qint64 rid = saveBill(expense);
    // Creates the link rows for the stored bill, so that the test starts with both places in
    // agreement.
    MemberManager::instance().recreateBillMemberRel(stored(rid));
    // Reads the link table directly, since the bill alone would not show a stale link. The order
    // by member keeps the comparison stable.
    const auto links = [rid] {
        return integers(QStringLiteral("SELECT memberId FROM bill_member_rel WHERE billId = ?1 ORDER BY memberId"),
                        {rid});
    };
    ASSERT_EQ(links(), QList<qint64> {1});
    auto sheet = open(rid);

    BillMembers split = BillMembers::fromMembers({1, 2}, 100);
    {
        // The bill's write fails: the old links stay with the old split.
        refuseWritesOf(rid);
        // The handler is called without awaiting anything, and the results are checked right after
        // it returns.
        sheet->onMembersChanged(split);
        EXPECT_EQ(links(), QList<qint64> {1});
        EXPECT_EQ(stored(rid).members->members.size(), 1);
        EXPECT_EQ(toasts.messages.size(), 1);
        sql().execute(QStringLiteral("DROP TRIGGER refuse_%1").arg(rid));
    }
    toasts.messages.clear();
    sheet->onMembersChanged(split);
    EXPECT_EQ(links(), (QList<qint64> {1, 2}));
    EXPECT_EQ(stored(rid).members->members.size(), 2);
    EXPECT_EQ(toasts.messages,
              QStringList {translateArgs(QStringLiteral("%s已更改"), {translate(QStringLiteral("成员"))})});

    // A transfer takes no several members: told, nothing stored.
    const qint64 transferRid = saveBill(transfer(1, 2, 40));
    auto transferSheet = open(transferRid);
    toasts.messages.clear();
    transferSheet->onMembersChanged(split);
    EXPECT_EQ(toasts.messages, QStringList {translate(QStringLiteral("转账账单不支持多成员"))});
    EXPECT_FALSE(stored(transferRid).members);
}

// A part of a combined payment is shown through its holder: shownRid maps a part to its holder and
// a holder to itself.
TEST_F(BillDetailSheetTest, APartOfACombinedPaymentShowsItsHolder)
{
    const qint64 holder = saveCombined(bill(1, BillKind::expense, 1, 50), {30, 20});
    const QStringList parts = stored(holder).combine->split(QLatin1Char(','));
    EXPECT_EQ(BillDetailSheet::shownRid(parts.first().toLongLong()), holder);
    EXPECT_EQ(BillDetailSheet::shownRid(holder), holder);
    auto sheet = open(holder);
    EXPECT_TRUE(sheet->findChild<QWidget *>(QStringLiteral("BillDetailCombinePanel")));
    // The parts are listed in the combine panel, which takes the place of the single account row.
    EXPECT_FALSE(row(*sheet, "BillDetailFromCashRow"));
    // 50 and its parts of 30 and 20.
    EXPECT_TRUE(sheet->findChild<QLabel *>(QStringLiteral("BillDetailTotal"))->text().contains(QStringLiteral("100")));
}

} // namespace

// The contact's name and the installment row lead to other pages and change nothing, so they work
// with operations on and off. The contact row itself edits the bill and follows the switch.
TEST_F(BillDetailSheetTest, ContactNameAndInstallmentRowOpenTheirPagesAlsoReadOnly)
{
    BillBean expense = bill(1, BillKind::expense, 1, 100);
    expense.contact = 41;
    expense.insId = 7;
    const qint64 rid = saveBill(expense);
    QList<qint64> contacts;
    QList<qint64> installments;
    // The page openers are plain callbacks, not tasks, so the ids are recorded by the time onTap
    // returns.
    BillDetailSheetServices::instance().contactPage = [&contacts](QWidget *, qint64 id) { contacts.append(id); };
    BillDetailSheetServices::instance().installmentDetailPage
        = [&installments](QWidget *, qint64 id) { installments.append(id); };
    for (const bool operatorEnable : {true, false}) {
        SCOPED_TRACE(operatorEnable);
        BillDetailSheet::Options options;
        options.operatorEnable = operatorEnable;
        auto sheet = open(rid, options);
        MyListTile *name = row(*sheet, "BillDetailContactName");
        ASSERT_TRUE(name);
        name->options().onTap();
        ASSERT_TRUE(row(*sheet, "BillDetailInstallmentRow"));
        row(*sheet, "BillDetailInstallmentRow")->options().onTap();
        // The contact row itself changes the contact only while operations are on.
        EXPECT_EQ(bool(row(*sheet, "BillDetailContactRow")->options().onTap), operatorEnable);
    }
    // One entry for each pass of the loop: the page opened with operations on and again with them
    // off.
    EXPECT_EQ(contacts, QList<qint64>({41, 41}));
    EXPECT_EQ(installments, QList<qint64>({7, 7}));

    // The installment page's own sheet shows no installment row.
    BillDetailSheet::Options withoutTile;
    // The option removes the installment row alone; the contact row of the same bill is still
    // there.
    withoutTile.installmentTile = false;
    auto sheet = open(rid, withoutTile);
    EXPECT_FALSE(row(*sheet, "BillDetailInstallmentRow"));
    EXPECT_TRUE(row(*sheet, "BillDetailContactRow"));
}
