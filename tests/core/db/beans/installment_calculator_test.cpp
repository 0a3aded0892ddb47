/*
 * Checks how an instalment plan is split into periods, dated, summarised, reset and labelled.
 * getComponentByPeriod computes one period, storeComponent writes it into the plan, and the
 * entries in `rids` count how many periods are paid; recomputePaid then derives the paid total
 * from both. By default getComponentByPeriod gives a preview that ignores stored periods, and
 * passing false makes it respect them. Code that edits `rids` directly must call recomputePaid
 * afterwards, or the paid total and the spread of the rest go stale.
 */
#include "core/db/beans/installment_calculator.h"

#include "common/clock.h"
#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

namespace {

// Leaves `extra` unset for precision 0, so those cases also cover a plan without any stored
// details. The start on 31 January makes later months clamp. Mortgage tests reuse the helper and
// then switch the type to 2.
InstallmentBean plan(double amount, double interest, int periods, qint64 method, qint64 remainMethod = 0,
                     int precision = 0)
{
    InstallmentBean p;
    p.amount = amount;
    p.interest = interest;
    p.periods = periods;
    p.method = method;
    p.remainMethod = remainMethod;
    if (precision != 0)
        p.extra = QStringLiteral("{\"precision\":%1}").arg(precision);
    p.date = QDateTime(QDate(2024, 1, 31), QTime(9, 0));
    return p;
}

struct SpreadCase
{
    const char *name;
    InstallmentBean plan;
    // The length of this list is also the expected number of periods; the test asks for one more
    // and must get nothing.
    QList<std::pair<double, double>> periods; // principal, interest
};

TEST(InstallmentCalculatorTest, PeriodAmountsByMethodRemainderAndPrecision)
{
    // 1000 / 3 rounds to 333.33, and three of those leave a cent that goes to the first period, or
    // to the last with remainMethod 1. Rounded up, 3 × 333.34 is 0.02 too much, so the first
    // period drops to 333.32. Method 1 charges all interest in the first period, and method 2
    // repays all principal in the last one. A single period of 100.006 stays at 100.01, as
    // correcting it by the remainder would bring the fraction back.
    const SpreadCase cases[] = {
        {"even, remainder first", plan(1000, 100, 3, 0), {{333.34, 33.34}, {333.33, 33.33}, {333.33, 33.33}}},
        {"even, remainder last", plan(1000, 100, 3, 0, 1), {{333.33, 33.33}, {333.33, 33.33}, {333.34, 33.34}}},
        {"even, rounded up", plan(1000, 100, 3, 0, 0, 1), {{333.32, 33.32}, {333.34, 33.34}, {333.34, 33.34}}},
        {"interest first", plan(1000, 100, 3, 1), {{333.34, 100}, {333.33, 0}, {333.33, 0}}},
        {"principal last", plan(1000, 100, 3, 2), {{0, 33.34}, {0, 33.33}, {1000, 33.33}}},
        {"single period keeps no remainder", plan(100.006, 0, 1, 0), {{100.01, 0}}},
    };
    for (const auto &c : cases) {
        // Periods count from 1, the list from 0.
        for (int n = 1; n <= c.periods.size(); ++n) {
            const auto component = InstallmentCalculator::getComponentByPeriod(c.plan, n);
            ASSERT_TRUE(component) << c.name << " period " << n;
            EXPECT_NEAR(component->amount, c.periods[n - 1].first, 1e-9) << c.name << " period " << n;
            EXPECT_NEAR(component->interest, c.periods[n - 1].second, 1e-9) << c.name << " period " << n;
            EXPECT_EQ(component->peroid, n);
            EXPECT_FALSE(component->custom);
        }
        EXPECT_FALSE(InstallmentCalculator::getComponentByPeriod(c.plan, int(c.periods.size()) + 1)) << c.name;
    }
    // A plan without any amount, one without periods and one with an unknown method each have no
    // figures.
    EXPECT_FALSE(InstallmentCalculator::getComponentByPeriod(plan(0, 0, 3, 0), 1));
    EXPECT_FALSE(InstallmentCalculator::getComponentByPeriod(plan(100, 0, 0, 0), 1));
    EXPECT_FALSE(InstallmentCalculator::getComponentByPeriod(plan(100, 0, 3, 7), 1));
}

TEST(InstallmentCalculatorTest, CustomPeriodRespreadsWhatRemains)
{
    InstallmentBean p = plan(1000, 0, 3, 0);
    // One entry means that one period is paid, so storing period 1 also raises the paid amount to
    // its 333.34. The paid count comes from the number of entries, not from their values.
    p.rids = QStringLiteral("11");
    InstallmentCalculator::storeComponent(p, *InstallmentCalculator::getComponentByPeriod(p, 1, false));
    EXPECT_NEAR(p.paidAmount, 333.34, 1e-9);

    const auto second = *InstallmentCalculator::getComponentByPeriod(p, 2, false);
    // Overrides the principal of period 2 with 500. From here on the stored figure wins over the
    // computed one.
    InstallmentCalculator::storeComponent(p, InstallmentCalculator::copyWith(second, 500, 0, 0));
    EXPECT_NEAR(InstallmentCalculator::getComponentByPeriod(p, 2, false)->amount, 500, 1e-9);
    p.rids = QStringLiteral("11,12");
    // Periods 1 and 2 now count as paid: 333.34 + 500 = 833.34. Period 3 takes what is left, 1000
    // − 833.34 = 166.66.
    InstallmentCalculator::recomputePaid(p);
    EXPECT_NEAR(p.paidAmount, 833.34, 1e-9);
    EXPECT_NEAR(InstallmentCalculator::getComponentByPeriod(p, 3, false)->amount, 166.66, 1e-9);
    // The preview ignores stored periods and shows no summary once one is custom.
    EXPECT_NEAR(InstallmentCalculator::getComponentByPeriod(p, 3)->amount, 333.33, 1e-9);
    EXPECT_TRUE(InstallmentCalculator::installmentTip(p).isEmpty());
}

TEST(InstallmentCalculatorTest, SummaryTexts)
{
    // 1200 and 120 divide evenly by 12, so one text starting with 每期 covers all periods.
    InstallmentBean even = plan(1200, 120, 12, 0);
    EXPECT_EQ(InstallmentCalculator::installmentTip(even),
              QStringLiteral("每期")
                  + InstallmentCalculator::amountTip(*InstallmentCalculator::getComponentByPeriod(even, 1), {}));
    EXPECT_TRUE(InstallmentCalculator::amountTip(*InstallmentCalculator::getComponentByPeriod(even, 1), {})
                    .contains(QStringLiteral("含利息")));
    // When a cent is left over, the summary starts with the period that takes it, the first or the
    // last. Method 2 also has to mention the last period, because all the principal falls due
    // there.
    EXPECT_TRUE(InstallmentCalculator::installmentTip(plan(1000, 100, 3, 0)).startsWith(QStringLiteral("首期")));
    EXPECT_TRUE(InstallmentCalculator::installmentTip(plan(1000, 100, 3, 0, 1)).startsWith(QStringLiteral("末期")));
    EXPECT_TRUE(InstallmentCalculator::installmentTip(plan(1000, 100, 3, 2)).contains(QStringLiteral("末期")));
    // With a single period there is nothing to summarise.
    EXPECT_TRUE(InstallmentCalculator::installmentTip(plan(1000, 0, 1, 0)).isEmpty());
    InstallmentComponent noInterest;
    noInterest.amount = 5;
    EXPECT_FALSE(InstallmentCalculator::amountTip(noInterest, {}).contains(QStringLiteral("含利息")));
}

TEST(InstallmentCalculatorTest, PeriodDatesClampAtMonthEnd)
{
    // Fixes the local zone, so the midnights compared below do not depend on the machine.
    const ScopedTimeZone zone("Europe/Berlin");
    InstallmentBean p = plan(1000, 0, 3, 0);
    p.date = QDateTime(QDate(2024, 1, 31), QTime(0, 0));
    EXPECT_EQ(InstallmentCalculator::getPeriodDate(p, 2), QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
    // Counted from the start date and not from the clamped 29 February, so March returns to the
    // 31st.
    EXPECT_EQ(InstallmentCalculator::getPeriodDate(p, 3), QDateTime(QDate(2024, 3, 31), QTime(0, 0)));
    // With nothing paid, the next period is the first one, on the start date itself.
    EXPECT_EQ(InstallmentCalculator::nextPeriodDate(p), p.date);
    p.rids = QStringLiteral("1,2");
    // Once periods have run, the next date is one month after the last run. That gives 29 March,
    // while getPeriodDate counts from the start and gives the 31st.
    p.lastExcuteDate = QDateTime(QDate(2024, 2, 29), QTime(0, 0));
    // Across the spring change the period still starts at midnight.
    EXPECT_EQ(InstallmentCalculator::nextPeriodDate(p), QDateTime(QDate(2024, 3, 29), QTime(0, 0)));
    EXPECT_EQ(InstallmentCalculator::remainPeriod(p), 1);
}

TEST(InstallmentCalculatorTest, ResetAndWhatNeedsIt)
{
    const InstallmentBean saved = plan(1000, 100, 3, 0);
    InstallmentBean edited = InstallmentCalculator::copy(saved);
    // These fields change how the plan is shown or counted, not its periods, so the periods
    // already booked may stay.
    edited.name = QStringLiteral("手机");
    edited.reckon = false;
    edited.reckonLimit = 1;
    edited.repayCid = 5;
    EXPECT_FALSE(InstallmentCalculator::needReset(edited, saved));
    // Amounts count as changed beyond a millionth, as every zero test of
    // the forms does.
    const struct
    {
        // The values lie on either side of the threshold in both directions: half a millionth is
        // noise, two millionths are a change.
        double delta;
        bool reset;
    } amounts[] = {{0.0000005, false}, {-0.0000005, false}, {0.000002, true}, {-0.000002, true}};
    for (const auto &c : amounts) {
        InstallmentBean moved = saved;
        moved.amount += c.delta;
        EXPECT_EQ(InstallmentCalculator::needReset(moved, saved), c.reset) << c.delta;
        moved = saved;
        moved.interest = *saved.interest + c.delta;
        EXPECT_EQ(InstallmentCalculator::needReset(moved, saved), c.reset) << c.delta;
    }
    InstallmentBean cosmetic = saved;
    cosmetic.photo = QStringLiteral("https://example.com/a.jpg");
    cosmetic.templateBill.remark = QStringLiteral("新备注");
    EXPECT_FALSE(InstallmentCalculator::needReset(cosmetic, saved));
    // Each change is applied alone to a fresh copy, so one field cannot hide another. Dropping the
    // interest, moving the start by one second and setting an empty JSON object where there was no
    // text all count.
    for (const auto &change : std::initializer_list<std::function<void(InstallmentBean &)>> {
             [](InstallmentBean &p) { p.amount += 0.01; }, [](InstallmentBean &p) { p.interest.reset(); },
             [](InstallmentBean &p) { p.periods = 4; }, [](InstallmentBean &p) { p.method = 1; },
             [](InstallmentBean &p) { p.cid = 3; }, [](InstallmentBean &p) { p.extra = QStringLiteral("{}"); },
             [](InstallmentBean &p) { p.date = p.date->addSecs(1); }}) {
        InstallmentBean changed = saved;
        change(changed);
        EXPECT_TRUE(InstallmentCalculator::needReset(changed, saved));
    }

    InstallmentBean mortgage = plan(100000, 50000, 120, 0);
    mortgage.type = 2;
    MortgageInfo info;
    // Gives the mortgage an adjustment at period 3, so that reset has something to undo.
    info.lastSYChangePeriod = 3;
    MortgageAdjuestLog log;
    log.period = 3;
    log.amount = 100.0;
    info.adjuestLogs = QList<MortgageAdjuestLog> {log};
    InstallmentCalculator::setMortgage(mortgage, info);
    mortgage.rids = QStringLiteral("1,2,3");
    mortgage.paidAmount = 10;
    mortgage.state = 1;
    // Reset returns the plan to its state before the first payment: paid periods, paid amount and
    // state are cleared, and the adjustments are removed from the stored mortgage details too.
    InstallmentCalculator::reset(mortgage);
    EXPECT_FALSE(mortgage.rids);
    EXPECT_EQ(mortgage.state, 0);
    EXPECT_EQ(mortgage.paidAmount, 0);
    EXPECT_FALSE(mortgage.mortgage().adjuestLogs);
    EXPECT_EQ(mortgage.mortgage().lastSYChangePeriod, 0);
}

TEST(InstallmentCalculatorTest, NewPlansAndLabels)
{
    // A fixed clock makes the plan's date equal to Clock::now() exactly.
    const ScopedFixedClock clock(QDateTime(QDate(2024, 6, 1), QTime(10, 0)));
    // The third argument becomes the account of the template bill, while the plan's own `cid`
    // stays unset. Kinds 1 and 2 bring their own bill type; kind 0 takes it from the fourth
    // argument.
    const InstallmentBean repay = InstallmentCalculator::from(1, 300.0, 7);
    EXPECT_EQ(repay.templateBill.tid, 498);
    EXPECT_EQ(repay.templateBill.cid, 7);
    EXPECT_FALSE(repay.cid);
    EXPECT_EQ(repay.amount, 300.0);
    EXPECT_EQ(repay.date, Clock::now());
    EXPECT_EQ(InstallmentCalculator::from(2).templateBill.tid, 496);
    EXPECT_EQ(InstallmentCalculator::from(0, std::nullopt, std::nullopt, 12).templateBill.tid, 12);

    BillBean bill;
    bill.bid = 2;
    bill.tid = 30;
    bill.remark = QStringLiteral("电脑");
    bill.setAmount(6000);
    // A plan made from a bill takes over its amount and remark and starts with limit mode 0,
    // principal plus interest, instead of no mode.
    const InstallmentBean fromBill = InstallmentCalculator::fromBill(bill);
    EXPECT_EQ(fromBill.amount, 6000);
    EXPECT_EQ(fromBill.templateBill.remark, QStringLiteral("电脑"));
    EXPECT_EQ(fromBill.reckonLimit, 0);

    InstallmentBean p = plan(1, 0, 1, 0);
    // Without a photo the result is a file source with an empty path; a web address gives a
    // network source.
    EXPECT_EQ(InstallmentCalculator::photoProvider(p), (ImageSource {ImageSource::Kind::file, QString()}));
    p.photo = QStringLiteral("https://cdn.example/p.png");
    EXPECT_EQ(InstallmentCalculator::photoProvider(p).kind, ImageSource::Kind::network);
    EXPECT_EQ(InstallmentCalculator::reckonLimitDesc(p), QStringLiteral("不占用"));
    p.reckonLimit = 0;
    EXPECT_EQ(InstallmentCalculator::reckonLimitDesc(p), QStringLiteral("本金+利息"));
    p.reckonLimit = 1;
    EXPECT_EQ(InstallmentCalculator::reckonLimitDesc(p), QStringLiteral("仅本金"));
}

} // namespace

TEST(InstallmentCalculatorTest, StoredTermsBeyondTheLimitRunAtMostTheLimit)
{
    // The plan stores 900 periods but runs for just 600: period 600 still has figures and 601 has
    // none.
    InstallmentBean ordinary = plan(60000, 0, 900, 0);
    EXPECT_EQ(ordinary.realPeriods(), InstallmentBean::kMaxPeriods);
    EXPECT_TRUE(InstallmentCalculator::getComponentByPeriod(ordinary, 600, false));
    EXPECT_FALSE(InstallmentCalculator::getComponentByPeriod(ordinary, 601, false));

    InstallmentBean mortgage = plan(100000, 0, 360, 0);
    mortgage.type = 2;
    MortgageInfo info;
    info.rate = 4.9;
    MortgageAdjuestLog longer;
    longer.period = 12;
    // The adjustment lengthens the loan from 360 to 400, which is below the limit and so applies
    // in full.
    longer.periods = 400;
    info.adjuestLogs = QList<MortgageAdjuestLog> {longer};
    InstallmentCalculator::setMortgage(mortgage, info);
    EXPECT_EQ(mortgage.realPeriods(), 400);
    EXPECT_TRUE(InstallmentCalculator::getComponentByPeriod(mortgage, 400, false));
    EXPECT_FALSE(InstallmentCalculator::getComponentByPeriod(mortgage, 401, false));
    info.adjuestLogs->first().periods = 100000;
    // The plan holds its own text of the details, so the edited `info` must be written back before
    // the new term counts. 100000 periods are then cut to the limit.
    InstallmentCalculator::setMortgage(mortgage, info);
    EXPECT_EQ(mortgage.realPeriods(), InstallmentBean::kMaxPeriods);
}

TEST(InstallmentCalculatorTest, UnreadableMortgageDetailsReadAsTheDefaults)
{
    // A value of the wrong type, an array, cut-off text and an object in place of a number. None
    // of them may throw; the plan keeps its own 12 periods and still yields figures.
    for (const char *extra : {"{\"rate\":\"x\"}", "[1,2]", "{", "{\"gjjPeriods\":{}}"}) {
        InstallmentBean mortgage = plan(100000, 0, 12, 0);
        mortgage.type = 2;
        mortgage.extra = QString::fromLatin1(extra);
        EXPECT_EQ(mortgage.mortgage(), MortgageInfo()) << extra;
        EXPECT_EQ(mortgage.realPeriods(), 12) << extra;
        EXPECT_TRUE(InstallmentCalculator::getComponentByPeriod(mortgage, 12, false)) << extra;
    }
}
