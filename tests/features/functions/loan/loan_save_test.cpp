// The writes of the loan pages against a real database file: repayments
// split against what is owed (hand-worked figures), the editor's order of
// refusals, its opening bill and reminder, and the one-transaction rule.
#include "features/functions/loan/loan_save.h"

#include "app/data_center.h"
#include "common/clock.h"
#include "common/toast.h"
#include "core/beans/others/currency_bean.h"
#include "core/controllers/calendar_notification.h"
#include "core/controllers/notification_helper.h"
#include "core/db/app_database.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/http/http_controller.h"
#include "core/managers/bill_controller.h"
#include "core/managers/cash_manager.h"
#include "core/managers/common_group_manager.h"
#include "features/functions/loan/loan_figures.h"
#include "platform/key_value_store.h"
#include "platform/platform_registry.h"
#include "support/await_task.h"
#include "support/currency_builders.h"
#include "support/fake_calendar.h"
#include "support/fake_server.h"
#include "support/recording_toasts.h"
#include "support/signed_in_user.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

// Noon rather than midnight matters in the refusal test: a repayment date at 0:00 of the same day
// is then earlier than the loan. As the reminder clock, it also lies before the April repayment
// dates used below.
const QDateTime kNoon(QDate(2026, 3, 10), QTime(12, 0));

// The database is real, while the server, the calendar and the reminder clock are replaced. Most
// tests store a loan and its bills, run one save and compare both the returned result and the
// stored rows.
class LoanSaveTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        setToastPresenter(&toasts);
        HttpController::instance().setBaseUrl(server.baseUrl());
        // The default answer for any exchange rate request, with a rate of 0.5. One test replaces
        // it with a failure.
        server.replyEnvelope(QStringLiteral("GET"), QStringLiteral("/common/exchangerate"), QStringLiteral("ok"),
                             nlohmann::ordered_json {{"r", 0.5}});
        calendar = std::make_shared<FakeCalendar>();
        PlatformRegistry::instance().registerPlugin(calendar);
        CalendarNotification::resetForTest();
        NotificationHelper::setClockForTest([] { return kNoon; });
        // Kept because setMultiCurrency changes the shared profile. TearDown writes this copy
        // back.
        profile = DataCenter::instance().profile().get();
    }

    void TearDown() override
    {
        DataCenter::instance().profile().set(profile);
        KeyValueStore::instance().remove(QStringLiteral("kStorageCurrencyCNY"));
        NotificationHelper::setClockForTest(nullptr);
        // The fake calendar gives way to the unavailable one, so code that runs after this test
        // doesn't write events into it.
        PlatformRegistry::instance().registerPlugin(std::make_shared<UnavailableCalendarReminders>());
        CommonGroupManager::instance().setGroups({});
        setToastPresenter(nullptr);
        EXPECT_TRUE(releaseNetworkAfterTest(HttpController::instance().network()));
        FreshDatabaseTest::TearDown();
    }

    // Works on a copy and sets it as a whole. The base currency becomes CNY whether currencies are
    // switched on or off.
    static void setMultiCurrency(bool on)
    {
        ProfileBean changed = DataCenter::instance().profile().get();
        changed.ext_setting.currencyEnable = on;
        changed.ext_setting.currency = QStringLiteral("CNY");
        DataCenter::instance().profile().set(changed);
    }

    static SqlConnection &sql() { return DB::instance().sql(); }

    // The condition is pasted into the query as it stands, so passing "1" counts every bill. The
    // fallback of -1 can't be mistaken for a count of zero.
    static qint64 count(const QString &where)
    {
        return sql().rawQuery(QStringLiteral("SELECT count(*) AS n FROM bill_record WHERE ") + where)
            .first()
            .optInteger(QStringLiteral("n"))
            .value_or(-1);
    }

    // The amount is 1000 for every loan, but what is owed comes from the bills: in the currency
    // test the same loan owes only 14 USD.
    static LoanBean savedLoan(qint64 loanType = LoanFigures::kBorrowed)
    {
        LoanBean loan;
        loan.name = QStringLiteral("7");
        loan.loanType = loanType;
        loan.amount = 1000;
        loan.bid = 1;
        loan.date = kNoon;
        return CashManager::instance().updateLoan(loan);
    }

    // With a code, the bill is both booked and paid in that currency for the same amount, so no
    // rate between the two is involved.
    static BillBean loanBill(const LoanBean &loan, qint64 tid, double amount, const std::optional<QString> &code = {})
    {
        BillBean bill;
        bill.income = BillKind::loan;
        bill.tid = tid;
        bill.amount = amount;
        bill.bid = 1;
        bill.billTime = kNoon;
        bill.extend3 = QString::number(*loan.lid);
        if (code) {
            bill.currencyCode = code;
            bill.payCode = code;
            bill.currencyAmount = amount;
            bill.payAmount = amount;
        }
        return BillController::instance().createOrUpdateBill(bill);
    }

    // A new repayment of `amount` as the page's form holds it.
    static BillBean repayment(const LoanBean &loan, double amount)
    {
        // No rid is set, so saving this adds a bill. The tid follows the loan's direction: 509 for
        // a borrowed loan, 508 for a lent one.
        BillBean bill;
        bill.income = BillKind::loan;
        bill.tid = LoanFigures::repaymentTid(loan.loanType);
        bill.amount = amount;
        bill.bid = 1;
        bill.billTime = kNoon;
        bill.extend3 = QString::number(*loan.lid);
        return bill;
    }

    // Without `edited` the save books a new repayment. With it, the stored bill's own amount is
    // first counted back into what is owed.
    static LoanSave::PaymentResult pay(const LoanBean &loan, BillBean bill, double interest,
                                       std::optional<BillBean> edited = std::nullopt)
    {
        LoanSave::PaymentInput input;
        input.loan = loan;
        input.bill = std::move(bill);
        input.edited = std::move(edited);
        input.interest = interest;
        return awaitTask(LoanSave::savePayment(input));
    }

    // SQLite's TOTAL gives 0.0 when no row matches, where SUM would give NULL, so a loan without
    // such bills reads as 0.
    static double sumOf(qint64 tid, const LoanBean &loan)
    {
        return sql()
            .rawQuery(QStringLiteral("SELECT TOTAL(amount) AS s FROM bill_record WHERE tid = ?1 AND extend3 = ?2"),
                      {tid, QString::number(*loan.lid)})
            .first()
            .optReal(QStringLiteral("s"))
            .value_or(-1);
    }

    FakeServer server;
    RecordingToasts toasts;
    std::shared_ptr<FakeCalendar> calendar;
    ProfileBean profile;
};

// What is owed is principal less repayments, here 1000 - 600 = 400. A payment books at most that
// much, and the rest is added to the entered interest: 500 becomes 400 and 100. When nothing is
// owed, the whole 50 is interest and settled stays false, because no repayment was written.
TEST_F(LoanSaveTest, RepaymentsSplitAgainstWhatIsOwedAsWorkedByHand)
{
    const struct
    {
        const char *name;
        double principal;
        double repaid;
        double amount;
        double interest;
        double repaymentBill; // 0: none written
        double interestBill;
        bool settled;
    } cases[] = {
        {"500 of 400 owed: 100 becomes interest", 1000, 600, 500, 0, 400, 100, true},
        {"exactly 400 with 20 interest", 1000, 600, 400, 20, 400, 20, true},
        {"100 of 400 owed", 1000, 600, 100, 0, 100, 0, false},
        {"owed 0: interest only", 1000, 1000, 50, 0, 0, 50, false},
        {"amount 0 with interest 30", 1000, 600, 0, 30, 0, 30, false},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        const LoanBean loan = savedLoan();
        loanBill(loan, 501, test.principal);
        loanBill(loan, 509, test.repaid);
        const LoanSave::PaymentResult result = pay(loan, repayment(loan, test.amount), test.interest);
        EXPECT_DOUBLE_EQ(result.repayment, test.repaymentBill);
        EXPECT_DOUBLE_EQ(result.interest, test.interestBill);
        EXPECT_EQ(result.settled, test.settled);
        EXPECT_DOUBLE_EQ(sumOf(509, loan), test.repaid + test.repaymentBill);
        EXPECT_DOUBLE_EQ(sumOf(503, loan), test.interestBill);
        // Interest on a borrowed loan is stored with income kind 2 and still carries the loan's
        // lid. When there is no interest, no bill may be written for it, not even one of 0.
        EXPECT_EQ(count(QStringLiteral("tid = 503 AND income = 2 AND extend3 = '%1'").arg(*loan.lid)),
                  test.interestBill > 0 ? 1 : 0);
    }
}

TEST_F(LoanSaveTest, AnEditedRepaymentCountsItsOwnAmountBackAndKeepsOneInterestBill)
{
    const LoanBean loan = savedLoan();
    loanBill(loan, 501, 1000);
    // Together the two repayments cover the full 1000, so nothing is owed until the edited one's
    // 400 is counted back.
    const BillBean first = loanBill(loan, 509, 600);
    const BillBean second = loanBill(loan, 509, 400);

    // Saved unchanged: 0 + 400 owed, no interest, settled.
    LoanSave::PaymentResult result = pay(loan, second.copy(), 0, second);
    EXPECT_DOUBLE_EQ(result.repayment, 400);
    EXPECT_EQ(result.interest, 0);
    EXPECT_TRUE(result.settled);
    EXPECT_EQ(count(QStringLiteral("tid = 503")), 0);

    // Raised to 450: 400 booked and 50 of interest, linked to the repayment.
    BillBean raised = second.copy();
    // The rid makes the save land on the stored repayment. The sum near the end depends on it: 600
    // + 300 is 900, with no extra row.
    raised.rid = second.rid;
    raised.amount = 450;
    result = pay(loan, raised, 0, second);
    EXPECT_DOUBLE_EQ(result.repayment, 400);
    EXPECT_DOUBLE_EQ(result.interest, 50);
    const std::optional<BillBean> stored = BillController::instance().billOf(*second.rid);
    // relationId is the link by which linkedInterestBill finds the interest that belongs to a
    // repayment.
    ASSERT_TRUE(stored && stored->relationId);
    const std::optional<BillBean> interest = LoanSave::linkedInterestBill(*stored, loan.loanType);
    ASSERT_TRUE(interest);
    EXPECT_DOUBLE_EQ(*interest->amount, 50);

    // Saved again with the excess: the same interest bill, not a second one.
    BillBean again = stored->copy();
    again.rid = stored->rid;
    again.amount = 470;
    // The bill read back from the database is passed as the edited one, so its link to the
    // interest bill is known. 470 against 400 owed leaves 70 in that same bill.
    result = pay(loan, again, 0, *stored);
    EXPECT_EQ(count(QStringLiteral("tid = 503")), 1);
    EXPECT_DOUBLE_EQ(sumOf(503, loan), 70);
    EXPECT_EQ(result.interestRid, interest->rid);

    // Lowered below what is owed: the interest bill goes with the excess.
    const std::optional<BillBean> now = BillController::instance().billOf(*second.rid);
    BillBean lowered = now->copy();
    lowered.rid = now->rid;
    lowered.amount = 300;
    pay(loan, lowered, 0, *now);
    EXPECT_EQ(count(QStringLiteral("tid = 503")), 0);
    // The untouched 600 plus the lowered 300.
    EXPECT_DOUBLE_EQ(sumOf(509, loan), 900);

    // Amount 0 with interest while editing: the repayment keeps its amount.
    const std::optional<BillBean> firstNow = BillController::instance().billOf(*first.rid);
    BillBean zero = firstNow->copy();
    zero.rid = firstNow->rid;
    zero.amount = 0.0;
    result = pay(loan, zero, 30, *firstNow);
    // The result reports no repayment because none was booked by this save. The stored bill keeps
    // its 600, and only the 30 of interest is new.
    EXPECT_EQ(result.repayment, 0);
    EXPECT_DOUBLE_EQ(BillController::instance().billOf(*first.rid)->amount.value_or(0), 600);
    EXPECT_DOUBLE_EQ(sumOf(503, loan), 30);
}

TEST_F(LoanSaveTest, OwedAmountsConvertThroughTheRatesOfTheBaseCurrency)
{
    setMultiCurrency(true);
    CurrencyBean cny = makeCurrency(QStringLiteral("CNY"), 1);
    // The rate is units of USD for one CNY, so 14 USD is 14 / 0.14 = 100 CNY, and 100 CNY is 14
    // USD on the way back.
    cny.rates = {makeCurrency(QStringLiteral("USD"), 0.14)};
    KeyValueStore::instance().write(QStringLiteral("kStorageCurrencyCNY"), cny.toJson());

    // Statistics summed in USD (the loan's account's currency): 14 USD owed
    // is 100 in the base currency.
    CashBean account;
    account.cid = 5;
    account.name = QStringLiteral("Wallet");
    account.currency = QStringLiteral("USD");
    // The account gives the loan its currency: through cid 5 the loan's sums are in USD, while the
    // form's bill is in CNY.
    CashManager::instance().setCashes({account});
    LoanBean usd = savedLoan();
    usd.cid = 5;
    loanBill(usd, 501, 14, QStringLiteral("USD"));
    LoanSave::PaymentInput input;
    input.loan = usd;
    input.bill = repayment(usd, 0);
    input.bill.currencyCode = QStringLiteral("CNY");
    EXPECT_DOUBLE_EQ(LoanSave::owedFor(input), 100);
    EXPECT_DOUBLE_EQ(LoanFigures::convertLoanAmount(QStringLiteral("CNY"), QStringLiteral("USD"), 100), 14);

    // A code nobody knows counts at rate 1.
    CashManager::instance().setCashes({});
    const LoanBean unknown = savedLoan();
    loanBill(unknown, 501, 400, QStringLiteral("XYZ"));
    input.loan = unknown;
    input.bill.currencyCode = QStringLiteral("XYZ");
    EXPECT_DOUBLE_EQ(LoanSave::owedFor(input), 400);
    EXPECT_DOUBLE_EQ(LoanFigures::convertLoanAmount(QStringLiteral("XYZ"), QStringLiteral("CNY"), 400), 400);

    // Currencies off: nothing converts.
    setMultiCurrency(false);
    EXPECT_DOUBLE_EQ(LoanFigures::convertLoanAmount(QStringLiteral("CNY"), QStringLiteral("USD"), 100), 100);
}

TEST_F(LoanSaveTest, WithCurrenciesOffAmountsAreCentsWithoutCurrencyFieldsAndLentLoansBook508And504)
{
    setMultiCurrency(false);
    const LoanBean loan = savedLoan(LoanFigures::kLent);
    loanBill(loan, 502, 100);
    // 120.456 against 100 owed leaves 20.456, which is stored as 20.46. The currency codes set
    // next must not survive into either bill while currencies are off.
    BillBean bill = repayment(loan, 120.456);
    bill.currencyCode = QStringLiteral("USD");
    bill.payCode = QStringLiteral("USD");
    const LoanSave::PaymentResult result = pay(loan, bill, 0);
    EXPECT_TRUE(result.settled);
    const std::optional<BillBean> collection = BillController::instance().billOf(*result.repaymentRid);
    const std::optional<BillBean> interest = BillController::instance().billOf(*result.interestRid);
    ASSERT_TRUE(collection && interest);
    EXPECT_EQ(collection->tid, 508);
    EXPECT_DOUBLE_EQ(*collection->amount, 100);
    EXPECT_EQ(interest->tid, 504);
    // Interest on a lent loan is money coming in, so it is booked as income under 504, where a
    // borrowed loan uses 503.
    EXPECT_EQ(interest->income, BillKind::income);
    EXPECT_DOUBLE_EQ(*interest->amount, 20.46);
    for (const BillBean &written : {*collection, *interest}) {
        EXPECT_FALSE(written.currencyCode);
        EXPECT_FALSE(written.payCode);
        EXPECT_FALSE(written.exchangerate);
    }
}

TEST_F(LoanSaveTest, AFailureAtTheSecondWriteLeavesNoBill)
{
    const LoanBean loan = savedLoan();
    loanBill(loan, 501, 100);
    // A payment of 150 against 100 owed needs two bills, 50 of interest and 100 of repayment. The
    // trigger aborts the insert of the repayment, and the count below covers both kinds: neither
    // may remain.
    sql().execute(QStringLiteral("CREATE TEMP TRIGGER refuse_repayment BEFORE INSERT ON bill_record "
                                 "WHEN NEW.tid = 509 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_ANY_THROW(pay(loan, repayment(loan, 150), 0));
    EXPECT_EQ(count(QStringLiteral("tid IN (503, 509)")), 0);
    sql().execute(QStringLiteral("DROP TRIGGER refuse_repayment"));
}

TEST_F(LoanSaveTest, TheEditorRefusesInItsOrderAndClearsAnEarlierRepaymentDate)
{
    BillBean working;
    working.amount = 50;
    const struct
    {
        const char *name;
        // Starts from a loan and bill that would pass and spoils them. One row spoils both amount
        // and book, and the message shows that the amount is checked first.
        std::function<void(LoanBean &, BillBean &)> arrange;
        const char *refusal;
    } cases[] = {
        {"free text is no contact", [](LoanBean &loan, BillBean &) { loan.name = QStringLiteral("Bob"); },
         "请选择借款联系人"},
        {"contact 0", [](LoanBean &loan, BillBean &) { loan.name = QStringLiteral("0"); }, "请选择借款联系人"},
        {"no amount before no book",
         [](LoanBean &loan, BillBean &bill) {
             bill.amount = 0.0;
             loan.bid.reset();
         },
         "请正确填写总额度"},
        {"no book", [](LoanBean &loan, BillBean &) { loan.bid.reset(); }, "请选择账本"},
        {"same day, the loan at noon",
         [](LoanBean &loan, BillBean &) { loan.backDate = QDateTime(kNoon.date(), QTime(0, 0)); },
         "还款日期不能比借款日期早"},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        LoanBean loan;
        loan.name = QStringLiteral("3");
        loan.bid = 1;
        loan.date = kNoon;
        BillBean bill = working;
        test.arrange(loan, bill);
        const std::optional<QString> refused = LoanSave::refusal(loan, bill);
        ASSERT_TRUE(refused);
        EXPECT_EQ(*refused, QString::fromUtf8(test.refusal));
        // Only this refusal changes the loan: the repayment date that came too early is cleared
        // along with the message.
        if (QString::fromUtf8(test.refusal) == QStringLiteral("还款日期不能比借款日期早"))
            EXPECT_FALSE(loan.backDate);
    }
    // A loan date at midnight of the same day passes.
    LoanBean loan;
    loan.name = QStringLiteral("3");
    loan.bid = 1;
    loan.date = QDateTime(kNoon.date(), QTime(0, 0));
    loan.backDate = loan.date;
    // Equal times are allowed, since only an earlier repayment date is refused. When the loan
    // passes, refusal() also copies the working bill's amount into it, which is where the 50 comes
    // from: the loan's own amount was never set here.
    EXPECT_FALSE(LoanSave::refusal(loan, working));
    EXPECT_DOUBLE_EQ(loan.amount, 50);
}

TEST_F(LoanSaveTest, TheEditorWritesTheLoanWithItsOpeningBillAndItsReminder)
{
    CommonGroupBean contact;
    contact.cmgid = 3;
    contact.type = 2;
    contact.name = QStringLiteral("张三");
    // The phone number sits in the contact's JSON extension and must appear in brackets after the
    // name in the reminder's text.
    contact.ext = QStringLiteral(R"({"phone":"13800000000"})");
    CommonGroupManager::instance().setGroups({contact});

    LoanSave::LoanInput input;
    input.loan.name = QStringLiteral("3");
    input.loan.loanType = LoanFigures::kLent;
    input.loan.amount = 1200;
    input.loan.bid = 1;
    input.loan.date = kNoon;
    input.loan.backDate = QDateTime(QDate(2026, 4, 1), QTime(0, 0));
    input.loan.remark = QStringLiteral("房租");
    NotifyBean notify;
    notify.type = NotifyType::SameDay;
    input.loan.notify = notify;
    input.working.amount = 1200;
    const LoanBean saved = awaitTask(LoanSave::saveLoan(input));
    ASSERT_TRUE(saved.lid);
    ASSERT_EQ(calendar->events.size(), 1);
    EXPECT_EQ(calendar->events.first().title, QStringLiteral("借出还款提醒"));
    EXPECT_EQ(calendar->events.first().description,
              QStringLiteral("金额：1200.00\n借给：张三 (13800000000)\n备注：房租"));
    // The stored loan has to carry the id of its calendar event, because the edit below needs it
    // to delete that event.
    ASSERT_TRUE(saved.notify && saved.notify->notifyId);
    EXPECT_EQ(count(QStringLiteral("tid = 502 AND income = 4 AND amount = 1200 AND extend3 = '%1'").arg(*saved.lid)), 1);

    // An addition, then an edit: only the first opening bill changes.
    const BillBean addition = loanBill(saved, 502, 300);
    LoanSave::LoanInput edit;
    edit.loan = saved;
    edit.loan.amount = 1500;
    // Without a repayment date there is nothing to be reminded of, so the edit must clear the
    // loan's notify and delete the event named by eventId.
    edit.loan.backDate.reset();
    edit.isNew = false;
    edit.working.amount = 1500;
    edit.eventId = saved.notify->notifyId;
    const LoanBean edited = awaitTask(LoanSave::saveLoan(edit));
    EXPECT_FALSE(edited.notify);
    EXPECT_EQ(calendar->deleted, QStringList {*saved.notify->notifyId});
    // The opening bill goes from 1200 to 1500, and the addition of 300 under the same tid stays as
    // it was.
    EXPECT_EQ(count(QStringLiteral("tid = 502 AND amount = 1500")), 1);
    EXPECT_DOUBLE_EQ(BillController::instance().billOf(*addition.rid)->amount.value_or(0), 300);

    // Without its opening bills an edit writes the loan row only.
    sql().execute(QStringLiteral("DELETE FROM bill_record WHERE tid = 502"));
    edit.loan.amount = 900;
    edit.working.amount = 900;
    awaitTask(LoanSave::saveLoan(edit));
    // The condition "1" matches every row, so no bill of any kind may have been created in place
    // of the deleted ones.
    EXPECT_EQ(count(QStringLiteral("1")), 0);
    EXPECT_DOUBLE_EQ(sql().rawQuery(QStringLiteral("SELECT amount FROM loan")).first().optReal(QStringLiteral("amount"))
                         .value_or(0),
                     900);
}

TEST_F(LoanSaveTest, WithoutARateOrWithAFailingWriteNothingIsStoredAndTheNewEventGoes)
{
    // No rate for the pair: nothing at all.
    setMultiCurrency(true);
    server.replyEnvelope(QStringLiteral("GET"), QStringLiteral("/common/exchangerate"), QStringLiteral("fail"),
                         nullptr, QStringLiteral("汇率获取失败"));
    LoanSave::LoanInput input;
    input.loan.name = QStringLiteral("3");
    input.loan.loanType = LoanFigures::kBorrowed;
    input.loan.amount = 100;
    input.loan.bid = 1;
    input.loan.date = kNoon;
    input.loan.backDate = QDateTime(QDate(2026, 4, 1), QTime(0, 0));
    NotifyBean notify;
    notify.type = NotifyType::SameDay;
    input.loan.notify = notify;
    input.working.amount = 100;
    // Booked in USD but paid in CNY, so the save needs a rate, and the server now refuses to give
    // one. The failure comes before both the loan row and the calendar event.
    input.working.currencyCode = QStringLiteral("USD");
    input.working.payCode = QStringLiteral("CNY");
    EXPECT_ANY_THROW(awaitTask(LoanSave::saveLoan(input)));
    EXPECT_TRUE(sql().rawQuery(QStringLiteral("SELECT lid FROM loan")).isEmpty());
    EXPECT_TRUE(calendar->events.isEmpty());

    // The bill write fails after the event was made: row and event go.
    setMultiCurrency(false);
    // The same input is saved again with currencies off, so no rate is needed and the save gets as
    // far as the opening bill, where the trigger aborts it.
    sql().execute(QStringLiteral("CREATE TEMP TRIGGER refuse_opening BEFORE INSERT ON bill_record "
                                 "WHEN NEW.tid = 501 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_ANY_THROW(awaitTask(LoanSave::saveLoan(input)));
    EXPECT_TRUE(sql().rawQuery(QStringLiteral("SELECT lid FROM loan")).isEmpty());
    // The fake calendar keeps a record of the events made even after deletion. One event and one
    // deletion therefore mean that it was created and then taken back.
    ASSERT_EQ(calendar->events.size(), 1);
    EXPECT_EQ(calendar->deleted.size(), 1);
    sql().execute(QStringLiteral("DROP TRIGGER refuse_opening"));
}

TEST_F(LoanSaveTest, AdditionsBookPrincipalByDirection)
{
    for (const qint64 type : {LoanFigures::kBorrowed, LoanFigures::kLent}) {
        const LoanBean loan = savedLoan(type);
        BillBean bill;
        bill.income = BillKind::loan;
        bill.tid = LoanFigures::principalTid(type);
        bill.bid = 1;
        bill.extend3 = QString::number(*loan.lid);
        // The bill has neither a usable amount nor a problem with its book yet, so the amount is
        // what gets refused. With an amount and no book, the second message must follow.
        EXPECT_EQ(LoanSave::additionRefusal(bill), QStringLiteral("请输入金额或利息收入"));
        bill.amount = 80.005;
        bill.bid.reset();
        EXPECT_EQ(LoanSave::additionRefusal(bill), QStringLiteral("请选择账本"));
        bill.bid = 1;
        const BillBean saved = awaitTask(LoanSave::saveAddition(bill, std::nullopt));
        EXPECT_EQ(saved.tid, type == LoanFigures::kBorrowed ? 501 : 502);
        // 80.005 is entered and 80.01 stored, since additions are rounded to cents as well.
        EXPECT_DOUBLE_EQ(*BillController::instance().billOf(*saved.rid)->amount, 80.01);
    }
}

} // namespace
