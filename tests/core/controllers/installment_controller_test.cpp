// Installment plans turned into bills: catching up due periods, automatic
// repayments, prepayment, mortgage adjustment, the opening marker and the
// plan rows, on a real database.
#include "core/controllers/recycle_controller.h"

#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/clock.h"
#include "common/errors.h"
#include "core/db/app_database.h"
#include "core/db/beans/bill_type_bean.h"
#include "core/db/beans/installment_calculator.h"
#include "core/db/beans/json_kinds.h"
#include "core/db/daos/bill_dao.h"
#include "core/db/daos/installment_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "support/await_task.h"
#include "support/manager_test_support.h"

#include <gtest/gtest.h>

#include <QObject>

#include <algorithm>
#include <functional>

namespace {

// The hour defaults to 9, so two calls with the same date give equal values, and comparing a bill
// time with `at(...)` checks the hour as well as the day.
QDateTime at(int year, int month, int day, int hour = 9)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0));
}

// Takes the list by value, so the caller's order is untouched. It serves checks in which the set
// of ids matters and their order does not.
QList<qint64> sorted(QList<qint64> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Fixture for the plan tests. The static helpers save a plan through the controller and read bills
// and plan rows back by SQL, so the checks see what is stored rather than what a bean in memory
// claims. Delivered bill events gather in `events_` until `takeEvents` removes them.
class InstallmentControllerTest : public ManagerDatabaseTest
{
protected:
    // Installs a single bill type, tid 1, so a lookup of another id finds no name; the transfer
    // remark test relies on that with tid 777. The base set-up runs before the types and the
    // listener are put in place.
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        BillTypeBean food;
        food.tid = 1;
        food.name = QStringLiteral("餐饮");
        food.income = 2;
        BillTypeManager::instance().setTypesForTest({food});
        AppEventBus::instance().listen<EventBill>(&context_, [this](const EventBill &event) { events_.append(event); });
    }

    static RecycleController &controller() { return RecycleController::instance(); }

    // A saved consumer plan "手机" of account 4: 100 principal and 10
    // interest a period.
    static InstallmentBean savedPlan(int periods, const QDateTime &date,
                                     const std::function<void(InstallmentBean &)> &edit = {})
    {
        InstallmentBean plan;
        plan.name = QStringLiteral("手机");
        plan.date = date;
        plan.amount = 100.0 * periods;
        plan.interest = 10.0 * periods;
        plan.periods = periods;
        plan.cid = 4;
        plan.templateBill.tid = 1;
        plan.templateBill.bid = 1;
        plan.templateBill.cid = 4;
        plan.templateBill.income = 2;
        if (edit)
            edit(plan);
        return controller().updateInstallment(plan);
    }

    // A saved commercial mortgage of 12000 at 6 % over 12 periods, repaid
    // from account 9.
    static InstallmentBean savedMortgage(const QDateTime &date)
    {
        // Builds on `savedPlan`: the edit replaces the 1200 and 120 that 12 periods would give by
        // default with 12000 and no interest, and leaves the rate to the mortgage info.
        return savedPlan(12, date, [](InstallmentBean &plan) {
            plan.type = 2;
            plan.amount = 12000;
            plan.interest = 0.0;
            plan.repayCid = 9;
            plan.templateBill.tid = 496;
            MortgageInfo info;
            info.rate = 6;
            InstallmentCalculator::setMortgage(plan, info);
        });
    }

    // Reads the row afresh from the database. `first()` needs a result, so the plan must have been
    // saved and not deleted.
    static InstallmentBean stored(qint64 insId)
    {
        return InstallmentDao::fromRow(
            sql().rawQuery(QStringLiteral("SELECT * FROM installment WHERE insId = ?1"), {insId}).first());
    }

    // `income` selects the kind of bill: 2 for repayments, 3 for transfers, 5 for the opening
    // marker. Sorting by time puts period n at index n - 1, because periods lie a month apart; the
    // tests index the list on that basis.
    static QList<BillBean> billsOf(qint64 insId, int income)
    {
        QList<BillBean> bills;
        for (const SqlRow &row : sql().rawQuery(
                 QStringLiteral("SELECT * FROM bill_record WHERE insId = ?1 AND income = ?2 ORDER BY billTime, rid"),
                 {insId, income}))
            bills.append(BillDao::fromRow(row));
        return bills;
    }
    static QList<BillBean> repayments(qint64 insId) { return billsOf(insId, 2); }
    static QList<BillBean> transfers(qint64 insId) { return billsOf(insId, 3); }

    // A bill without a time becomes an invalid QDateTime, so a comparison with the expected dates
    // fails instead of an empty optional being read.
    static QList<QDateTime> timesOf(const QList<BillBean> &bills)
    {
        QList<QDateTime> times;
        for (const BillBean &bill : bills)
            times.append(bill.billTime.value_or(QDateTime()));
        return times;
    }

    static QList<qint64> ridsOf(const QList<BillBean> &bills) { return idsOf(bills, &BillBean::rid); }
    // `rids` is stored as text such as "1,2,3", one repayment bill id per booked period in period
    // order. Transfers are not listed in it, so it is compared with the ids of `repayments`.
    static QList<qint64> periodIds(const InstallmentBean &plan) { return JsonKinds::idList(plan.rids); }

    static bool exists(qint64 rid)
    {
        return !integers(QStringLiteral("SELECT rid FROM bill_record WHERE rid = ?1"), {rid}).isEmpty();
    }

    static void check() { awaitTask(controller().checkInstallment()); }
    // Waits for the run of one plan. The plan is passed by reference and updated by the run, so
    // callers can read its new `state` and `rids` afterwards. The result is true when periods were
    // booked and false when nothing was due or the run was undone.
    static bool execute(InstallmentBean &plan) { return awaitTask(controller().excuteInstallment(plan)); }

    // The bill events delivered so far, and forgets them.
    QList<EventBill> takeEvents()
    {
        // Pending events must be delivered before the list is taken; otherwise one would turn up
        // in a later call and be blamed on the wrong step. Tests also call this just before the
        // action under test, to drop what their set-up caused.
        drainEvents();
        return std::exchange(events_, {});
    }

    // Passed to the event bus together with the listener that fills `events_`.
    QObject context_;
    QList<EventBill> events_;
};

TEST_F(InstallmentControllerTest, CatchUpBillsEveryDuePeriodInOrderAndAnnouncesTheRunOnce)
{
    // With the clock at 10:00 on 15 May, a period due at 20:00 that day is still ten hours away.
    // Due periods are judged by date, so February to May make four.
    const ScopedFixedClock clock(at(2024, 5, 15, 10));
    // The period of today counts although its hour is still ahead.
    const InstallmentBean plan = savedPlan(12, at(2024, 2, 15, 20));
    // Starts tomorrow, so the run has to pass over it: no bill and no run date.
    const InstallmentBean later = savedPlan(3, at(2024, 5, 16));
    takeEvents();
    announced();

    check();

    const QList<BillBean> bills = repayments(*plan.insId);
    EXPECT_EQ(timesOf(bills),
              (QList<QDateTime> {at(2024, 2, 15, 20), at(2024, 3, 15, 20), at(2024, 4, 15, 20), at(2024, 5, 15, 20)}));
    for (const BillBean &bill : bills) {
        // 1200 / 12 principal plus 120 / 12 interest is 110.
        EXPECT_DOUBLE_EQ(bill.amount.value_or(0), 110.0);
        EXPECT_EQ(bill.tid, 1);
        EXPECT_EQ(bill.bid, 1);
    }
    const InstallmentBean saved = stored(*plan.insId);
    // The ids on the plan row must be those of the stored bills, in the same order, since later
    // operations on a period find its bill through its place in `rids`.
    EXPECT_EQ(periodIds(saved), ridsOf(bills));
    // The run date is that of the last booked period, 20:00, and not the clock's 10:00. The next
    // period is counted from it.
    EXPECT_EQ(saved.lastExcuteDate, at(2024, 5, 15, 20));
    // The paid sums cover the four booked periods: 4 x 100 principal and 4 x 10 interest. With 4
    // of 12 periods booked the plan stays in state 0.
    EXPECT_DOUBLE_EQ(saved.paidAmount, 400.0);
    EXPECT_DOUBLE_EQ(saved.paidInterest, 40.0);
    EXPECT_EQ(saved.components.value_or(QList<InstallmentComponent>()).size(), 4);
    EXPECT_EQ(saved.state, 0);
    EXPECT_TRUE(repayments(*later.insId).isEmpty());
    EXPECT_EQ(stored(*later.insId).lastExcuteDate, std::nullopt);

    const QList<EventBill> events = takeEvents();
    // Four bills lead to one event. It is of the broad kind and carries no ids, so a listener
    // cannot tell from it which bills were added.
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.first().kind, BillChange::broad);
    EXPECT_TRUE(events.first().rids.isEmpty());
    EXPECT_TRUE(announced().contains(QStringLiteral("bill_record")));

    // A second run on the same day must find nothing due: the same bill ids and no event.
    check();
    EXPECT_EQ(ridsOf(repayments(*plan.insId)), ridsOf(bills));
    EXPECT_TRUE(takeEvents().isEmpty());
}

// Each date is counted from the previous period and not from the start. 31 January gives 28
// February, and a month after that is 28 March, not the 31st. The leap year 2024 gives 29 February
// and 29 March.
TEST_F(InstallmentControllerTest, PeriodsAfterAMonthEndStayOnTheClampedDay)
{
    const struct
    {
        int year;
        QList<QDateTime> dates;
    } cases[] = {
        {2023, {at(2023, 1, 31), at(2023, 2, 28), at(2023, 3, 28)}},
        {2024, {at(2024, 1, 31), at(2024, 2, 29), at(2024, 3, 29)}},
    };
    for (const auto &c : cases) {
        // 27 April lies just before the fourth period, which falls on the 28th in 2023 and the
        // 29th in 2024, so exactly three periods are due in both years.
        const ScopedFixedClock clock(at(c.year, 4, 27, 12));
        InstallmentBean plan = savedPlan(12, at(c.year, 1, 31));
        EXPECT_TRUE(execute(plan)) << c.year;
        EXPECT_EQ(timesOf(repayments(*plan.insId)), c.dates) << c.year;
        EXPECT_EQ(stored(*plan.insId).lastExcuteDate, c.dates.last()) << c.year;
    }
}

TEST_F(InstallmentControllerTest, TheLastPeriodFinishesThePlan)
{
    // All three periods, 10 January to 10 March, are past by 1 June. The run has to stop at the
    // term and not go on to April and May.
    const ScopedFixedClock clock(at(2024, 6, 1));
    InstallmentBean plan = savedPlan(3, at(2024, 1, 10));
    EXPECT_TRUE(execute(plan));
    EXPECT_EQ(repayments(*plan.insId).size(), 3);
    EXPECT_EQ(stored(*plan.insId).state, 1);
    EXPECT_EQ(stored(*plan.insId).lastExcuteDate, at(2024, 3, 10));
    // The caller's bean is closed along with the row. The next call therefore finds a finished
    // plan, returns false and adds no bill.
    EXPECT_EQ(plan.state, 1);
    EXPECT_FALSE(execute(plan));
    EXPECT_EQ(repayments(*plan.insId).size(), 3);

    // A plan that holds all its periods but was never closed is closed
    // without a bill.
    InstallmentBean complete
        = savedPlan(3, at(2024, 1, 10), [](InstallmentBean &p) { p.rids = QStringLiteral("1,2,3"); });
    // The three ids in `rids` count as three booked periods of a term of three, so nothing is left
    // to bill. The result is false because no period was made, although the state was written.
    EXPECT_FALSE(execute(complete));
    EXPECT_TRUE(repayments(*complete.insId).isEmpty());
    EXPECT_EQ(stored(*complete.insId).state, 1);
}

// A transfer is made when a repayment account is set and differs from the plan's own account 4.
// Its remark uses the plan's name, then the name of the bill type, then "？" if neither is known.
TEST_F(InstallmentControllerTest, ARepaymentAccountGetsOneTransferPerPeriod)
{
    const ScopedFixedClock clock(at(2024, 6, 1));
    const struct
    {
        const char *name;
        std::optional<qint64> repayCid;
        std::optional<QString> planName;
        qint64 tid;
        std::optional<QString> remark; // of period 3; none: no transfers
    } cases[] = {
        {"named plan", 9, QStringLiteral("手机"), 1, QStringLiteral("自动还款: 手机 第3期")},
        {"type name", 9, std::nullopt, 1, QStringLiteral("自动还款: 餐饮 第3期")},
        {"unknown type", 9, std::nullopt, 777, QStringLiteral("自动还款: ？ 第3期")},
        {"the plan's own account", 4, QStringLiteral("手机"), 1, std::nullopt},
        {"no repayment account", std::nullopt, QStringLiteral("手机"), 1, std::nullopt},
    };
    for (const auto &c : cases) {
        InstallmentBean plan = savedPlan(3, at(2024, 1, 10), [&](InstallmentBean &p) {
            // 1000 over 3 periods does not divide evenly: 333.34 + 333.33 + 333.33 = 1000.
            // Comparing each transfer with its own bill thus shows that it takes the amount of its
            // period and not an average.
            p.amount = 1000;
            p.interest = 0.0;
            p.name = c.planName;
            p.repayCid = c.repayCid;
            p.templateBill.tid = c.tid;
            p.templateBill.bid = 2;
        });
        ASSERT_TRUE(execute(plan)) << c.name;
        const QList<BillBean> bills = repayments(*plan.insId);
        const QList<BillBean> moves = transfers(*plan.insId);
        ASSERT_EQ(bills.size(), 3) << c.name;
        // An empty remark marks the rows in which no transfer may exist; the checks below would
        // have nothing to index.
        if (!c.remark) {
            EXPECT_TRUE(moves.isEmpty()) << c.name;
            continue;
        }
        ASSERT_EQ(moves.size(), 3) << c.name;
        // The remainder falls on period 1, so the amounts differ by period.
        EXPECT_DOUBLE_EQ(bills[0].amount.value_or(0), 333.34);
        for (int i = 0; i < 3; ++i) {
            // The two fallbacks differ, so a pair of bills that both lack an amount does not pass
            // as equal.
            EXPECT_DOUBLE_EQ(moves[i].amount.value_or(0), bills[i].amount.value_or(-1)) << c.name << i;
            EXPECT_EQ(moves[i].billTime, bills[i].billTime) << c.name << i;
        }
        const BillBean &third = moves[2];
        EXPECT_EQ(third.remark, c.remark) << c.name;
        // The transfer has its own type, 498, rather than the plan's. Money moves from repayment
        // account 9 to plan account 4, while `bid` comes from the template bill.
        EXPECT_EQ(third.tid, 498);
        EXPECT_EQ(third.cid, 9);
        EXPECT_EQ(third.toCid, 4);
        EXPECT_EQ(third.bid, 2);
        EXPECT_EQ(third.insId, plan.insId);
        // The creation time is the clock's now, 1 June, while the bill time of the same transfer
        // is its due date, 10 March.
        EXPECT_EQ(third.createTime, at(2024, 6, 1));
    }
}

// Each period must be stored whole or not at all. Period 3 fails halfway, so its repayment bill
// has to go again, while periods 1 and 2 stay and a later run continues from there.
TEST_F(InstallmentControllerTest, AFailedPeriodLeavesBillsAndRidsInStepAndIsBilledOnceLater)
{
    // The member the template bill refers to. Its links in `bill_member_rel` let the test also see
    // whether a bill that was undone leaves such rows behind.
    sql().execute(QStringLiteral("INSERT INTO member (mid, name, sort) VALUES (7, 'me', 0)"));
    const ScopedFixedClock clock(at(2024, 4, 20));
    // Periods are due on the 10th of January to April, four by the 20th. The single member carries
    // 110, the full amount of a period.
    const InstallmentBean plan = savedPlan(12, at(2024, 1, 10), [](InstallmentBean &p) {
        p.repayCid = 9;
        p.templateBill.members = BillMembers::fromMember(7, 110);
    });
    // The transfer of period 3 fails after its repayment bill was written.
    sql().execute(QStringLiteral("CREATE TEMP TRIGGER fail_third BEFORE INSERT ON bill_record "
                                 "WHEN NEW.income = 3 AND NEW.remark LIKE '%第3期' "
                                 "BEGIN SELECT RAISE(ABORT, 'injected'); END"));
    takeEvents();

    // RAISE(ABORT) undoes just the failing insert, so removing the repayment bill written before
    // it is left to the controller.
    check();

    const QList<BillBean> bills = repayments(*plan.insId);
    // The run stops at the failing period. April is due as well, but booking it would leave a gap,
    // as the place in `rids` tells the period.
    EXPECT_EQ(timesOf(bills), (QList<QDateTime> {at(2024, 1, 10), at(2024, 2, 10)}));
    EXPECT_EQ(timesOf(transfers(*plan.insId)), timesOf(bills));
    const InstallmentBean saved = stored(*plan.insId);
    EXPECT_EQ(periodIds(saved), ridsOf(bills));
    EXPECT_EQ(saved.lastExcuteDate, at(2024, 2, 10));
    EXPECT_EQ(saved.components.value_or(QList<InstallmentComponent>()).size(), 2);
    // No member link may point at a bill that is gone, and the links that remain belong to the two
    // repayment bills.
    EXPECT_EQ(integers(QStringLiteral("SELECT count(*) FROM bill_member_rel WHERE billId NOT IN "
                                      "(SELECT rid FROM bill_record)")),
              (QList<qint64> {0}));
    EXPECT_EQ(sorted(integers(QStringLiteral("SELECT billId FROM bill_member_rel"))), sorted(ridsOf(bills)));
    EXPECT_TRUE(loggedText().contains(QStringLiteral("excuteInstallment ")));
    // What the run made before the failure is announced.
    const QList<EventBill> events = takeEvents();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.first().kind, BillChange::broad);

    sql().execute(QStringLiteral("DROP TRIGGER fail_third"));
    // With the trigger gone, the run takes up at period 3 and books 3 and 4. The first two ids
    // must be unchanged, which shows that the earlier periods were kept and not made anew.
    check();

    const QList<BillBean> after = repayments(*plan.insId);
    EXPECT_EQ(timesOf(after), (QList<QDateTime> {at(2024, 1, 10), at(2024, 2, 10), at(2024, 3, 10), at(2024, 4, 10)}));
    EXPECT_EQ(ridsOf(after).mid(0, 2), ridsOf(bills));
    EXPECT_EQ(timesOf(transfers(*plan.insId)), timesOf(after));
    EXPECT_EQ(periodIds(stored(*plan.insId)), ridsOf(after));
}

// The periods of a run are stored in one transaction with the plan row that
// names them: when that row cannot be written, or a period's failure ends
// the transaction itself, the run leaves no bill and the plan as it was.
TEST_F(InstallmentControllerTest, ARunWhoseTransactionFailsLeavesNoPeriodBooked)
{
    const ScopedFixedClock clock(at(2024, 4, 20));
    const struct
    {
        // The two rows fail at different levels. In the first all bills are written and the plan
        // row is then refused; in the second SQLite drops the whole transaction in the middle of
        // period 3, taking periods 1 and 2 with it.
        const char *name;
        const char *trigger;
    } cases[] = {
        {"the plan row refused", "BEFORE UPDATE OF rids ON installment BEGIN SELECT RAISE(ABORT, 'refused'); END"},
        // RAISE(ROLLBACK) ends the whole transaction, not only the statement.
        {"period 3 ends the transaction",
         "BEFORE INSERT ON bill_record WHEN NEW.income = 3 AND NEW.remark LIKE '%第3期' "
         "BEGIN SELECT RAISE(ROLLBACK, 'injected'); END"},
    };
    for (const auto &c : cases) {
        InstallmentBean plan = savedPlan(12, at(2024, 1, 10), [](InstallmentBean &p) { p.repayCid = 9; });
        // A copy is needed because `execute` writes to `plan`. After a failed run the bean must
        // match this copy, or it would name bills that do not exist.
        const InstallmentBean before = plan;
        sql().execute(QStringLiteral("CREATE TEMP TRIGGER fail_run ") + QString::fromUtf8(c.trigger));
        // The log keeps the entries of earlier cases, so a new entry shows as a higher count and
        // not by its mere presence.
        const qsizetype logged = loggedText().count(QStringLiteral("excuteInstallment "));

        EXPECT_FALSE(execute(plan)) << c.name;

        EXPECT_TRUE(repayments(*plan.insId).isEmpty()) << c.name;
        EXPECT_TRUE(transfers(*plan.insId).isEmpty()) << c.name;
        const InstallmentBean saved = stored(*plan.insId);
        EXPECT_EQ(saved.rids, std::nullopt) << c.name;
        EXPECT_EQ(saved.lastExcuteDate, std::nullopt) << c.name;
        EXPECT_EQ(saved.components, before.components) << c.name;
        EXPECT_EQ(plan.rids, before.rids) << c.name;
        EXPECT_EQ(plan.lastExcuteDate, before.lastExcuteDate) << c.name;
        EXPECT_GT(loggedText().count(QStringLiteral("excuteInstallment ")), logged) << c.name;
        // After RAISE(ROLLBACK) the database has already ended the transaction. The connection
        // must agree, or the next write would wrongly take itself to be inside one.
        EXPECT_FALSE(sql().isInTransaction()) << c.name;

        sql().execute(QStringLiteral("DROP TRIGGER fail_run"));
        // The same bean is run again without being reloaded. That works just because the failed
        // run put it back: had it kept ids or a run date, periods would be missing here.
        EXPECT_TRUE(execute(plan)) << c.name;
        const QList<BillBean> bills = repayments(*plan.insId);
        EXPECT_EQ(timesOf(bills),
                  (QList<QDateTime> {at(2024, 1, 10), at(2024, 2, 10), at(2024, 3, 10), at(2024, 4, 10)}))
            << c.name;
        EXPECT_EQ(timesOf(transfers(*plan.insId)), timesOf(bills)) << c.name;
        EXPECT_EQ(periodIds(stored(*plan.insId)), ridsOf(bills)) << c.name;
    }
}

TEST_F(InstallmentControllerTest, APeriodWithoutAmountsOrAStoredBillEndsTheRunWithItsLogEntry)
{
    const ScopedFixedClock clock(at(2024, 4, 20));
    // Both rows end at period 1: one because there is no amount to bill, the other because the
    // insert is refused. Neither throws; the run returns false, writes its log entry and leaves
    // `rids` and `components` empty.
    const struct
    {
        const char *name;
        std::function<void(InstallmentBean &)> edit;
    } cases[] = {
        {"nothing to repay",
         [](InstallmentBean &p) {
             p.amount = 0;
             p.interest = 0.0;
         }},
        // The engine refuses a new bill without a type.
        {"the bill refused", [](InstallmentBean &p) { p.templateBill.tid.reset(); }},
    };
    for (const auto &c : cases) {
        InstallmentBean plan = savedPlan(12, at(2024, 1, 10), c.edit);
        // Counted before the run because the second case would otherwise find the entry of the
        // first.
        const qsizetype logged = loggedText().count(QStringLiteral("分期循环错误"));
        EXPECT_FALSE(execute(plan)) << c.name;
        EXPECT_TRUE(repayments(*plan.insId).isEmpty()) << c.name;
        EXPECT_EQ(stored(*plan.insId).rids, std::nullopt) << c.name;
        EXPECT_EQ(plan.components, std::nullopt) << c.name;
        EXPECT_GT(loggedText().count(QStringLiteral("分期循环错误")), logged) << c.name;
    }
}

// Plans are taken in the order of `sort`: `first`, then `broken`, then `last`. An exception at the
// second ends this run, so the third gets no bills until the next one, while those of the first
// remain.
TEST_F(InstallmentControllerTest, AFailingPlanEndsTheRunButNotTheLaterRuns)
{
    const ScopedFixedClock clock(at(2024, 4, 20));
    const QList<QDateTime> due {at(2024, 1, 10), at(2024, 2, 10), at(2024, 3, 10), at(2024, 4, 10)};
    const InstallmentBean first = savedPlan(12, at(2024, 1, 10));
    // A plan with no period left is finished by the run, and the database
    // refuses that write.
    const InstallmentBean broken = savedPlan(0, at(2024, 1, 10), [](InstallmentBean &p) { p.sort = 1; });
    // The plan id is written into the statement with `arg` because SQLite does not allow bound
    // parameters inside a trigger.
    sql().execute(QStringLiteral("CREATE TEMP TRIGGER refuse_finish BEFORE UPDATE OF state ON installment "
                                 "WHEN NEW.insId = %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                      .arg(*broken.insId));
    const InstallmentBean last = savedPlan(12, at(2024, 1, 10), [](InstallmentBean &p) { p.sort = 2; });
    takeEvents();

    check();
    // The failure is logged by the check and does not reach the caller; awaiting it above did not
    // throw.
    EXPECT_TRUE(loggedText().contains(QStringLiteral("checkInstallment")));
    EXPECT_EQ(timesOf(repayments(*first.insId)), due);
    EXPECT_TRUE(repayments(*last.insId).isEmpty());
    // The periods made before the failure are announced all the same.
    const QList<EventBill> events = takeEvents();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.first().kind, BillChange::broad);

    // Two checks in a row: the second finds every period of the first stored.
    sql().execute(QStringLiteral("DROP TRIGGER refuse_finish"));
    // Closes the broken plan by hand. This has to follow the drop, since the trigger would refuse
    // this very update.
    sql().execute(QStringLiteral("UPDATE installment SET state = 1 WHERE insId = ?1"), {*broken.insId});
    // Both checks are started before either is awaited, so they could overlap. Even so, `last`
    // must get its four periods once, and `first`, which has no period due, must get none.
    QCoro::Task<> one = controller().checkInstallment();
    QCoro::Task<> two = controller().checkInstallment();
    // A QCoro task cannot be copied, so it is moved into the helper that waits for it.
    awaitTask(std::move(one));
    awaitTask(std::move(two));
    for (const InstallmentBean &plan : {first, last}) {
        EXPECT_EQ(timesOf(repayments(*plan.insId)), due);
        EXPECT_EQ(periodIds(stored(*plan.insId)), ridsOf(repayments(*plan.insId)));
    }
}

TEST_F(InstallmentControllerTest, PrepaymentReplacesTheLaterPeriodsWithOneBillAndFinishes)
{
    // By 20 July periods 1 to 7 are booked, each with a transfer. Prepaying at period 5 removes
    // the bills of 5, 6 and 7 and puts one bill at 5 in their place.
    ScopedFixedClock clock(at(2024, 7, 20));
    InstallmentBean plan = savedPlan(12, at(2024, 1, 10), [](InstallmentBean &p) { p.repayCid = 9; });
    ASSERT_TRUE(execute(plan));
    const QList<BillBean> before = repayments(*plan.insId);
    const QList<BillBean> movesBefore = transfers(*plan.insId);
    ASSERT_EQ(before.size(), 7);
    ASSERT_EQ(movesBefore.size(), 7);
    takeEvents();

    InstallmentComponent prepayment;
    prepayment.peroid = 5;
    // Four periods of 100 are paid before it, so 800 completes the principal of 1200. With 5
    // interest the bill comes to 805.
    prepayment.amount = 800;
    prepayment.interest = 5;
    prepayment.prepayment = true;
    // Moves today to another day than the booking run. The prepayment bill must still be dated 10
    // May, the due date of its period.
    clock.set(at(2024, 7, 21));
    const InstallmentBean result = awaitTask(controller().prepayInstallment(plan, prepayment));

    const QList<BillBean> bills = repayments(*plan.insId);
    ASSERT_EQ(bills.size(), 5);
    // Periods 1 to 4 keep their rows. The fifth bill is a new row and not the old period 5 with
    // another amount.
    EXPECT_EQ(ridsOf(bills).mid(0, 4), ridsOf(before).mid(0, 4));
    EXPECT_FALSE(ridsOf(before).contains(*bills[4].rid));
    EXPECT_EQ(bills[4].billTime, at(2024, 5, 10));
    EXPECT_DOUBLE_EQ(bills[4].amount.value_or(0), 805.0);
    // Index 4 is period 5. Repayment and transfer of each replaced period must go together.
    for (int i = 4; i < 7; ++i) {
        EXPECT_FALSE(exists(*before[i].rid)) << i;
        EXPECT_FALSE(exists(*movesBefore[i].rid)) << i;
    }
    const QList<BillBean> moves = transfers(*plan.insId);
    ASSERT_EQ(moves.size(), 5);
    EXPECT_EQ(ridsOf(moves).mid(0, 4), ridsOf(movesBefore).mid(0, 4));
    EXPECT_EQ(moves[4].billTime, at(2024, 5, 10));
    EXPECT_EQ(moves[4].remark, QStringLiteral("自动还款: 手机 第5期"));
    EXPECT_DOUBLE_EQ(moves[4].amount.value_or(0), 805.0);

    EXPECT_EQ(periodIds(result), ridsOf(bills));
    EXPECT_EQ(result.state, 1);
    const InstallmentBean saved = stored(*plan.insId);
    EXPECT_EQ(periodIds(saved), ridsOf(bills));
    EXPECT_EQ(saved.state, 1);
    // The run date moves back from 10 July to 10 May, to stay the date of the last bill in `rids`.
    EXPECT_EQ(saved.lastExcuteDate, at(2024, 5, 10));
    // 4 x 100 + 800 = 1200 principal and 4 x 10 + 5 = 45 interest: the sums are worked out again
    // and no longer hold periods 6 and 7.
    EXPECT_DOUBLE_EQ(saved.paidAmount, 1200.0);
    EXPECT_DOUBLE_EQ(saved.paidInterest, 45.0);

    const QList<EventBill> events = takeEvents();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.first().kind, BillChange::deleted);
    // One event lists all six deleted bills: three repayments and three transfers.
    EXPECT_EQ(sorted(events.first().rids), sorted(ridsOf(before.mid(4)) + ridsOf(movesBefore.mid(4))));
}

// Two failures, reported in two ways: a refused bill is logged and the plan comes back unchanged,
// while a failed write of the plan row throws. In both the seven periods and their transfers must
// survive.
TEST_F(InstallmentControllerTest, AFailedPrepaymentLeavesThePlanAsItWas)
{
    const ScopedFixedClock clock(at(2024, 7, 20));
    InstallmentBean plan = savedPlan(12, at(2024, 1, 10), [](InstallmentBean &p) { p.repayCid = 9; });
    ASSERT_TRUE(execute(plan));
    const QList<qint64> before = ridsOf(repayments(*plan.insId)) + ridsOf(transfers(*plan.insId));

    // Compares bills, `rids` and state with those from before the attempts. It holds `plan` by
    // reference, so `plan` itself must stay as the first run left it.
    const auto expectUnchanged = [&](const char *what) {
        EXPECT_EQ(ridsOf(repayments(*plan.insId)) + ridsOf(transfers(*plan.insId)), before) << what;
        EXPECT_EQ(stored(*plan.insId).rids, plan.rids) << what;
        EXPECT_EQ(stored(*plan.insId).state, 0) << what;
    };

    InstallmentComponent prepayment;
    prepayment.peroid = 5;
    prepayment.amount = 800;

    // The engine refuses a bill without a type: the later periods keep
    // their bills instead of losing them to a bill that was never made.
    InstallmentBean untyped = plan;
    untyped.templateBill.tid.reset();
    const InstallmentBean unchanged = awaitTask(controller().prepayInstallment(untyped, prepayment));
    EXPECT_EQ(unchanged.rids, plan.rids);
    EXPECT_EQ(unchanged.state, 0);
    EXPECT_TRUE(loggedText().contains(QStringLiteral("提前还款错误")));
    expectUnchanged("refused bill");

    // A row write that fails is reported and undoes the whole prepayment.
    sql().execute(QStringLiteral("CREATE TEMP TRIGGER fail_row BEFORE UPDATE ON installment "
                                 "BEGIN SELECT RAISE(ABORT, 'injected'); END"));
    // The trigger fires on the update of the plan row, so the changes to the bills made for the
    // prepayment have to be taken back with it.
    EXPECT_THROW(awaitTask(controller().prepayInstallment(plan, prepayment)), std::exception);
    expectUnchanged("failed write");
}

// By 20 August eight of twelve periods are booked. An adjustment at period 6 deletes periods 6 to
// 8 and books them again in the same call, leaving 1 to 5 alone.
TEST_F(InstallmentControllerTest, AMortgageAdjustmentRegeneratesFromItsPeriod)
{
    ScopedFixedClock clock(at(2024, 8, 20));
    InstallmentBean plan = savedMortgage(at(2024, 1, 10));
    ASSERT_TRUE(execute(plan));
    const QList<BillBean> before = repayments(*plan.insId);
    const QList<BillBean> movesBefore = transfers(*plan.insId);
    ASSERT_EQ(before.size(), 8);
    ASSERT_EQ(movesBefore.size(), 8);
    const QList<InstallmentComponent> componentsBefore = *stored(*plan.insId).components;
    takeEvents();

    MortgageAdjuestLog adjustment;
    adjustment.period = 6;
    adjustment.amount = 1000;
    // The plan is read from the database again so that its components and ids match the rows. The
    // last argument names an earlier adjustment to replace; here there is none.
    awaitTask(controller().mortgageAdjust(stored(*plan.insId), adjustment, std::nullopt));

    for (int i = 5; i < 8; ++i) {
        EXPECT_FALSE(exists(*before[i].rid)) << i;
        EXPECT_FALSE(exists(*movesBefore[i].rid)) << i;
    }
    const QList<EventBill> events = takeEvents();
    ASSERT_EQ(events.size(), 2);
    // Two events, the deletion first. It lists the six removed bills, three repayments and three
    // transfers, whereas the event for the new ones carries no ids.
    EXPECT_EQ(events[0].kind, BillChange::deleted);
    EXPECT_EQ(sorted(events[0].rids), sorted(ridsOf(before.mid(5)) + ridsOf(movesBefore.mid(5))));
    EXPECT_EQ(events[1].kind, BillChange::insertedBulk);
    EXPECT_TRUE(events[1].rids.isEmpty());

    const QList<BillBean> bills = repayments(*plan.insId);
    ASSERT_EQ(bills.size(), 8);
    EXPECT_EQ(ridsOf(bills).mid(0, 5), ridsOf(before).mid(0, 5));
    // The new bills are dated by their periods and not by today, so all eight dates are as before.
    EXPECT_EQ(timesOf(bills), timesOf(before));
    EXPECT_EQ(timesOf(transfers(*plan.insId)), timesOf(before));
    // Period 6 takes the 1000 on top of its regular amount. The tolerance of half a cent allows
    // for rounding.
    EXPECT_NEAR(bills[5].amount.value_or(0), before[5].amount.value_or(0) + 1000, 0.005);
    // The principal left after the prepayment is spread over the later periods.
    EXPECT_LT(bills[6].amount.value_or(0), before[6].amount.value_or(0));

    const InstallmentBean saved = stored(*plan.insId);
    EXPECT_EQ(periodIds(saved), ridsOf(bills));
    EXPECT_EQ(saved.state, 0);
    EXPECT_EQ(saved.lastExcuteDate, at(2024, 8, 10));
    const QList<InstallmentComponent> components = *saved.components;
    ASSERT_EQ(components.size(), 8);
    EXPECT_EQ(components.mid(0, 5), componentsBefore.mid(0, 5));
    // The extra 1000 is all principal. The interest of period 6 stays the same, and the saving
    // shows from period 7 on.
    EXPECT_DOUBLE_EQ(components[5].amount, componentsBefore[5].amount + 1000);
    EXPECT_DOUBLE_EQ(components[5].interest, componentsBefore[5].interest);
    const MortgageInfo info = saved.mortgage();
    // The adjustment was made at period 6 and moves this field alone; the other change period
    // stays 0.
    EXPECT_EQ(info.lastSYChangePeriod, 6);
    EXPECT_EQ(info.lastGJJChangePeriod, 0);
    EXPECT_EQ(info.adjuestLogs, (QList<MortgageAdjuestLog> {adjustment}));
    // The paid principal on the row must equal the sum of its components, so the 1000 is counted
    // once.
    double paid = 0;
    for (const InstallmentComponent &component : components)
        paid += component.amount;
    EXPECT_DOUBLE_EQ(saved.paidAmount, paid);

    // Redone at the same period: the earlier prepayment comes off first, and
    // a new rate moves only the commercial change period.
    MortgageAdjuestLog redo;
    redo.period = 6;
    redo.rate = 5;
    // Passing the earlier adjustment as the last argument replaces it: the log ends with one
    // entry, not two, and the principal of period 6 falls back by the 1000.
    awaitTask(controller().mortgageAdjust(stored(*plan.insId), redo, adjustment));
    const InstallmentBean redone = stored(*plan.insId);
    EXPECT_DOUBLE_EQ(redone.components->at(5).amount, componentsBefore[5].amount);
    EXPECT_EQ(redone.mortgage().adjuestLogs, (QList<MortgageAdjuestLog> {redo}));
    EXPECT_EQ(redone.mortgage().lastSYChangePeriod, 6);
    EXPECT_EQ(repayments(*plan.insId).size(), 8);
}

TEST_F(InstallmentControllerTest, ALengthenedMortgageBooksEveryPeriodOfItsNewTermAndFinishes)
{
    // 100,000 at 4.9 % over 36 periods, lengthened to 40 at period 12.
    std::optional<ScopedFixedClock> clock;
    // Twelve periods, January to December 2000, are booked at this point. Period 12 is thus the
    // last one and the adjustment starts there.
    clock.emplace(at(2000, 12, 20));
    InstallmentBean plan = savedPlan(36, at(2000, 1, 10), [](InstallmentBean &p) {
        p.type = 2;
        p.amount = 100000;
        p.interest = 0.0;
        p.templateBill.tid = 496;
        MortgageInfo info;
        info.rate = 4.9;
        InstallmentCalculator::setMortgage(p, info);
    });
    ASSERT_TRUE(execute(plan));
    ASSERT_EQ(repayments(*plan.insId).size(), 12);

    MortgageAdjuestLog longer;
    longer.period = 12;
    longer.periods = 40;
    awaitTask(controller().mortgageAdjust(stored(*plan.insId), longer, std::nullopt));
    clock.reset();
    // Far past the end of either term, so the number of bills is limited by the new term and not
    // by the date.
    clock.emplace(at(2010, 1, 1));
    plan = stored(*plan.insId);
    execute(plan);

    const InstallmentBean saved = stored(*plan.insId);
    const QList<BillBean> bills = repayments(*plan.insId);
    EXPECT_EQ(bills.size(), 40);
    EXPECT_EQ(saved.paidPeriod(), 40);
    EXPECT_EQ(saved.state, 1);
    // Period 40 lies 39 months after 10 January 2000, which is three years and three months: 10
    // April 2003.
    EXPECT_EQ(saved.lastExcuteDate, at(2003, 4, 10));
    // Summed from the components one by one, not from the paid sums.
    double principal = 0;
    for (const InstallmentComponent &component : *saved.components)
        principal += component.amount;
    EXPECT_NEAR(principal, 100000, 0.01);
    EXPECT_NEAR(saved.remainTotal(), 0, 0.01);
    // Nothing follows period 40, so the plan cannot produce a further bill.
    EXPECT_FALSE(InstallmentCalculator::getComponentByPeriod(saved, 41, false));
}

TEST_F(InstallmentControllerTest, AnAdjustmentThatDoesNotApplyChangesNothing)
{
    const ScopedFixedClock clock(at(2024, 8, 20));
    InstallmentBean mortgage = savedMortgage(at(2024, 1, 10));
    InstallmentBean consumer = savedPlan(12, at(2024, 1, 10));
    ASSERT_TRUE(execute(mortgage));
    ASSERT_TRUE(execute(consumer));
    const struct
    {
        const char *name;
        InstallmentBean plan;
        int period;
    } cases[] = {
        {"after the last generated period", mortgage, 9},
        {"not a mortgage", consumer, 3},
    };
    for (const auto &c : cases) {
        // Taken from the database for each case, so the comparison is between two stored states.
        // The beans in the table serve to name the plan.
        const InstallmentBean before = stored(*c.plan.insId);
        const QList<qint64> bills = ridsOf(repayments(*c.plan.insId)) + ridsOf(transfers(*c.plan.insId));
        takeEvents();
        MortgageAdjuestLog adjustment;
        adjustment.period = c.period;
        adjustment.amount = 500;
        awaitTask(controller().mortgageAdjust(before, adjustment, std::nullopt));
        const InstallmentBean after = stored(*c.plan.insId);
        EXPECT_EQ(after.rids, before.rids) << c.name;
        EXPECT_EQ(after.extra, before.extra) << c.name;
        EXPECT_EQ(after.components, before.components) << c.name;
        EXPECT_EQ(after.lastExcuteDate, before.lastExcuteDate) << c.name;
        EXPECT_EQ(ridsOf(repayments(*c.plan.insId)) + ridsOf(transfers(*c.plan.insId)), bills) << c.name;
        // Since nothing changed, no event may go out either.
        EXPECT_TRUE(takeEvents().isEmpty()) << c.name;
    }
}

// The marker is a bill with income 5 that records the creation of the plan. Asking for it twice
// must give one bill and one event, so callers need not check first.
TEST_F(InstallmentControllerTest, TheOpeningMarkerIsCreatedOnce)
{
    const struct
    {
        const char *name;
        qint64 type;
        std::optional<QString> givenRemark;
        QString remark;
        double amount;
    } cases[] = {
        {"consumer", 0, std::nullopt, QStringLiteral("创建『手机』分期"), 0},
        {"card statement", 1, std::nullopt, QStringLiteral("创建『2024年2月还款』分期"), 1200},
        {"mortgage", 2, std::nullopt, QStringLiteral("创建『房贷』分期"), 0},
        {"given remark", 0, QStringLiteral("旧账单"), QStringLiteral("旧账单"), 0},
    };
    for (const auto &c : cases) {
        const InstallmentBean plan = savedPlan(12, at(2024, 3, 10), [&](InstallmentBean &p) { p.type = c.type; });
        std::optional<BillBean> given;
        if (c.givenRemark) {
            // Just the remark is filled in. Type, account, `bid` and time must still come from the
            // plan, as the checks below show.
            given = BillBean();
            given->remark = c.givenRemark;
        }
        takeEvents();
        awaitTask(controller().createInstallmentBillIfNeed(plan, given));
        awaitTask(controller().createInstallmentBillIfNeed(plan, given));

        const QList<BillBean> markers = billsOf(*plan.insId, 5);
        ASSERT_EQ(markers.size(), 1) << c.name;
        const BillBean &marker = markers.first();
        EXPECT_EQ(marker.remark, c.remark) << c.name;
        // The fallback of -1 keeps a marker without an amount from passing as one that stores 0.
        EXPECT_DOUBLE_EQ(marker.amount.value_or(-1), c.amount) << c.name;
        EXPECT_EQ(marker.tid, 1) << c.name;
        EXPECT_EQ(marker.cid, 4) << c.name;
        EXPECT_EQ(marker.bid, 1) << c.name;
        EXPECT_EQ(marker.billTime, at(2024, 3, 10)) << c.name;
        const QList<EventBill> events = takeEvents();
        ASSERT_EQ(events.size(), 1) << c.name;
        EXPECT_EQ(events.first().kind, BillChange::created) << c.name;
        EXPECT_EQ(events.first().rids, (QList<qint64> {*marker.rid})) << c.name;
    }
}

TEST_F(InstallmentControllerTest, PlanRowsAreWrittenAndDeletedWithTheirBills)
{
    const ScopedFixedClock clock(at(2024, 4, 20));
    InstallmentBean plan;
    plan.periods = 3;
    plan.amount = 300;
    plan.date = at(2024, 1, 10);
    plan.templateBill.tid = 1;
    InstallmentComponent first;
    first.peroid = 1;
    first.amount = 1;
    // A second component for period 1, different in amount. On saving, the first entry of a period
    // wins and the later one is dropped.
    InstallmentComponent again = first;
    again.amount = 2;
    InstallmentComponent second = first;
    second.peroid = 2;
    plan.components = QList<InstallmentComponent> {first, again, second};
    plan = controller().updateInstallment(plan);
    ASSERT_TRUE(plan.insId);
    // Two of the three components remain: period 1 with amount 1, not 2, and period 2.
    EXPECT_EQ(stored(*plan.insId).components, (QList<InstallmentComponent> {first, second}));

    plan.name = QStringLiteral("相机");
    controller().updateInstallments({plan});
    EXPECT_EQ(stored(*plan.insId).name, QStringLiteral("相机"));

    InstallmentBean generated = savedPlan(3, at(2024, 1, 10), [](InstallmentBean &p) { p.repayCid = 9; });
    ASSERT_TRUE(execute(generated));
    awaitTask(controller().createInstallmentBillIfNeed(generated));
    // A bill that belongs to no plan. It makes the total eight: three repayments, three transfers,
    // one marker and this one.
    const qint64 unrelated = insertBill(std::nullopt);

    // A plan that was never saved names no bills.
    InstallmentBean unsaved = generated;
    unsaved.insId.reset();
    // Without an id there is nothing to match. Bills whose `insId` is null, such as the unrelated
    // one, must not be taken for bills of this plan.
    controller().deleteInstallment(unsaved);
    EXPECT_EQ(integers(QStringLiteral("SELECT count(*) FROM bill_record")), (QList<qint64> {8}));

    // A plan whose bills cannot be deleted stays with them.
    sql().execute(QStringLiteral("CREATE TEMP TRIGGER keep_bills BEFORE DELETE ON bill_record "
                                 "BEGIN SELECT RAISE(ABORT, 'injected'); END"));
    // The refused deletion of the bills throws, and the plan row must still be there; otherwise
    // its bills would refer to a plan that no longer exists.
    EXPECT_THROW(controller().deleteInstallment(generated), AppException);
    EXPECT_EQ(integers(QStringLiteral("SELECT count(*) FROM bill_record")), (QList<qint64> {8}));
    EXPECT_FALSE(
        integers(QStringLiteral("SELECT insId FROM installment WHERE insId = ?1"), {*generated.insId}).isEmpty());

    sql().execute(QStringLiteral("DROP TRIGGER keep_bills"));
    controller().deleteInstallment(generated);
    // The deletion covers all three kinds of the plan's bills, the marker included, and leaves the
    // bill without a plan.
    EXPECT_EQ(integers(QStringLiteral("SELECT rid FROM bill_record")), (QList<qint64> {unrelated}));
    EXPECT_TRUE(
        integers(QStringLiteral("SELECT insId FROM installment WHERE insId = ?1"), {*generated.insId}).isEmpty());
    // The other saved plan keeps its row.
    EXPECT_FALSE(integers(QStringLiteral("SELECT insId FROM installment WHERE insId = ?1"), {*plan.insId}).isEmpty());
}

} // namespace

namespace {

TEST_F(InstallmentControllerTest, StoringAResetPlanDeletesItsPeriodsWithTheRowOrNothing)
{
    // The periods of January, February and March are booked by 20 March.
    ScopedFixedClock clock(at(2024, 3, 20));
    InstallmentBean plan = savedPlan(12, at(2024, 1, 10));
    ASSERT_TRUE(execute(plan));
    plan = stored(*plan.insId);
    const QList<BillBean> booked = repayments(*plan.insId);
    ASSERT_EQ(booked.size(), 3);

    // A write refused after the deletion leaves bills, `rids` and the row.
    InstallmentBean edited = plan;
    edited.periods = 6;
    sql().execute(QStringLiteral("CREATE TEMP TRIGGER refuse_plan BEFORE UPDATE ON installment "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // The second argument asks for a reset, which deletes the booked periods. The refused row
    // update has to bring those bills back, as `rids` on the row still names them.
    EXPECT_ANY_THROW(controller().storeInstallment(edited, true, std::nullopt));
    sql().execute(QStringLiteral("DROP TRIGGER refuse_plan"));
    EXPECT_EQ(ridsOf(repayments(*plan.insId)), ridsOf(booked));
    EXPECT_EQ(stored(*plan.insId).rids, plan.rids);
    EXPECT_EQ(stored(*plan.insId).periods, 12);

    const InstallmentBean again = controller().storeInstallment(edited, true, std::nullopt);
    for (const BillBean &bill : booked)
        EXPECT_FALSE(exists(*bill.rid));
    // After the reset the plan stands as if it had not run: no ids and state 0, so the next run
    // begins at period 1.
    EXPECT_FALSE(again.rids);
    EXPECT_EQ(again.state, 0);
    EXPECT_EQ(stored(*plan.insId).periods, 6);
    // The opening marker is made once and stays.
    EXPECT_EQ(billsOf(*plan.insId, 5).size(), 1);
    InstallmentBean rerun = again;
    ASSERT_TRUE(execute(rerun));
    // Three of the now six periods are due, and they are booked once more from the start.
    EXPECT_EQ(repayments(*plan.insId).size(), 3);
}

} // namespace

namespace {

TEST_F(InstallmentControllerTest, CancellingAPrepaymentBooksTheLaterPeriodsAgain)
{
    std::optional<ScopedFixedClock> clock;
    clock.emplace(at(2024, 5, 20));
    InstallmentBean plan = savedPlan(12, at(2024, 1, 10));
    ASSERT_TRUE(execute(plan));
    ASSERT_EQ(repayments(*plan.insId).size(), 5);
    InstallmentComponent prepayment;
    prepayment.peroid = 5;
    prepayment.amount = 800;
    prepayment.interest = 10;
    prepayment.prepayment = true;
    // Five periods are booked, and the prepayment at the fifth replaces just that one. The plan is
    // closed, which the cancellation must undo.
    const InstallmentBean prepaid = awaitTask(controller().prepayInstallment(stored(*plan.insId), prepayment));
    ASSERT_EQ(prepaid.state, 1);
    const QList<qint64> firstFour = periodIds(prepaid).mid(0, 4);
    const qint64 prepaidBill = periodIds(prepaid).at(4);

    // Before period 5's date has come again: four periods, the run date of
    // period 4, still active.
    clock.reset();
    // Today moves back before 10 May. The cancellation books due periods again, so with period 5
    // still ahead the state right after the undoing can be seen.
    clock.emplace(at(2024, 5, 1));
    const InstallmentBean undone = awaitTask(controller().cancelPrepayment(stored(*plan.insId), 5));
    EXPECT_FALSE(exists(prepaidBill));
    EXPECT_EQ(periodIds(stored(*plan.insId)), firstFour);
    EXPECT_EQ(stored(*plan.insId).lastExcuteDate, at(2024, 4, 10));
    EXPECT_EQ(stored(*plan.insId).state, 0);
    EXPECT_FALSE(InstallmentCalculator::isPrepayment(stored(*plan.insId)));
    // 4 x 100: the 800 of the cancelled prepayment no longer counts.
    EXPECT_DOUBLE_EQ(stored(*plan.insId).paidAmount, 400);

    // Its date come, period 5 is booked on it with the plan's own amounts.
    clock.reset();
    clock.emplace(at(2024, 5, 20));
    InstallmentBean again = undone;
    ASSERT_TRUE(execute(again));
    const QList<BillBean> bills = repayments(*plan.insId);
    ASSERT_EQ(bills.size(), 5);
    EXPECT_EQ(bills[4].billTime, at(2024, 5, 10));
    // The regular 100 + 10 and not the 810 of the prepayment, so no trace of it is left in the
    // components.
    EXPECT_DOUBLE_EQ(bills[4].amount.value_or(0), 110);
}

// With no period before the prepayment there is no earlier date to return to, so the run date must
// become empty. If 10 January stayed, the next period would be counted from it and dated 10
// February.
TEST_F(InstallmentControllerTest, CancellingAPrepaymentAtTheFirstPeriodClearsTheRunDate)
{
    ScopedFixedClock clock(at(2024, 1, 20));
    InstallmentBean plan = savedPlan(12, at(2024, 1, 10));
    ASSERT_TRUE(execute(plan));
    InstallmentComponent prepayment;
    prepayment.peroid = 1;
    prepayment.amount = 1200;
    prepayment.prepayment = true;
    awaitTask(controller().prepayInstallment(stored(*plan.insId), prepayment));
    // On 20 January period 1 is already due, so the cancellation itself books it again and the
    // returned plan names the new bill.
    const InstallmentBean undone = awaitTask(controller().cancelPrepayment(stored(*plan.insId), 1));
    // Booked again at once, dated at the start.
    const QList<BillBean> bills = repayments(*plan.insId);
    ASSERT_EQ(bills.size(), 1);
    EXPECT_EQ(bills[0].billTime, at(2024, 1, 10));
    EXPECT_EQ(periodIds(undone), ridsOf(bills));
}

TEST_F(InstallmentControllerTest, APeriodAdjustmentIsTakenWhileTheRestCoversItAndRewritesABookedBill)
{
    ScopedFixedClock clock(at(2024, 3, 20));
    InstallmentBean plan = savedPlan(12, at(2024, 1, 10));
    ASSERT_TRUE(execute(plan));
    plan = stored(*plan.insId);
    // 1320 in all, 330 booked: 990 left.
    const InstallmentComponent sixth = *InstallmentCalculator::getComponentByPeriod(plan, 6, false);
    // The new total is 1040 + 10 = 1050 in place of 110. The rest after the change is 990 - 1050 +
    // 110 = 50, not below zero, so the adjustment is accepted.
    InstallmentComponent more = InstallmentCalculator::copyWith(sixth, 1040, 0, 10);
    ASSERT_DOUBLE_EQ(plan.remainTotal() - more.total() + sixth.total(), 50);
    const std::optional<InstallmentBean> taken = controller().adjustInstallmentPeriod(plan, sixth, more);
    ASSERT_TRUE(taken);
    // The stored component is marked as custom, which tells it from a calculated one.
    EXPECT_TRUE(InstallmentCalculator::getComponentByPeriod(stored(*plan.insId), 6, false)->custom);

    const InstallmentBean now = stored(*plan.insId);
    const InstallmentComponent sixthNow = *InstallmentCalculator::getComponentByPeriod(now, 6, false);
    // Against the current state: 990 - 2140 + 1050 = -100. The rest does not cover it, so the call
    // returns nothing and the stored components stay as they are.
    const InstallmentComponent tooMuch = InstallmentCalculator::copyWith(sixthNow, 2130, 0, 10);
    ASSERT_DOUBLE_EQ(now.remainTotal() - tooMuch.total() + sixthNow.total(), -100);
    EXPECT_FALSE(controller().adjustInstallmentPeriod(now, sixthNow, tooMuch));
    EXPECT_EQ(stored(*plan.insId).components, now.components);

    // A booked period: its bill takes the new total.
    const InstallmentComponent second = *InstallmentCalculator::getComponentByPeriod(now, 2, false);
    // Period 2 already has a bill, at index 1. Changing the component to 90 + 5 must also set that
    // bill to 95, or plan and bill would differ.
    ASSERT_TRUE(controller().adjustInstallmentPeriod(now, second, InstallmentCalculator::copyWith(second, 90, 0, 5)));
    EXPECT_DOUBLE_EQ(repayments(*plan.insId)[1].amount.value_or(0), 95);
}

} // namespace

namespace {

// A plan's bills are found through their own index, not by reading every
// bill: its booked list (the bill filter of one plan) and its opening marker.
TEST_F(InstallmentControllerTest, APlansBillsAreFoundWithoutReadingEveryBill)
{
    // The condition refers to the table by the alias `A`, so the first statement below has to use
    // it too.
    const SqlCondition filter = BillController::generateWhereSql(BillWhereFilter {.insId = 4});
    const QStringList statements {
        QStringLiteral("SELECT A.rid FROM bill_record A WHERE ") + filter.text,
        QStringLiteral("SELECT rid FROM bill_record WHERE insId = ?1 AND income = 5"),
    };
    for (const QString &statement : statements) {
        QString plan;
        // EXPLAIN QUERY PLAN runs nothing and returns the chosen steps, so no bills are needed.
        // The argument is the plan id 4 when the statement has a placeholder; otherwise the
        // filter's own arguments are used.
        for (const SqlRow &row : sql().rawQuery(QStringLiteral("EXPLAIN QUERY PLAN ") + statement,
                                                statement.contains(u'?') ? SqlArgs {4} : filter.args))
            plan += row.text(QStringLiteral("detail")) + u'\n';
        // The steps name the index if the search goes through it; a scan of the whole table would
        // not mention it.
        EXPECT_TRUE(plan.contains(QStringLiteral("index_bill_record_insId"))) << plan.toStdString();
    }
}

} // namespace
