// The three deposit controllers on a real database: the editor's dates,
// checks and creation (with every write refused in turn), the withdrawal,
// its undo and deletion, and the list's orders, totals, groups and settings.
#include "features/functions/deposit/fixed_deposit_detail_controller.h"
#include "features/functions/deposit/fixed_deposit_edit_controller.h"
#include "features/functions/deposit/fixed_deposit_manager_controller.h"

#include "app/data_center.h"
#include "common/clock.h"
#include "common/errors.h"
#include "core/controllers/recycle_controller.h"
#include "core/db/app_database.h"
#include "core/db/beans/fixed_deposit_calculator.h"
#include "core/db/beans/recycle_bill_ops.h"
#include "core/db/daos/recycle_bill_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/db/watched_query.h"
#include "core/http/http_controller.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/kv_manager.h"
#include "platform/calendar_reminders.h"
#include "platform/platform_registry.h"
#include "support/await_task.h"
#include "support/cash_fixture.h"
#include "support/dialog_test_window.h"
#include "support/dictionary_builders.h"
#include "support/fake_calendar.h"
#include "support/fake_image_store.h"
#include "support/fake_server.h"
#include "support/one_picture_library.h"
#include "support/recording_toasts.h"
#include "support/scoped_static_site.h"
#include "support/signed_in_user.h"
#include "widgets/bill_card/base_bill_card.h"
#include "widgets/count_down_button.h"
#include "widgets/crop_image_by_platform.h"
#include "widgets/dialogs/standard_dialog_views.h"
#include "widgets/dialogs/text_field_dialog.h"
#include "widgets/picker_image.h"
#include "widgets/zy_gesture_detector.h"
#include "widgets/zy_text_field.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace FixedDepositControllerTests {

using Json = nlohmann::ordered_json;
using DictionaryBuilders::makeBook;

// Builds a local time with zero seconds; every date the tests compare goes through here or is
// derived from such a value.
QDateTime at(int y, int m, int d, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(y, m, d), QTime(hour, minute));
}

// Gives each test two books and one CNY account with id 4, the account row() names by default. A
// test that needs other accounts replaces the whole list through setCashes.
class FixedDepositControllersTest : public CashPassTest
{
protected:
    void SetUp() override
    {
        CashPassTest::SetUp();
        // The presenter is a pointer to a member of this fixture, so TearDown takes it away again
        // before the member is destroyed.
        setToastPresenter(&toasts);
        BookManager::instance().setBookListForTest({makeBook(1), makeBook(2)});
        CashBean cash = account(4, 0);
        cash.currency = QStringLiteral("CNY");
        manager().setCashes({cash});
    }
    void TearDown() override
    {
        // Open dialogs are waited out first, while the accounts and the toast presenter they may
        // use are still in place; the base fixture is taken down last.
        window.waitUntilClear();
        manager().setCashes({});
        setToastPresenter(nullptr);
        CashPassTest::TearDown();
    }

    // Builds a deposit in memory without an rbid or an end date. Defaults are 10000 at 3 percent
    // from account 4, and each key in settings replaces or adds to them; empty settings change
    // nothing. State 1 stands for a finished deposit.
    static RecycleBillBean row(const Json &settings, const QDateTime &start, qint64 state = 0)
    {
        Json extra = {{"amount", 10000.0}, {"cid", 4}, {"rate", 3.0}, {"rateType", 0}};
        for (const auto &[key, value] : settings.items())
            extra[key] = value;
        RecycleBillBean deposit;
        deposit.type = 1;
        deposit.name = QStringLiteral("savings");
        deposit.bill.bid = 1;
        deposit.startDate = start;
        deposit.state = state;
        deposit.setFixedDeposit(FixedDepositExtra(extra));
        return deposit;
    }
    // Stores the row without going through the editor's create, so no transfer-out bill is booked.
    // Tests that start here count bills from zero.
    static RecycleBillBean stored(RecycleBillBean deposit)
    {
        return RecycleController::instance().updateRecycleBill(std::move(deposit));
    }
    static QList<BillBean> billsOf(const RecycleBillBean &deposit)
    {
        BillQuery query;
        query.where.rbid = deposit.rbid;
        return BillController::instance().queryBills(query);
    }
    // The query returns the latest bill first; prepending turns that round, so expected lists read
    // in the order of booking, with the transfer out at the front. A bill without a tid shows as
    // -1.
    static QList<qint64> tidsOf(const RecycleBillBean &deposit)
    {
        QList<qint64> tids;
        for (const BillBean &bill : billsOf(deposit))
            tids.prepend(bill.tid.value_or(-1));
        return tids;
    }
    // The table name is pasted into the statement, as SQL cannot bind one, so callers pass
    // literals.
    static qint64 count(const char *table)
    {
        return integers(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).first();
    }
    // Reads the row from the database again, so checks see what was stored and not the bean a
    // controller returned. The deposit must have an rbid; a row that is gone comes back as an
    // empty bean.
    static RecycleBillBean reread(const RecycleBillBean &deposit)
    {
        Emissions<std::optional<RecycleBillBean>> row(
            dbInstance().dao<RecycleBillDao>().findRecycleBillWithLidAsStream(*deposit.rbid));
        return row.latest().value_or(RecycleBillBean {});
    }

    DialogTestWindow window;
    RecordingToasts toasts;
};

// ---- the editor ----

TEST_F(FixedDepositControllersTest, ANewFormStartsNowForOneYearInTheCurrentLocalBook)
{
    // The clock has to be fixed before the editor exists, because the editor takes its start from
    // the current time when it is constructed.
    const ScopedFixedClock clock(at(2025, 3, 5, 14, 30));
    const FixedDepositEditController editor;
    const RecycleBillBean &deposit = editor.fixedDeposit.get();
    EXPECT_TRUE(editor.isNew());
    EXPECT_EQ(deposit.type, 1);
    EXPECT_EQ(deposit.state, 0);
    EXPECT_EQ(deposit.startDate, at(2025, 3, 5, 14, 30));
    EXPECT_EQ(deposit.endDate, at(2026, 3, 5, 14, 30));
    EXPECT_EQ(deposit.date.unit, RecycleUnit::month);
    EXPECT_EQ(deposit.date.values, QList<int> {1});
    EXPECT_EQ(deposit.bill.bid, DataCenter::instance().currentLocalBook());
    EXPECT_EQ(editor.extra.get().date(), at(2025, 3, 5, 14, 30));
    EXPECT_EQ(editor.extra.get().term(), 1);
    // Unit 2 is years: one year from 5 March 2025, 14:30 gives the end date checked above, with
    // the time of day kept.
    EXPECT_EQ(editor.extra.get().termUnit(), 2);
}

TEST_F(FixedDepositControllersTest, TheEndDateFollowsTheValueDateTermAndUnit)
{
    const ScopedFixedClock clock(at(2025, 1, 1));
    struct Case
    {
        QDateTime start;
        int term;
        int unit;
        QDateTime end;
    };
    // Units 0, 1 and 2 are days, months and years. A month that lacks the start's day ends on its
    // last one: 31 January plus one month is 28 February in 2025 and 29 February in 2024.
    const Case cases[] = {
        {at(2025, 1, 31, 9), 1, 1, at(2025, 2, 28, 9)},
        {at(2024, 1, 31, 9), 1, 1, at(2024, 2, 29, 9)},
        {at(2024, 1, 1), 3650, 0, at(2024, 1, 1).addDays(3650)},
        // 3650 read as years is clamped to 100.
        {at(2024, 1, 1), 3650, 2, at(2124, 1, 1)},
        // Another unit ends on the value date.
        {at(2024, 1, 1), 3, 7, at(2024, 1, 1)},
    };
    for (const Case &c : cases) {
        FixedDepositEditController editor;
        editor.setStartDate(c.start);
        // The term is set while the unit is still the new form's years. The row of 3650 days
        // therefore passes only if the cap of 100 years leaves the stored number alone and applies
        // when the term is read.
        editor.setTerm(c.term);
        editor.setTermUnit(c.unit);
        EXPECT_EQ(editor.fixedDeposit.get().endDate, c.end) << c.term << " " << c.unit;
    }
    // The stored term stays when the unit goes to years and back.
    FixedDepositEditController editor;
    editor.setTerm(3650);
    editor.setTermUnit(2);
    EXPECT_EQ(editor.extra.get().term(), 100);
    editor.setTermUnit(0);
    EXPECT_EQ(editor.extra.get().term(), 3650);
    // Moving the transfer time moves the value date and the end with it.
    editor.setTransferTime(at(2024, 6, 1, 8));
    EXPECT_EQ(editor.fixedDeposit.get().startDate, at(2024, 6, 1, 8));
    EXPECT_EQ(editor.fixedDeposit.get().endDate, at(2024, 6, 1, 8).addDays(3650));
}

TEST_F(FixedDepositControllersTest, TheChecksRefuseInTheirOrder)
{
    FixedDepositEditController editor;
    EXPECT_EQ(editor.refusal(), QStringLiteral("请选择转出账户"));
    // One copy of the terms is changed step by step and put back each time. Earlier answers stay
    // filled in, so each refusal comes from the next check in line: account, amount, then rate.
    FixedDepositExtra terms = editor.extra.get();
    DepositSettings::setCid(terms, 4);
    editor.extra.replace(terms);
    EXPECT_EQ(editor.refusal(), QStringLiteral("请输入定期存款金额"));
    DepositSettings::setAmount(terms, 1000);
    editor.extra.replace(terms);
    EXPECT_EQ(editor.refusal(), QStringLiteral("请输入有效存款利率"));
    // A rate above zero but too small to matter is refused just like a missing one, so the check
    // is not a plain comparison with 0.
    DepositSettings::setRate(terms, 1e-12);
    editor.extra.replace(terms);
    EXPECT_EQ(editor.refusal(), QStringLiteral("请输入有效存款利率"));
    DepositSettings::setRate(terms, 2.5);
    editor.extra.replace(terms);
    EXPECT_EQ(editor.refusal(), std::nullopt);
    // A deleted account is no account.
    DepositSettings::setCid(terms, 99);
    // Amount and rate are valid by now, so this refusal can come from the account alone: 99 is
    // set, but no account in the list has that id.
    editor.extra.replace(terms);
    EXPECT_EQ(editor.refusal(), QStringLiteral("请选择转出账户"));
}

TEST_F(FixedDepositControllersTest, CreatingBooksTheTransferAndWhatIsDueAtOnce)
{
    const QDateTime now = at(2025, 6, 15, 12);
    const ScopedFixedClock clock(now);
    struct Case
    {
        const char *name;
        Json settings;
        QDateTime start;
        QList<qint64> tids;
        qint64 state;
    };
    // From 15 June, 75 days back is 1 April, so two monthly payouts, for 1 May and 1 June, are
    // already due: two 504 bills after the 497 transfer. Forty days back is 6 May; a 30-day term
    // ended on 5 June, so interest and principal are both booked and the state becomes 1.
    const Case cases[] = {
        {"75 days back, monthly", {{"term", 1}, {"termUnit", 2}, {"interestMethod", 2}}, now.addDays(-75),
         {497, 504, 504}, 0},
        {"in the future", {{"term", 1}, {"termUnit", 2}, {"interestMethod", 2}}, now.addDays(3), {497}, 0},
        {"matured, principal back", {{"term", 30}, {"termUnit", 0}, {"interestMethod", 0}}, now.addDays(-40),
         {497, 504, 497}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RecycleBillBean deposit = row(c.settings, c.start);
        FixedDepositExtra terms = deposit.fixedDeposit();
        // row() fills startDate alone. The terms hold a date of their own in milliseconds, so both
        // are set to the same moment, as they would be in the editor.
        terms.json()["date"] = c.start.toMSecsSinceEpoch();
        deposit.setFixedDeposit(terms);
        const RecycleBillBean created = FixedDepositEditController::create(deposit);
        ASSERT_TRUE(created.rbid);
        EXPECT_EQ(tidsOf(created), c.tids);
        // The state is read from the database, because booking the payouts can finish the deposit
        // after its row was first inserted.
        EXPECT_EQ(reread(created).state, c.state);
        const QList<BillBean> bills = billsOf(created);
        // The latest bill comes first, so the last one is the transfer that opened the deposit. It
        // leaves account 4 and names no receiving account, since the deposit itself is not one.
        const BillBean &transfer = bills.last();
        EXPECT_EQ(transfer.income, BillKind::transfer);
        EXPECT_EQ(transfer.cid, 4);
        EXPECT_FALSE(transfer.toCid);
        EXPECT_EQ(transfer.remark, QStringLiteral("定期「savings」转出"));
        EXPECT_EQ(transfer.billTime, c.start);
        EXPECT_DOUBLE_EQ(transfer.amount.value_or(0), 10000);
    }
}

TEST_F(FixedDepositControllersTest, AFailedCreationStoresNothing)
{
    const QDateTime now = at(2025, 6, 15, 12);
    const ScopedFixedClock clock(now);
    // The row, the transfer-out bill, the payout bills, the row's payout mark.
    const QStringList refusals = {
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON recycle_bill BEGIN SELECT RAISE(ABORT, 'no'); END"),
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON bill_record WHEN NEW.tid = 497 "
                       "BEGIN SELECT RAISE(ABORT, 'no'); END"),
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON bill_record WHEN NEW.tid = 504 "
                       "BEGIN SELECT RAISE(ABORT, 'no'); END"),
        QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON recycle_bill BEGIN SELECT RAISE(ABORT, 'no'); END"),
    };
    for (const QString &refusal : refusals) {
        SCOPED_TRACE(refusal.toStdString());
        sql().execute(refusal);
        // The start lies 75 days back so that all four writes really happen. A deposit starting
        // today would have no payout due, and the trigger on tid 504 would never fire.
        EXPECT_ANY_THROW(FixedDepositEditController::create(row({{"interestMethod", 2}}, now.addDays(-75))));
        EXPECT_EQ(count("recycle_bill"), 0);
        EXPECT_EQ(count("bill_record"), 0);
        // The triggers share one name, so this one must go before the next can be created; it
        // would also go on refusing writes in the next round.
        sql().execute(QStringLiteral("DROP TRIGGER refuse"));
    }
}

TEST_F(FixedDepositControllersTest, SavingCreatesEditsAndCopiesAndAFailureKeepsTheEditorOpen)
{
    const QDateTime now = at(2025, 6, 15, 12);
    const ScopedFixedClock clock(now);
    FixedDepositEditController editor(row({{"interestMethod", 2}}, now.addDays(-75)));
    editor.setTransferTime(now.addDays(-75));
    editor.remark = QStringLiteral("for the roof");

    // Refuses the payout bills, which come after the row and the transfer, so the failed save has
    // something to roll back.
    sql().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON bill_record WHEN NEW.tid = 504 "
                                 "BEGIN SELECT RAISE(ABORT, 'no'); END"));
    // Unlike create, onSave does not let the error out: it logs it, shows a toast and returns an
    // empty value. The editor stays new, so the next save creates the deposit instead of editing a
    // row that was rolled back.
    EXPECT_FALSE(awaitTask(editor.onSave()));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("保存失败"));
    EXPECT_TRUE(editor.isNew());
    EXPECT_EQ(count("recycle_bill"), 0);
    EXPECT_EQ(count("bill_record"), 0);
    EXPECT_TRUE(loggedText().contains(QStringLiteral("保存定期存款失败")));
    sql().execute(QStringLiteral("DROP TRIGGER refuse"));

    // The same editor saves again with its form untouched, and the remark set before the failure
    // reaches the stored terms.
    const std::optional<RecycleBillBean> saved = awaitTask(editor.onSave());
    ASSERT_TRUE(saved && saved->rbid);
    EXPECT_EQ(tidsOf(*saved), (QList<qint64> {497, 504, 504}));
    EXPECT_EQ(saved->fixedDeposit().json().value("remark", ""), "for the roof");

    // Editing rewrites the row only.
    FixedDepositEditController edit(reread(*saved));
    // A stored deposit carries its rbid, and the editor takes this path for it: the name changes,
    // and the three bills booked at creation are neither repeated nor rewritten.
    EXPECT_FALSE(edit.isNew());
    RecycleBillBean renamed = edit.fixedDeposit.get();
    renamed.name = QStringLiteral("roof");
    edit.fixedDeposit.replace(renamed);
    ASSERT_TRUE(awaitTask(edit.onSave()));
    EXPECT_EQ(reread(*saved).name, QStringLiteral("roof"));
    EXPECT_EQ(billsOf(*saved).size(), 3);

    // A copy is a deposit of its own; the photos it inherited stay where
    // they are, for the original still shows them.
    FakeServer server;
    HttpController::instance().setBaseUrl(server.baseUrl());
    const ScopedAppSettings settings {{"image_storage_site", QStringLiteral("https://bucket.example.com")}};
    signInForTest(42);
    // Both delete routes are given answers, so a deletion sent by mistake would be recorded by the
    // server and caught by the two checks further down.
    server.replyEnvelope(QStringLiteral("POST"), QStringLiteral("/users/qcloud_image_delete"), QStringLiteral("ok"));
    server.replyEnvelope(QStringLiteral("POST"), QStringLiteral("/users/qcloud_batch_delete"), QStringLiteral("ok"));
    const QString photo = QStringLiteral("https://bucket.example.com/42/loan_add/roof.jpg");
    RecycleBillBean withPhoto = reread(*saved);
    FixedDepositExtra terms = withPhoto.fixedDeposit();
    Json extra = terms.json();
    extra["photos"] = photo.toStdString();
    withPhoto.setFixedDeposit(FixedDepositExtra(extra));
    // The photo is stored with the original first, so the copy made from the reread row starts out
    // with the same address.
    RecycleController::instance().updateRecycleBill(withPhoto);
    FixedDepositEditController copy(RecycleBillOps::copy(reread(*saved)));
    EXPECT_TRUE(copy.isNew());
    // The copy drops the photo: the original's picture stays on the server.
    FixedDepositExtra copyTerms = copy.extra.get();
    copyTerms.json().erase("photos");
    copy.extra.replace(copyTerms);
    const std::optional<RecycleBillBean> copied = awaitTask(copy.onSave());
    ASSERT_TRUE(copied && copied->rbid);
    EXPECT_NE(copied->rbid, saved->rbid);
    EXPECT_EQ(count("recycle_bill"), 2);
    EXPECT_EQ(billsOf(*saved).size(), 3);
    EXPECT_FALSE(billsOf(*copied).isEmpty());
    // Runs whatever the save has queued before looking for requests. Without it the lists could be
    // empty merely because a deletion had not been sent yet.
    drainEvents();
    EXPECT_TRUE(server.requestsTo(QStringLiteral("/users/qcloud_image_delete")).isEmpty());
    EXPECT_TRUE(server.requestsTo(QStringLiteral("/users/qcloud_batch_delete")).isEmpty());
    EXPECT_EQ(reread(*saved).fixedDeposit().json().value("photos", ""), photo.toStdString());
    signInForTest(0);
}

TEST_F(FixedDepositControllersTest, SavingWithoutANameAsksForOneAndABlankAnswerStops)
{
    FixedDepositEditController editor(row({}, at(2030, 1, 1)));
    RecycleBillBean unnamed = editor.fixedDeposit.get();
    // With no name in the form, onSave has to ask for one before it can write anything.
    unnamed.name.reset();
    editor.fixedDeposit.replace(unnamed);
    // The task is kept and not awaited yet: it stops at the name dialog, which the lines below
    // must answer. Awaiting it here would leave nobody to press the button.
    QCoro::Task<std::optional<RecycleBillBean>> saving = editor.onSave();
    auto *view = window.settledView<TextFieldDialogContent>();
    ASSERT_NE(view, nullptr);
    // Three spaces count as no name, even though OK is pressed: the save ends with an empty value
    // and a toast, and no row is written.
    view->field()->controller()->setText(QStringLiteral("   "));
    clickCentre(view->okButton());
    EXPECT_FALSE(awaitTask(std::move(saving)));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("请输入定期存款名称"));
    EXPECT_EQ(count("recycle_bill"), 0);
}

// ---- withdrawal, undo and deletion ----

TEST_F(FixedDepositControllersTest, AWithdrawalWritesItsBillsAndLinksTheFee)
{
    const ScopedFixedClock clock(at(2025, 6, 15, 12));
    struct Case
    {
        std::optional<double> fee;
        double interest;
        QList<qint64> tids;
    };
    // No fee at all leaves out the 505 bill, while a fee of 0.0 still books one. Interest of 0.0
    // is booked as well, so the withdrawal's last bill is its interest in each case.
    const Case cases[] = {{std::nullopt, 12.5, {497, 504}}, {0.0, 12.5, {497, 505, 504}}, {3.0, 0.0, {497, 505, 504}}};
    for (const Case &c : cases) {
        const RecycleBillBean deposit = stored(row({{"term", 1}}, at(2025, 6, 1)));
        const RecycleBillBean settled = FixedDepositDetailController::settle(deposit, at(2025, 6, 10), c.fee, c.interest);
        EXPECT_EQ(settled.state, 1);
        EXPECT_EQ(tidsOf(deposit), c.tids);
        QList<BillBean> bills = billsOf(deposit);
        // Turned round to the order of booking, so index 0 is the returned principal, index 1 the
        // fee if there is one, and the last the interest. The stored list of rids is compared in
        // this order too.
        std::reverse(bills.begin(), bills.end());
        QStringList rids;
        for (const BillBean &bill : bills)
            rids << QString::number(*bill.rid);
        const FixedDepositExtra terms = reread(deposit).fixedDeposit();
        // The deposit remembers its withdrawal as a comma-separated list of bill rids, for example
        // "1,2,3". Undoing relies on this list to tell these bills from others of the deposit.
        EXPECT_EQ(DepositSettings::settleRids(terms), rids.join(u','));
        EXPECT_EQ(DepositSettings::settleDate(terms), at(2025, 6, 10));
        EXPECT_EQ(bills.first().toCid, 4);
        EXPECT_NEAR(bills.last().amount.value_or(-1), c.interest, 1e-9);
        // The deposit's interest is plain interest beside it, even with the
        // types' full names, never the loans' "借款·利息".
        BillTypeManager::instance().reload();
        // The accounts are loaded again and pending events are run before the cards are built, so
        // that typeName() works on settled data.
        awaitTask(CashManager::instance().init());
        drainEvents();
        EXPECT_EQ(BaseBillCard(bills.last()).typeName(), QStringLiteral("利息"));
        BillBean loanInterest = bills.last();
        // The two bills differ in nothing but the rbid, so the link to a deposit is what decides
        // between the plain name and the loan one.
        loanInterest.rbid.reset();
        EXPECT_EQ(BaseBillCard(loanInterest).typeName(), QStringLiteral("借款·利息"));
        if (c.fee) {
            // The returned principal and the fee hold each other's rid in extend1, so either can
            // be found from the other.
            EXPECT_EQ(bills.at(0).extend1, QString::number(*bills.at(1).rid));
            EXPECT_EQ(bills.at(1).extend1, QString::number(*bills.at(0).rid));
        }
        RecycleController::instance().deleteRecycle(deposit, true);
    }
    const RecycleBillBean deposit = row({}, at(2025, 6, 1));
    // The fee comes before the interest in the arguments, but the text lists interest first. A
    // part that is zero gets no line, so this question names the principal alone.
    EXPECT_EQ(FixedDepositDetailController::settleQuestion(deposit, 0.0, 0.0),
              QStringLiteral("本金 10,000.00\n确定要取出该定期存款吗？"));
    EXPECT_EQ(FixedDepositDetailController::settleQuestion(deposit, 10.0, 0.5),
              QStringLiteral("本金 10,000.00\n利息 0.50\n手续费 10.00\n确定要取出该定期存款吗？"));
}

TEST_F(FixedDepositControllersTest, RevenueIsIncomeLessExpense)
{
    BillBean interest;
    interest.income = BillKind::income;
    interest.setAmount(120);
    BillBean fee;
    fee.income = BillKind::expense;
    fee.setAmount(10);
    BillBean transfer;
    transfer.income = BillKind::transfer;
    transfer.setAmount(1000);
    // 120 of income less 10 of expense is 110. The transfer of 1000 moves principal and counts on
    // neither side.
    EXPECT_DOUBLE_EQ(FixedDepositManagerController::revenueOf({interest, fee, transfer}), 110);
}

TEST_F(FixedDepositControllersTest, UndoingRemovesExactlyTheWithdrawalAndARefusalKeepsIt)
{
    const ScopedFixedClock clock(at(2025, 6, 15, 12));
    const RecycleBillBean deposit = stored(row({{"term", 1}}, at(2025, 6, 1)));
    // A bill of the deposit outside the withdrawal stays.
    BillBean other;
    other.income = BillKind::income;
    // The same tid as the withdrawal's interest, so an undo that picked its bills by type would
    // wrongly take this one too.
    other.tid = 504;
    other.bid = 1;
    other.rbid = deposit.rbid;
    other.setAmount(1);
    BillController::instance().createOrUpdateBill(other);
    const RecycleBillBean settled = FixedDepositDetailController::settle(deposit, at(2025, 6, 10), 2.0, 5.0);
    // The extra bill and the withdrawal's three: principal, fee and interest.
    ASSERT_EQ(billsOf(deposit).size(), 4);
    EXPECT_TRUE(FixedDepositDetailController::canCancelSettle(settled));

    sql().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON bill_record BEGIN SELECT RAISE(ABORT, 'no'); END"));
    // The failure must reach the caller and leave all of it as it was: state 1, the list of rids
    // and the four bills. Clearing the mark while the bills stayed would make the withdrawal
    // impossible to undo.
    EXPECT_ANY_THROW(FixedDepositDetailController::undoSettle(settled));
    EXPECT_EQ(reread(deposit).state, 1);
    EXPECT_TRUE(DepositSettings::settleRids(reread(deposit).fixedDeposit()));
    EXPECT_EQ(billsOf(deposit).size(), 4);
    sql().execute(QStringLiteral("DROP TRIGGER refuse"));

    const RecycleBillBean undone = FixedDepositDetailController::undoSettle(settled);
    EXPECT_EQ(undone.state, 0);
    const FixedDepositExtra terms = reread(deposit).fixedDeposit();
    EXPECT_FALSE(DepositSettings::settleRids(terms));
    EXPECT_FALSE(DepositSettings::settleDate(terms));
    EXPECT_EQ(reread(deposit).state, 0);
    // What remains is the income bill booked by hand above; the interest with the same tid went
    // with the withdrawal.
    EXPECT_EQ(tidsOf(deposit), QList<qint64> {504});

    // A deposit that matured by itself offers no undo.
    EXPECT_FALSE(FixedDepositDetailController::canCancelSettle(row({}, at(2020, 1, 1), 1)));
}

TEST_F(FixedDepositControllersTest, DeletingAsksAndTakesTheBillsOnlyWhenTicked)
{
    const ScopedFixedClock clock(at(2025, 6, 15, 12));
    auto calendar = std::make_shared<FakeCalendar>();
    // The fake calendar records the ids it is asked to delete. The registry outlives this test, so
    // the last line puts the unavailable calendar back.
    PlatformRegistry::instance().registerPlugin(calendar);
    for (const bool withBills : {false, true}) {
        SCOPED_TRACE(withBills);
        // Starting in January with monthly interest, the deposit has payouts besides its transfer.
        // The check for more than one bill below makes sure there is something to keep or delete.
        RecycleBillBean deposit = row({{"interestMethod", 2}}, at(2025, 1, 1));
        FixedDepositExtra terms = deposit.fixedDeposit();
        DepositSettings::setNotification(terms, NotifyBean {.type = NotifyType::SameDay, .notifyId = QStringLiteral("ev-7")});
        deposit.setFixedDeposit(terms);
        deposit = FixedDepositEditController::create(deposit);
        const qint64 bills = billsOf(deposit).size();
        ASSERT_GT(bills, 1);
        FixedDepositDetailController controller(deposit);
        // Deletion stops at the confirmation dialog, so the task is held while the test ticks the
        // box and presses OK.
        QCoro::Task<bool> deleting = controller.deleteDeposit();
        auto *view = window.settledView<AlertCheckView>();
        ASSERT_NE(view, nullptr);
        if (withBills)
            clickCentre(static_cast<QWidget *>(view->tickRow()));
        // The box starts unticked: in the first round nobody touches it, and the bills survive
        // their deposit.
        EXPECT_EQ(view->isTicked(), withBills);
        clickCentre(view->okButton());
        EXPECT_TRUE(awaitTask(std::move(deleting)));
        EXPECT_EQ(count("recycle_bill"), 0);
        EXPECT_EQ(billsOf(deposit).size(), withBills ? 0 : bills);
        EXPECT_EQ(toasts.messages.last(), QStringLiteral("删除成功"));
        // The reminder goes in both rounds, since it belongs to the deposit and not to its bills.
        EXPECT_TRUE(calendar->deleted.contains(QStringLiteral("ev-7")));
        calendar->deleted.clear();
        // The first round leaves its bills behind on purpose; they are removed here so the next
        // round starts with an empty table.
        sql().execute(QStringLiteral("DELETE FROM bill_record"));
    }

    // Bills that cannot be deleted keep the deposit, its bills and its
    // reminder, and the page says so.
    RecycleBillBean kept = row({{"interestMethod", 2}}, at(2025, 1, 1));
    FixedDepositExtra terms = kept.fixedDeposit();
    DepositSettings::setNotification(terms, NotifyBean {.type = NotifyType::SameDay, .notifyId = QStringLiteral("ev-8")});
    kept.setFixedDeposit(terms);
    kept = FixedDepositEditController::create(kept);
    const qint64 keptBills = billsOf(kept).size();
    sql().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON bill_record BEGIN SELECT RAISE(ABORT, 'no'); END"));
    FixedDepositDetailController controller(kept);
    QCoro::Task<bool> deleting = controller.deleteDeposit();
    auto *view = window.settledView<AlertCheckView>();
    ASSERT_NE(view, nullptr);
    // Ticked, because the trigger fires on deleted bills: without the tick no bill would be
    // touched and the deletion would succeed.
    clickCentre(static_cast<QWidget *>(view->tickRow()));
    clickCentre(view->okButton());
    EXPECT_FALSE(awaitTask(std::move(deleting)));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("删除失败"));
    EXPECT_EQ(count("recycle_bill"), 1);
    EXPECT_EQ(billsOf(kept).size(), keptBills);
    // An event deleted from the calendar cannot be rolled back with the database, so the reminder
    // must not be touched before the rows are gone.
    EXPECT_TRUE(calendar->deleted.isEmpty());
    sql().execute(QStringLiteral("DROP TRIGGER refuse"));
    PlatformRegistry::instance().registerPlugin(std::make_shared<UnavailableCalendarReminders>());
}

// ---- the list ----

class FixedDepositManagerTest : public FixedDepositControllersTest
{
protected:
    void SetUp() override
    {
        FixedDepositControllersTest::SetUp();
        // The registry owns the controller and the fixture keeps a bare pointer, valid until
        // remove() is called. Events are run once afterwards, so that what the controller starts
        // on creation has settled before a test puts in its own rows.
        controller = &PageControllerRegistry::instance().put(std::make_unique<FixedDepositManagerController>());
        drainEvents();
    }
    void TearDown() override
    {
        // The controller goes first, while the accounts and the database it works with still
        // exist.
        PageControllerRegistry::instance().remove<FixedDepositManagerController>();
        FixedDepositControllersTest::TearDown();
    }
    // Puts rows straight into the controller's list without storing them, for tests whose figures
    // come from the deposits alone. Tests on bills use stored() and wait for the list to arrive.
    void show(const QList<RecycleBillBean> &rows) { controller->deposits.replace(rows); }
    static RecycleBillBean numbered(qint64 rbid, const Json &settings, const std::optional<QDateTime> &start,
                                    qint64 state = 0)
    {
        RecycleBillBean deposit = row(settings, start.value_or(QDateTime()), state);
        // row() needs a date, so it gets an invalid one for a missing start; this assignment then
        // makes the field really empty.
        deposit.startDate = start;
        deposit.rbid = rbid;
        return deposit;
    }
    static QList<qint64> ids(const QList<RecycleBillBean> &rows) { return idsOf(rows, &RecycleBillBean::rbid); }

    FixedDepositManagerController *controller = nullptr;
};

TEST_F(FixedDepositManagerTest, EverySortOrderIsTotalAndKeepsTiesInOrder)
{
    const ScopedFixedClock clock(at(2025, 6, 1));
    // Rows without rbid or value date sort as 0, whichever side they are on.
    RecycleBillBean noId = numbered(0, {{"amount", 5.0}}, at(2025, 1, 2));
    noId.rbid.reset();
    const QList<RecycleBillBean> rows = {
        numbered(3, {{"amount", 300.0}}, at(2025, 3, 1)), noId, numbered(1, {{"amount", 100.0}}, std::nullopt),
        numbered(2, {{"amount", 300.0}}, at(2025, 2, 1))};
    struct Case
    {
        SortType type;
        QList<qint64> order;
    };
    // Ascending is not simply descending read backwards: deposits 3 and 2 both hold 300 and stay
    // in the order of the input in both directions. The row without an rbid is shown as -1, and
    // row 1, having no value date, sorts before all dated ones.
    const Case cases[] = {
        {SortType::CreateDateDesc, {3, 2, 1, -1}}, {SortType::CreateDateAsc, {-1, 1, 2, 3}},
        {SortType::BuyDateDesc, {3, 2, -1, 1}},    {SortType::BuyDateAsc, {1, -1, 2, 3}},
        {SortType::AmountDesc, {3, 2, 1, -1}},     {SortType::AmountAsc, {-1, 1, 3, 2}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ids(FixedDepositManagerController::sorted(rows, c.type)), c.order) << SortTypeExt::name(c.type).toStdString();
    // Maturity orders, ties kept in the list's order.
    QList<RecycleBillBean> maturing = {numbered(1, {}, at(2025, 1, 1)), numbered(2, {}, at(2025, 1, 1)),
                                       numbered(3, {}, at(2025, 1, 1))};
    maturing[0].endDate = at(2025, 9, 1);
    maturing[1].endDate = at(2025, 7, 1);
    maturing[2].endDate = at(2025, 9, 1);
    // Deposits 1 and 3 end on the same day, so 1 stays ahead of 3 whether they come before or
    // after 2.
    EXPECT_EQ(ids(FixedDepositManagerController::sorted(maturing, SortType::ExpireDateDesc)), (QList<qint64> {1, 3, 2}));
    EXPECT_EQ(ids(FixedDepositManagerController::sorted(maturing, SortType::ExpireDateAsc)), (QList<qint64> {2, 1, 3}));
    // Names are matched with their exact case, and an unknown one gives no value instead of a
    // default; the caller chooses what to fall back on.
    EXPECT_EQ(SortTypeExt::fromName(QStringLiteral("AmountAsc")), SortType::AmountAsc);
    EXPECT_EQ(SortTypeExt::fromName(QStringLiteral("amountasc")), std::nullopt);
}

TEST_F(FixedDepositManagerTest, DueSoonCountsWholeDaysTruncated)
{
    const QDateTime now = at(2025, 6, 1, 12);
    const ScopedFixedClock clock(now);
    struct Case
    {
        qint64 secondsToMaturity;
        bool counts;
    };
    // Days are cut towards zero and 0 to 30 count. 30 days and 23 hours make 30, and 31 full days
    // are too many. 23 hours past maturity still make 0 and count, while 25 hours past make -1 and
    // do not.
    const Case cases[] = {{(30 * 24 + 23) * 3600, true}, {31 * 24 * 3600, false}, {-23 * 3600, true},
                          {-25 * 3600, false}};
    for (const Case &c : cases) {
        RecycleBillBean deposit = numbered(1, {}, now.addDays(-100));
        deposit.endDate = now.addSecs(c.secondsToMaturity);
        show({deposit});
        EXPECT_EQ(controller->upcomingCount(), c.counts ? 1 : 0) << c.secondsToMaturity;
    }
    // Not counting in the totals still counts as due.
    RecycleBillBean uncounted = numbered(1, {{"reckon", false}}, now.addDays(-10));
    uncounted.endDate = now.addDays(3);
    show({uncounted});
    EXPECT_EQ(controller->upcomingCount(), 1);
    EXPECT_EQ(controller->totalPrincipal(), 0.0);
}

TEST_F(FixedDepositManagerTest, TotalsAreInTheBaseCurrencyOverCountedDeposits)
{
    setBaseCurrency(QStringLiteral("CNY"));
    // An amount is divided by its currency's rate: 1000 USD at 7.0 is about 142.86 CNY.
    seedRates(QStringLiteral("CNY"), {{QStringLiteral("USD"), 7.0}});
    CashBean usd = account(5, 0);
    usd.currency = QStringLiteral("USD");
    manager().setCashes({usd});
    // Deposit 2 names an account that does not exist, so its 1000 is taken unconverted. Deposit 3
    // is left out by its reckon setting, and deposit 4 is finished, so it goes into the completed
    // total and not the running one.
    show({numbered(1, {{"amount", 1000.0}, {"cid", 5}}, at(2025, 1, 1)),
          numbered(2, {{"amount", 1000.0}, {"cid", 77}}, at(2025, 1, 1)),
          numbered(3, {{"amount", 50.0}, {"cid", 5}, {"reckon", false}}, at(2025, 1, 1)),
          numbered(4, {{"amount", 30.0}, {"cid", 5}}, at(2025, 1, 1), 1)});
    EXPECT_NEAR(controller->totalPrincipal(), 1000 / 7.0 + 1000, 1e-9);
    EXPECT_NEAR(controller->totalAmountForCash(5), 1000 / 7.0, 1e-9);
    EXPECT_NEAR(controller->totalAmountForCash(77), 1000, 1e-9);
    EXPECT_EQ(controller->totalAmountForCash(8), 0.0);
    EXPECT_NEAR(controller->completedTotalPrincipal(), 30 / 7.0, 1e-9);
    // A year's interest at the default 3 percent is 30 for each of the two counted deposits; the
    // first is in USD, giving 30 / 7 + 30, about 34.29.
    EXPECT_NEAR(controller->totalExpectedInterest(), 1000 * 0.03 / 7.0 + 1000 * 0.03, 1e-9);
}

TEST_F(FixedDepositManagerTest, GroupsFollowTheFirstAppearanceAndTheBookFilterNeedsSpreadAccounts)
{
    // Sets a known order first, because the groups appear in the order in which the sorted list
    // first mentions each account. Deposit 4 falls into account 4, the default of row().
    controller->sortType.set(SortType::CreateDateAsc);
    show({numbered(1, {{"cid", 3}}, at(2025, 1, 1)), numbered(2, {{"cid", 5}}, at(2025, 1, 1)),
          numbered(3, {{"cid", 3}}, at(2025, 1, 1)), numbered(4, {}, at(2025, 1, 1))});
    const DepositGroups groups = controller->depositsGroupedByCash();
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups.at(0).first, 3);
    EXPECT_EQ(ids(groups.at(0).second), (QList<qint64> {1, 3}));
    EXPECT_EQ(groups.at(1).first, 5);
    EXPECT_EQ(groups.at(2).first, 4);

    // One book's accounts: the filter shows everything.
    manager().setCashes({account(3, 0, 1), account(5, 0, 1)});
    controller->bid = 2;
    // Book 2 has no account here, yet nothing is hidden: the filter takes effect only when
    // accounts belong to more than one book.
    EXPECT_EQ(controller->activeDeposits().size(), 4);
    // Accounts spread over two books: only the book's, without deleted accounts.
    manager().setCashes({account(3, 0, 1), account(5, 0, 2)});
    ASSERT_TRUE(CashManager::instance().isLocalMultiAssets());
    // Deposits 1 and 3 lie on book 1's account, and deposit 4 on an account that is no longer
    // listed, so deposit 2 alone remains. A bid of 0 below switches the filter off again.
    EXPECT_EQ(ids(controller->activeDeposits()), QList<qint64> {2});
    controller->bid = 0;
    EXPECT_EQ(controller->activeDeposits().size(), 4);
    // A page opened on an unknown book shows all books.
    controller->setBookOfPage(42);
    EXPECT_EQ(controller->bid, 0);
    // Book 2 is one of the two the fixture set up, so it is accepted, whereas 42 fell back to 0.
    controller->setBookOfPage(2);
    EXPECT_EQ(controller->bid, 2);
}

TEST_F(FixedDepositManagerTest, SettingsAreStoredAndRestored)
{
    controller->sortType.set(SortType::AmountAsc);
    controller->groupByCash.set(true);
    controller->bgImage.set(QStringLiteral("https://img.example/bg.png"));
    controller->bgColor.set(0xFF112233);
    // Lets the changed settings reach the store before the controller that wrote them is
    // destroyed.
    drainEvents();
    PageControllerRegistry::instance().remove<FixedDepositManagerController>();
    // A second controller must find the values by reading the store. The pointer has to be
    // replaced as well, since remove() destroyed the object it referred to.
    controller = &PageControllerRegistry::instance().put(std::make_unique<FixedDepositManagerController>());
    EXPECT_EQ(controller->sortType.get(), SortType::AmountAsc);
    EXPECT_TRUE(controller->groupByCash.get());
    EXPECT_EQ(controller->bgImage.get(), QStringLiteral("https://img.example/bg.png"));
    EXPECT_EQ(controller->bgColor.get(), 0xFF112233);

    controller->bgImage.set(std::nullopt);
    // Stores a sort name that no order has. The next controller must fall back to the newest first
    // instead of failing or keeping AmountAsc.
    awaitTask(KVManager::instance().write(QStringLiteral("kv_fixed_deposit_list_sort"), QStringLiteral("Sideways")));
    drainEvents();
    EXPECT_EQ(text(QStringLiteral("SELECT value FROM app_kv WHERE key = 'key_fixed_deposit_bg'")), std::nullopt);
    // Clearing the picture removes its row; the count of 0 shows that the key itself is gone and
    // not just its value.
    EXPECT_TRUE(integers(QStringLiteral("SELECT count(*) FROM app_kv WHERE key = 'key_fixed_deposit_bg'")) == QList<qint64> {0});
    PageControllerRegistry::instance().remove<FixedDepositManagerController>();
    controller = &PageControllerRegistry::instance().put(std::make_unique<FixedDepositManagerController>());
    EXPECT_EQ(controller->sortType.get(), SortType::CreateDateDesc);
}

TEST_F(FixedDepositManagerTest, RevenueStreamsFollowTheBills)
{
    const RecycleBillBean deposit = stored(row({}, at(2025, 1, 1), 1));
    // Books a bill straight onto the deposit, with tid 497 for transfers and 504 for the rest. The
    // kind decides how the amount counts, not the tid.
    const auto add = [&](int kind, double amount) {
        BillBean bill;
        bill.income = kind;
        bill.tid = kind == BillKind::transfer ? 497 : 504;
        bill.bid = 1;
        bill.rbid = deposit.rbid;
        bill.setAmount(amount);
        BillController::instance().createOrUpdateBill(bill);
    };
    add(BillKind::income, 12.5);
    add(BillKind::expense, 3);
    add(BillKind::transfer, 1000);
    // The list is filled from the database through events, so the stored deposit has to arrive
    // before a total over completed deposits can include it.
    ASSERT_TRUE(processEventsUntil([&] { return controller->completedDeposits().size() == 1; }));
    Emissions<double> one(controller->depositRevenueStream(deposit));
    // 12.5 less 3 is 9.5; the transfer of 1000 is ignored here and in the total.
    EXPECT_DOUBLE_EQ(one.latest(), 9.5);
    Emissions<double> all(controller->totalCompletedRevenueStream());
    EXPECT_DOUBLE_EQ(all.latest(), 9.5);
    add(BillKind::income, 0.5);
    // Both streams are already open and must deliver 10.0 by themselves after the new bill,
    // without being asked again.
    ASSERT_TRUE(processEventsUntil([&] { return one.latest() == 10.0 && all.latest() == 10.0; }));

    controller->deposits.replace({});
    // With no deposits the stream still gives 0, so a page waiting for its first figure is not
    // left without one.
    Emissions<double> none(controller->totalCompletedRevenueStream());
    EXPECT_DOUBLE_EQ(none.latest(), 0.0);
}

// The header picture: cropped to the header's shape, uploaded as "itemBg",
// and the old picture deleted only once the new one has an address; a
// refused upload keeps both.
TEST_F(FixedDepositManagerTest, AHeaderPictureReplacesTheOldOneOnlyOnceUploaded)
{
    FakeServer server;
    HttpController::instance().setBaseUrl(server.baseUrl());
    const ScopedAppSettings settings {{"image_storage_site", QStringLiteral("https://bucket.example.com")}};
    signInForTest(42);
    QStringList tags;
    // Captured by reference below, so changing it between two picks decides how the next upload is
    // answered.
    int putStatus = 200;
    serveUploadTickets(server, [&](QString tag, QString extension) {
        tags.append(tag);
        // The number in the path grows with each ticket, so the refused upload and the later one
        // have different addresses and cannot be mistaken for each other.
        const QString path = QStringLiteral("/42/%1/bg%2.%3").arg(tag).arg(tags.size()).arg(extension);
        server.reply(QStringLiteral("PUT"), path, FakeResponse {putStatus, {}, "text/plain"});
        return path;
    });
    server.replyEnvelope(QStringLiteral("POST"), QStringLiteral("/users/qcloud_image_delete"), QStringLiteral("ok"));
    const auto deleted = [&] {
        QStringList urls;
        for (const FakeRequest &request : server.requestsTo(QStringLiteral("/users/qcloud_image_delete")))
            urls.append(QString::fromStdString(requestParams(request).value("url", std::string())));
        return urls;
    };
    const QTemporaryDir folder;
    const QString picture = folder.filePath(QStringLiteral("pick.png"));
    QImage image(1200, 600, QImage::Format_RGB32);
    image.fill(QColor(0x30, 0x80, 0xC0));
    ASSERT_TRUE(image.save(picture));
    PlatformRegistry::instance().registerPlugin(std::make_shared<OnePictureLibrary>(picture));
    const QString old = QStringLiteral("https://bucket.example.com/42/itemBg/old.jpg");
    controller->bgImage.set(old);
    // The crop frame's shape follows the window: its width over the header's height is what the
    // crop dialog is checked against.
    window.get()->resize(960, 800);

    const auto pickThroughTheAlbum = [&] {
        // The pick runs through two dialogs and an upload, so the task is held while the test
        // answers each dialog and awaited only at the end. The lambda returns nothing, which the
        // ASSERT macros inside it require.
        QCoro::Task<> picking = controller->onFixedDepositBgTap(window.get());
        ASSERT_TRUE(window.settledView<PickActions>());
        window.settledView<PickActions>()->choose(ImagePickerType::Album);
        DesktopImageCropDialog *crop = nullptr;
        // The crop dialog follows the choice after some events, so it is polled for; the pointer
        // is set inside the condition and used below.
        ASSERT_TRUE(processEventsUntil([&] { return (crop = window.settledView<DesktopImageCropDialog>()) != nullptr; }));
        const QRectF frame = crop->editor()->frame();
        EXPECT_NEAR(frame.width() / frame.height(), 960.0 / FixedDepositManagerController::headerHeight(), 0.02);
        crop->confirmCrop();
        awaitTask(std::move(picking));
    };

    putStatus = 500;
    pickThroughTheAlbum();
    EXPECT_EQ(controller->bgImage.get(), old);
    // The ticket was granted but the upload got a 500, so the old picture must be neither replaced
    // nor deleted, or the header would be left with an address that shows nothing.
    EXPECT_FALSE(deleted().contains(old));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("图片上传失败"));

    putStatus = 200;
    pickThroughTheAlbum();
    ASSERT_TRUE(controller->bgImage.get().has_value());
    EXPECT_TRUE(controller->bgImage.get()->startsWith(server.baseUrl())) << controller->bgImage.get()->toStdString();
    EXPECT_TRUE(tags.size() == 2 && tags.last() == QStringLiteral("itemBg"));
    // The old picture's deletion may still be on its way when the pick returns, so it is waited
    // for instead of checked at once.
    EXPECT_TRUE(processEventsUntil([&] { return deleted().contains(old); }));
    window.waitUntilClear();
    signInForTest(0);
}

// The tiles' shared revenue: one query by rbid over every deposit, which
// follows the bills, hands what it knows to a listener that comes late and
// is made again for a new set of deposits.
TEST_F(FixedDepositManagerTest, OneSharedRevenueQueryServesEveryTile)
{
    const RecycleBillBean first = stored(row({}, at(2025, 1, 1), 1));
    const RecycleBillBean second = stored(row({}, at(2025, 2, 1), 1));
    const auto add = [&](const RecycleBillBean &deposit, int kind, double amount) {
        BillBean bill;
        bill.income = kind;
        bill.tid = 504;
        bill.bid = 1;
        bill.rbid = deposit.rbid;
        bill.setAmount(amount);
        BillController::instance().createOrUpdateBill(bill);
    };
    add(first, BillKind::income, 12.5);
    add(first, BillKind::expense, 3);
    add(second, BillKind::income, 7);
    ASSERT_TRUE(processEventsUntil([&] { return controller->completedDeposits().size() == 2; }));
    QObject tile;
    QHash<qint64, double> seen;
    // The listener is tied to tile and receives the whole map each time, keyed by rbid; every tile
    // picks its own figure out of it.
    controller->revenueByDeposit().listen(&tile, [&seen](const QHash<qint64, double> &all) { seen = all; });
    ASSERT_TRUE(processEventsUntil([&] { return seen.size() == 2; }));
    EXPECT_DOUBLE_EQ(seen.value(*first.rbid), 9.5);
    EXPECT_DOUBLE_EQ(seen.value(*second.rbid), 7.0);
    ASSERT_TRUE(controller->lastRevenues().has_value());
    EXPECT_EQ(*controller->lastRevenues(), seen);

    add(second, BillKind::expense, 2);
    // 7 less 2 is 5. The first deposit's figure must stay at 9.5 in the same map, though only the
    // second's bills changed.
    ASSERT_TRUE(processEventsUntil([&] { return seen.value(*second.rbid) == 5.0; }));
    EXPECT_DOUBLE_EQ(seen.value(*first.rbid), 9.5);
    // The same deposits keep the same query and what it last gave.
    WatchedQuery<QHash<qint64, double>> *same = &controller->revenueByDeposit();
    EXPECT_EQ(same, &controller->revenueByDeposit());
    EXPECT_DOUBLE_EQ(controller->lastRevenues()->value(*second.rbid), 5.0);

    // Another set of deposits gets a query of its own, without the old figures.
    controller->deposits.replace({first});
    // The new query is made by this call and not by the change of the list, so it has to come
    // before the check that the old figures are gone.
    controller->revenueByDeposit();
    EXPECT_FALSE(controller->lastRevenues().has_value());
    // The new query answers through events; from then on the map holds the one remaining deposit.
    ASSERT_TRUE(processEventsUntil([&] { return controller->lastRevenues().has_value(); }));
    EXPECT_EQ(controller->lastRevenues()->size(), 1);
    EXPECT_DOUBLE_EQ(controller->lastRevenues()->value(*first.rbid), 9.5);
}

// The revenue the pages show is summed by the database, grouped by rbid;
// reading every bill of the deposits and summing them here must give the
// same figures, whatever the bills: expenses, transfers, refunds, bills paid
// in another currency, deleted bills, bills whose stored money cannot be
// counted, bills of other deposits and of none.
TEST_F(FixedDepositManagerTest, GroupedRevenueEqualsTheSumOverEveryBill)
{
    const RecycleBillBean first = stored(row({}, at(2025, 1, 1), 1));
    const RecycleBillBean second = stored(row({}, at(2025, 2, 1), 1));
    const RecycleBillBean other = stored(row({}, at(2025, 3, 1), 1));
    const RecycleBillBean billless = stored(row({}, at(2025, 4, 1), 1));
    const auto add = [](const std::optional<qint64> &rbid, int kind, qint64 tid, double amount,
                        std::optional<double> pay = std::nullopt) {
        BillBean bill;
        bill.income = kind;
        bill.tid = tid;
        bill.bid = 1;
        bill.rbid = rbid;
        bill.setAmount(amount);
        bill.payAmount = pay;
        return BillController::instance().createOrUpdateBill(bill);
    };
    add(first.rbid, BillKind::income, 504, 12.5);
    add(first.rbid, BillKind::expense, 505, 3);
    add(first.rbid, BillKind::transfer, 497, 1000);
    add(first.rbid, BillKind::income, 506, 4.25);
    // Paid as 70 in another currency for an amount of 10: the paid amount is the one that counts.
    add(first.rbid, BillKind::income, 504, 10, 70.0);
    add(second.rbid, BillKind::income, 504, 7);
    add(second.rbid, BillKind::expense, 507, 1.5);
    const BillBean gone = add(second.rbid, BillKind::income, 504, 100);
    BillController::instance().deleteBill(gone);
    const BillBean broken = add(second.rbid, BillKind::income, 504, 50, 50.0);
    const BillBean brokenPay = add(other.rbid, BillKind::income, 504, 20);
    add(other.rbid, BillKind::expense, 505, 0.75);
    add(std::nullopt, BillKind::income, 504, 999);
    SqlConnection &sql = dbInstance().database();
    // Written directly in SQL, since the values are meant to be ones the app cannot count: text in
    // one amount, and a paid amount far beyond any real sum in the other.
    sql.execute(QStringLiteral("UPDATE bill_record SET amount = 'NaN' WHERE rid = ?"), {*broken.rid});
    sql.execute(QStringLiteral("UPDATE bill_record SET payAmount = 1e300 WHERE rid = ?"), {*brokenPay.rid});

    nlohmann::json ids = nlohmann::json::array({*first.rbid, *second.rbid, *other.rbid, *billless.rbid});
    BillQuery query;
    // All ids travel as one bound JSON array that json_each spreads into rows, so the statement
    // stays the same however many deposits are asked for.
    query.where.extCondition.append(
        SqlFragment("A.rbid IN (SELECT value FROM json_each(?))", {QString::fromStdString(ids.dump())}));
    QHash<qint64, QList<BillBean>> byDeposit;
    for (const BillBean &bill : BillController::instance().queryBills(query))
        byDeposit[*bill.rbid].append(bill);
    // The bills of 7, 1.5 and the broken one. The deleted 100 is not returned at all, while the
    // broken bill is returned and must then add nothing.
    ASSERT_EQ(byDeposit.value(*second.rbid).size(), 3);
    const QHash<qint64, double> grouped = FixedDepositManagerController::revenueByRbid(query);
    // The deposit without bills was asked for but gets no entry, not a zero, so a reader of the
    // map has to supply the 0 itself.
    EXPECT_EQ(QSet<qint64>(grouped.keyBegin(), grouped.keyEnd()),
              QSet<qint64>({*first.rbid, *second.rbid, *other.rbid}));
    for (auto it = byDeposit.cbegin(); it != byDeposit.cend(); ++it)
        EXPECT_NEAR(grouped.value(it.key()), FixedDepositManagerController::revenueOf(it.value()), 1e-9) << it.key();
    // 12.5 − 3 + 4.25 + 70 (paid amount); 7 − 1.5; the uncountable bills left out.
    EXPECT_NEAR(grouped.value(*first.rbid), 83.75, 1e-9);
    EXPECT_NEAR(grouped.value(*second.rbid), 5.5, 1e-9);
    // The 20 with the uncountable paid amount is dropped altogether instead of falling back to its
    // plain amount, which leaves just the expense of 0.75.
    EXPECT_NEAR(grouped.value(*other.rbid), -0.75, 1e-9);

    BillQuery one;
    one.where.rbid = first.rbid;
    // The same function works with a narrower query: one deposit gives one entry, equal to its
    // figure in the grouped result.
    EXPECT_EQ(FixedDepositManagerController::revenueByRbid(one),
              (QHash<qint64, double> {{*first.rbid, grouped.value(*first.rbid)}}));
}

} // namespace FixedDepositControllerTests
