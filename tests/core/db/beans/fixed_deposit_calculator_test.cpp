/*
 * Checks the figures of fixed deposits and the helpers for repeating bills. Most deposit tests pin
 * the clock, build a row with deposit() and compare the calculator's period, dates and interest
 * with values worked out by hand or by stepTerms(). The current term depends on today's date, so
 * the fixed clock has to be in place before the calculator is asked. Later tests cover interest
 * bills, payout dates and the settings stored as JSON, then the rule titles, search starts, copies
 * and announcements of repeating bills.
 */
#include "core/db/beans/fixed_deposit_calculator.h"
#include "core/db/beans/recycle_bill_ops.h"

#include "common/clock.h"
#include "common/date_time_utils.h"
#include "common/errors.h"
#include "core/managers/cash_manager.h"
#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

#include <cmath>

using Json = nlohmann::ordered_json;

namespace {

// Builds a date and time in the local zone, at midnight unless told otherwise. A test that changes
// the zone must do so before calling it.
QDateTime day(int y, int m, int d, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(y, m, d), QTime(hour, minute));
}

// Makes a deposit row from its settings. A non-zero state marks a finished deposit.
RecycleBillBean deposit(const Json &extra, const QDateTime &start, qint64 state = 0)
{
    RecycleBillBean row;
    row.rbid = 9;
    row.type = 1;
    row.name = QStringLiteral("三月定期");
    row.startDate = start;
    row.state = state;
    Json full = extra;
    // The start is stored both in the row and in the settings, as milliseconds. Writing it here
    // keeps the two equal, whatever the caller passed in extra.
    full["date"] = start.toMSecsSinceEpoch();
    row.setFixedDeposit(FixedDepositExtra(full));
    return row;
}

TEST(FixedDepositCalculatorTest, WholeTermInterestAndRates)
{
    const ScopedFixedClock clock(day(2024, 1, 2, 10));
    // The units are 0 for days, 1 for months and 2 for years. Months count as twelfths of a year:
    // 10000 * 3 % * 6 / 12 = 150. Days count over 365: 10000 * 3 % * 90 / 365 = 73.97. With no
    // term given the interest is that of one year, 300.
    struct Case
    {
        Json extra;
        double interest;
    } cases[] = {
        {{{"amount", 10000}, {"rate", 3}, {"term", 1}, {"termUnit", 2}}, 300.0},
        {{{"amount", 10000}, {"rate", 3}, {"term", 6}, {"termUnit", 1}}, 150.0},
        {{{"amount", 10000}, {"rate", 3}, {"term", 90}, {"termUnit", 0}}, 73.97260273972603},
        {{{"amount", 10000}, {"rate", 3}}, 300.0},
        {{{"amount", 0}, {"rate", 3}}, 0.0},
    };
    for (const auto &c : cases) {
        const RecycleBillBean row = deposit(c.extra, day(2024, 1, 1));
        EXPECT_NEAR(FixedDepositCalculator::expectedInterest(row), c.interest, 1e-9) << c.extra.dump();
    }
    EXPECT_EQ(deposit({{"amount", 1}}, day(2024, 1, 1)).depositEndDate(), day(2025, 1, 1));
    // The stored rate is a percentage, while the result is a fraction for a year. A monthly 0.25
    // gives 0.25 * 12 / 100 = 0.03, and the daily 0.01 below gives 0.01 * 365 / 100 = 0.0365.
    EXPECT_NEAR(FixedDepositCalculator::annualizedRate(deposit({{"rate", 0.25}, {"rateType", 1}}, day(2024, 1, 1))),
                0.03, 1e-12);
    EXPECT_NEAR(FixedDepositCalculator::annualizedRate(deposit({{"rate", 0.01}, {"rateType", 2}}, day(2024, 1, 1))),
                0.0365, 1e-12);
}

// One deposit seen on one day, with the figures expected from the calculator. The members are
// filled by position in the table below.
struct RenewalCase
{
    int reinvestType;
    qint64 state;
    QDateTime today;
    int period;
    double principal;
    double past;
    double current;
    double remaining;
    QDateTime periodStart;
    QDateTime periodEnd;
};

// 10000 at 3.65 % a year from 1 January 2024, one-month terms.
TEST(FixedDepositCalculatorTest, EveryRenewalMode)
{
    // The interest expected for a month is a twelfth of the yearly interest, 365 / 12 = 30.42, and
    // does not depend on the length of the month.
    const double monthly = 10000 * 0.0365 / 12;
    // Compounding counts real days instead. January earns 10000 * 31 * 0.0365 / 365 = 31, and
    // February 2024 earns 29 days on 10031, which is 29.0899.
    const double compounded = 10000 + 31.0 + 10031 * 29 * 0.0365 / 365;
    // With reinvestType 0 the deposit stays in its first term. With 1 it renews on the same
    // principal, and the remaining interest covers just the 14 days since 1 March. With 2 the
    // earned interest joins the principal, and the remaining interest includes it as well. The
    // finished deposit is counted without a stop at maturity, from 1 January to 15 March: 31 + 29
    // + 14 = 74 days.
    const RenewalCase cases[] = {
        {0, 0, day(2024, 3, 15, 9), 1, 10000, 0, monthly, 31.0, day(2024, 1, 1), day(2024, 2, 1)},
        {1, 0, day(2024, 3, 15, 9), 3, 10000, 2 * monthly, monthly, 14.0, day(2024, 3, 1), day(2024, 4, 1)},
        {2, 0, day(2024, 3, 15, 9), 3, compounded, compounded - 10000, compounded * 0.0365 / 12,
         compounded - 10000 + compounded * 0.0365 * 14 / 365, day(2024, 3, 1), day(2024, 4, 1)},
        // A finished deposit never renews.
        {2, 1, day(2024, 3, 15, 9), 1, 10000, 0, monthly, 10000 * 0.0365 * 74 / 365, day(2024, 1, 1), day(2024, 2, 1)},
        // On the maturity day itself the first term is still current.
        {2, 0, day(2024, 2, 1, 9), 1, 10000, 0, monthly, 31.0, day(2024, 1, 1), day(2024, 2, 1)},
    };
    for (const auto &c : cases) {
        // The clock is fixed anew in each pass, because the cases differ in their day and the
        // calculator reads it on every call below.
        const ScopedFixedClock clock(c.today);
        const RecycleBillBean row = deposit(
            {{"amount", 10000}, {"rate", 3.65}, {"term", 1}, {"termUnit", 1}, {"reinvestType", c.reinvestType}},
            day(2024, 1, 1), c.state);
        SCOPED_TRACE("reinvestType " + std::to_string(c.reinvestType) + " state " + std::to_string(c.state));
        EXPECT_EQ(FixedDepositCalculator::currentPeriod(row), c.period);
        EXPECT_NEAR(FixedDepositCalculator::currentPeriodPrincipal(row), c.principal, 1e-9);
        EXPECT_NEAR(FixedDepositCalculator::pastInterest(row), c.past, 1e-9);
        EXPECT_NEAR(FixedDepositCalculator::currentPeriodExpectedInterest(row), c.current, 1e-9);
        // The total is what earlier terms earned plus what the current one is expected to earn.
        // Without renewal nothing came before, so it is a single month's interest.
        EXPECT_NEAR(FixedDepositCalculator::totalExpectedInterest(row),
                    c.reinvestType == 0 ? monthly : c.past + c.current, 1e-9);
        EXPECT_EQ(FixedDepositCalculator::currentPeriodStartDate(row), c.periodStart);
        EXPECT_EQ(FixedDepositCalculator::currentPeriodEndDate(row), c.periodEnd);
        EXPECT_NEAR(FixedDepositCalculator::expectedRemainingInterest(row), c.remaining, 1e-9);
    }
    // Paid out at maturity: from the start (no payout yet) to maturity, 31 days.
    const ScopedFixedClock clock(day(2024, 3, 15, 9));
    const RecycleBillBean once
        = deposit({{"amount", 10000}, {"rate", 3.65}, {"term", 1}, {"termUnit", 1}}, day(2024, 1, 1));
    // The settings leave reinvestType out here, and the result is the same as for 0: counting ends
    // on 1 February although today is 15 March.
    EXPECT_NEAR(FixedDepositCalculator::expectedRemainingInterest(once), 31.0, 1e-9);
    // Guards the reference value itself, 10000 + 31 + 29.0899, since the third case is built on
    // it.
    EXPECT_NEAR(compounded, 10060.0899, 1e-4);
}

TEST(FixedDepositCalculatorTest, MonthEndClampCarriesOverTerms)
{
    const ScopedFixedClock clock(day(2024, 4, 30, 12));
    const RecycleBillBean row
        = deposit({{"amount", 5000}, {"rate", 2}, {"term", 1}, {"termUnit", 1}, {"reinvestType", 1}}, day(2024, 1, 31));
    // Each term starts from the end of the one before, not from the original 31st. The boundaries
    // are 31 January, 29 February, 29 March and 29 April, so the day stays at 29 and the fourth
    // term is running on 30 April.
    EXPECT_EQ(FixedDepositCalculator::currentPeriod(row), 4);
    EXPECT_EQ(FixedDepositCalculator::currentPeriodStartDate(row), day(2024, 4, 29));
    EXPECT_EQ(FixedDepositCalculator::currentPeriodEndDate(row), day(2024, 5, 29));
}

// The boundaries stepped one term at a time from the value date, as a
// reference for the closed-form count.
struct SteppedTerms
{
    // Counts from 1, so it is the number of finished terms plus one.
    int period = 1;
    QDateTime start;
    double compoundInterest = 0.0;
};

// Walks from the value date to the term that holds today, adding each finished term's interest to
// the principal. The rate is a yearly fraction, not a percentage. The term must be positive, or
// the boundary would not move forward and the loop would not end.
SteppedTerms stepTerms(const QDateTime &valueDate, int term, int unit, double rate, double principal)
{
    SteppedTerms out;
    // The tests set the clock to noon. A midnight boundary compared with the unrounded time would
    // make a term that matures today look finished.
    const QDateTime today = roundDate(Clock::now());
    QDateTime b = roundDate(valueDate);
    double p = principal;
    for (;;) {
        const QDateTime next = roundDate(addDepositTerm(b, term, unit));
        // A term ending today is still the current one, so equality stops the walk too. For a
        // one-day term from 29 April with today on 30 April, the period stays 1.
        if (next >= today)
            break;
        // The interest has to be worked out before b and p change, since it belongs to the term
        // from b to next on the principal held during it.
        const double gain = ((FixedDepositCalculator::wholeDays(b, next) * p) * rate) / 365;
        p += gain;
        out.compoundInterest += gain;
        b = next;
        ++out.period;
    }
    out.start = b;
    return out;
}

TEST(FixedDepositCalculatorTest, TermsCountedInClosedFormMatchStepping)
{
    const ScopedFixedClock clock(day(2024, 4, 30, 12));
    // The starts are chosen for dates that shift: month ends that clamp and then stay lower, and
    // 29 February with yearly steps, which falls to the 28th. With steps of four years or 48
    // months it stays on the 29th. The starts 29 April 2024 and 30 April 2023 have terms that end
    // exactly today.
    struct Case
    {
        QDateTime start;
        int term;
        int unit;
    } cases[] = {
        {day(2024, 1, 31), 1, 1},  {day(1990, 1, 31), 1, 1},  {day(1990, 8, 31), 5, 1}, {day(1996, 2, 29), 1, 2},
        {day(1904, 2, 29), 4, 2},  {day(1960, 2, 29), 48, 1}, {day(1990, 3, 30), 7, 0}, {day(1900, 1, 1), 1, 0},
        {day(2024, 4, 29), 1, 0},  {day(2023, 4, 30), 1, 2},  {day(1970, 12, 31), 13, 1},
    };
    for (const auto &c : cases) {
        const RecycleBillBean row = deposit(
            {{"amount", 10000}, {"rate", 0.5}, {"term", c.term}, {"termUnit", c.unit}, {"reinvestType", 2}}, c.start);
        // The row holds 0.5 as a percentage, so the reference gets 0.005.
        const SteppedTerms want = stepTerms(c.start, c.term, c.unit, 0.005, 10000);
        const QString label = c.start.toString(Qt::ISODate) + QStringLiteral(" %1/%2").arg(c.term).arg(c.unit);
        EXPECT_EQ(FixedDepositCalculator::currentPeriod(row), want.period) << label.toStdString();
        EXPECT_EQ(FixedDepositCalculator::currentPeriodStartDate(row), want.start) << label.toStdString();
        EXPECT_EQ(FixedDepositCalculator::currentPeriodEndDate(row),
                  roundDate(addDepositTerm(want.start, c.term, c.unit)))
            << label.toStdString();
        // The allowed difference grows with the interest, because over many terms the two ways of
        // calculating round differently. Below an interest of 1 it stays at 1e-9.
        EXPECT_NEAR(FixedDepositCalculator::pastInterest(row), want.compoundInterest,
                    1e-9 * std::max(1.0, want.compoundInterest))
            << label.toStdString();
    }
}

// A daily deposit renewed since the year 24 and a monthly one since 1524: the
// count is exact, and the pages get their figures without stepping through a
// million terms.
TEST(FixedDepositCalculatorTest, ValueDateCenturiesBack)
{
    const ScopedFixedClock clock(day(2024, 4, 30, 12));
    const RecycleBillBean daily = deposit(
        {{"amount", 1000}, {"rate", 0.001}, {"term", 1}, {"termUnit", 0}, {"reinvestType", 2}}, day(24, 1, 1));
    const qint64 days = QDate(24, 1, 1).daysTo(QDate(2024, 4, 30));
    // The term that ends today is still running, so days - 1 terms are finished and the current
    // one has the number days.
    EXPECT_EQ(FixedDepositCalculator::currentPeriod(daily), days);
    EXPECT_EQ(FixedDepositCalculator::currentPeriodStartDate(daily), day(2024, 4, 29));
    EXPECT_EQ(FixedDepositCalculator::currentPeriodEndDate(daily), day(2024, 4, 30));
    // Each finished day multiplies the principal by 1 + 0.00001 / 365, as 0.001 % is 0.00001.
    // Raising that to days - 1 gives the compounded result in one step.
    const double want = 1000 * (std::pow(1 + 0.00001 / 365, double(days - 1)) - 1);
    EXPECT_NEAR(FixedDepositCalculator::pastInterest(daily), want, want * 1e-9);

    // 31 January 1524 → 29 February 1524 → 29 March ... → 28 February 1525 → 28 ever after.
    const RecycleBillBean monthly = deposit(
        {{"amount", 1000}, {"rate", 1}, {"term", 1}, {"termUnit", 1}, {"reinvestType", 1}}, day(1524, 1, 31));
    // From January 1524 to January 2024 there are 500 * 12 months, and 3 more lead to 28 April.
    // These 6003 terms are finished, and the added 1 is the running term.
    EXPECT_EQ(FixedDepositCalculator::currentPeriod(monthly), 500 * 12 + 3 + 1);
    EXPECT_EQ(FixedDepositCalculator::currentPeriodStartDate(monthly), day(2024, 4, 28));
    EXPECT_EQ(FixedDepositCalculator::currentPeriodEndDate(monthly), day(2024, 5, 28));
    // With reinvestType 1 the principal stays at 1000, so each finished month adds the same
    // 0.8333, which makes 5002.5 for 6003 months.
    EXPECT_NEAR(FixedDepositCalculator::pastInterest(monthly), 1000 * 0.01 / 12 * (500 * 12 + 3), 1e-6);
}

// A term across the spring change has 31 calendar days, though only 30 whole
// 24-hour periods fit between its midnights.
TEST(FixedDepositCalculatorTest, InterestDaysAcrossDaylightSaving)
{
    // The zone comes before the clock and the row, so that their midnights are built in Berlin
    // time.
    const ScopedTimeZone zone("Europe/Berlin");
    const ScopedFixedClock clock(day(2024, 4, 15, 9));
    const RecycleBillBean row = deposit(
        {{"amount", 10000}, {"rate", 3.65}, {"term", 1}, {"termUnit", 1}, {"reinvestType", 2}}, day(2024, 3, 1));
    EXPECT_EQ(FixedDepositCalculator::currentPeriod(row), 2);
    EXPECT_NEAR(FixedDepositCalculator::pastInterest(row), 31.0, 1e-9);
    // The bill for a payout period must count days the same way as the compounded interest, 31 and
    // not 30, or the booked amount would differ from the displayed one.
    const BillBean bill
        = FixedDepositCalculator::buildInterestBill(row, row.fixedDeposit(), {day(2024, 3, 1), day(2024, 4, 1)});
    EXPECT_DOUBLE_EQ(bill.amount.value_or(0), 31.0);
}

TEST(FixedDepositCalculatorTest, InterestBillOfPayoutPeriod)
{
    CashBean cash;
    cash.cid = 4;
    cash.currency = QStringLiteral("HKD");
    CashManager::instance().setCashes({cash});
    BillAmountEnvironment &environment = BillAmountEnvironment::current();
    // This is a copy, while environment refers to the shared settings. The copy is what makes it
    // possible to put them back after the bill is built.
    const BillAmountEnvironment saved = environment;
    environment.currencyEnable = true;
    environment.baseCurrency = QStringLiteral("CNY");
    environment.rateOf = [](const QString &) { return std::optional<double>(2.0); };
    // The payout account is named in the settings by cid, and its currency comes from the account
    // in CashManager. The book comes from the row's own bill.
    RecycleBillBean row = deposit({{"amount", 10000}, {"rate", 3.65}, {"cid", 4}}, day(2024, 1, 1));
    row.bill.bid = 3;
    const BillBean bill
        = FixedDepositCalculator::buildInterestBill(row, row.fixedDeposit(), {day(2024, 3, 1), day(2024, 4, 1)});
    CashManager::instance().setCashes({});
    environment = saved;
    // March has 31 days, so the interest is 10000 * 31 * 0.0365 / 365 = 31 in the account's
    // currency. The exchange rate of 2 does not touch this figure.
    EXPECT_DOUBLE_EQ(bill.currencyAmount.value_or(0), 31.0);
    EXPECT_EQ(bill.tid, 504);
    EXPECT_EQ(bill.income, BillKind::income);
    EXPECT_EQ(bill.bid, 3);
    EXPECT_EQ(bill.cid, 4);
    EXPECT_EQ(bill.rbid, 9);
    EXPECT_EQ(bill.currencyCode, QStringLiteral("HKD"));
    EXPECT_EQ(bill.payCode, QStringLiteral("HKD"));
    // The bill is dated at the end of the payout period, not at its start or at the present time.
    EXPECT_EQ(bill.billTime, day(2024, 4, 1));
    EXPECT_EQ(bill.remark, QStringLiteral("定期「三月定期」利息派发"));
    EXPECT_FALSE(bill.rid);
}

TEST(FixedDepositCalculatorTest, NextPayoutDate)
{
    const RecycleBillBean row = deposit({}, day(2024, 1, 1));
    const auto next = [&](int method, const QDateTime &from) {
        return FixedDepositCalculator::nextInterestDate(row, FixedDepositExtra(Json {{"interestMethod", method}}),
                                                        from);
    };
    // Neither 0 nor an unknown method has a next date, so callers must be ready for an empty
    // result.
    EXPECT_FALSE(next(0, day(2024, 1, 1)));
    EXPECT_FALSE(next(9, day(2024, 1, 1)));
    // The methods 1 to 4 step by a day, a month, three months and a year from the given date. A
    // day the target month does not have is lowered to its last one: 31 January gives 29 February
    // 2024, and 29 February 2024 gives 28 February 2025.
    EXPECT_EQ(next(1, day(2024, 2, 28)), day(2024, 2, 29));
    EXPECT_EQ(next(2, day(2024, 1, 31)), day(2024, 2, 29));
    EXPECT_EQ(next(3, day(2023, 11, 30)), day(2024, 2, 29));
    EXPECT_EQ(next(4, day(2024, 2, 29)), day(2025, 2, 28));
}

TEST(FixedDepositCalculatorTest, SettingsReadsSettersAndLabels)
{
    // Bad values are not all treated alike. A rate given as text throws, while an unreadable
    // reinvestType reads as 0 and an unreadable settleDate as absent. An unknown termUnit is
    // labelled as months, and an unknown rateType as a yearly rate.
    FixedDepositExtra extra({{"rate", "3"}, {"reinvestType", "x"}, {"settleDate", "x"}, {"termUnit", 7}});
    EXPECT_THROW(DepositSettings::rate(extra), TypeError);
    EXPECT_EQ(DepositSettings::reinvestType(extra), 0);
    EXPECT_FALSE(DepositSettings::settleDate(extra));
    EXPECT_EQ(DepositSettings::termUnitDesc(extra), QStringLiteral("月"));
    EXPECT_EQ(DepositSettings::rateTypeDesc(FixedDepositExtra(Json {{"rateType", 9}})), QStringLiteral("年利率"));
    EXPECT_EQ(DepositSettings::interestMethodDesc(FixedDepositExtra(Json {{"interestMethod", 3}})),
              QStringLiteral("按季度派息"));
    EXPECT_THROW(DepositSettings::interestMethod(FixedDepositExtra(Json {{"interestMethod", 1.5}})), TypeError);

    FixedDepositExtra fresh;
    DepositSettings::setReckon(fresh, false);
    DepositSettings::setPhotos(fresh, QStringLiteral("a.png"));
    DepositSettings::setSettleDate(fresh, day(2024, 5, 1));
    DepositSettings::setSettleRids(fresh, QStringLiteral("1,2"));
    // Clearing the remark keeps its key with a null value, unlike photos and settleRids, whose
    // keys disappear. Code that looks for the key must not take its presence for a text.
    DepositSettings::setRemark(fresh, std::nullopt);
    EXPECT_EQ(DepositSettings::settleDate(fresh), day(2024, 5, 1));
    EXPECT_EQ(DepositSettings::settleRids(fresh), QStringLiteral("1,2"));
    EXPECT_TRUE(fresh.json().at("remark").is_null());
    // True is expressed by the absence of the key, so setting it removes the false stored earlier.
    DepositSettings::setReckon(fresh, true);
    DepositSettings::setPhotos(fresh, std::nullopt);
    DepositSettings::setSettleRids(fresh, QString());
    DepositSettings::setNotification(fresh, std::nullopt);
    EXPECT_FALSE(fresh.json().contains("reckon"));
    EXPECT_FALSE(fresh.json().contains("photos"));
    EXPECT_FALSE(fresh.json().contains("settleRids"));
    EXPECT_FALSE(DepositSettings::notification(fresh));
    NotifyBean notify;
    notify.type = NotifyType::Before3;
    DepositSettings::setNotification(fresh, notify);
    EXPECT_EQ(DepositSettings::notification(fresh), notify);
}

TEST(RecycleBillOpsTest, RuleTitles)
{
    // In a week 7 stands for Sunday, and in a month 32 stands for the last day. An interval of one
    // is left out of the title: a quarter with 1 reads as every quarter, and with 2 as every 2
    // quarters.
    const struct
    {
        RecycleUnit unit;
        QList<int> values;
        const char *title;
    } cases[] = {
        {RecycleUnit::day, {}, "每天"},
        {RecycleUnit::day, {3}, "每3天"},
        {RecycleUnit::week, {1, 3, 7}, "每周一,三,日"},
        {RecycleUnit::month, {1, 15, 32}, "每月1日,15日,最后一天"},
        {RecycleUnit::quarter, {1}, "每季度"},
        {RecycleUnit::quarter, {2}, "每2季度"},
        {RecycleUnit::year, {}, "每年"},
        {RecycleUnit::year, {5}, "每5年"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RecycleBillOps::title(RecycleDate {c.unit, c.values}), QString::fromUtf8(c.title));
    // Method 5 has no fixed label. Its text is the title of the row's own repeat rule followed by
    // the word for paying interest.
    RecycleBillBean row = deposit({{"interestMethod", 5}}, day(2024, 1, 1));
    row.date = RecycleDate {RecycleUnit::month, {15}};
    EXPECT_EQ(FixedDepositCalculator::interestMethodDesc(row), QStringLiteral("每月15日派息"));
}

TEST(RecycleBillOpsTest, ExecutionSearchStartAndCopy)
{
    RecycleBillBean row;
    EXPECT_FALSE(RecycleBillOps::getExecutionSearchStart(row));
    row.startDate = day(2024, 5, 10, 9, 30);
    row.date = RecycleDate {RecycleUnit::day, {2}};
    // Before the first run the search begins earlier than the start date, so that the start date
    // itself can be found as a run. A rule with an interval goes back one full interval: 2 days
    // here, and 2 quarters, or six months, further below. The rule for fixed days of the month
    // goes back just one day.
    EXPECT_EQ(RecycleBillOps::getExecutionSearchStart(row), day(2024, 5, 8, 9, 30));
    row.date = RecycleDate {RecycleUnit::month, {10}};
    EXPECT_EQ(RecycleBillOps::getExecutionSearchStart(row), day(2024, 5, 9, 9, 30));
    row.date = RecycleDate {RecycleUnit::quarter, {2}};
    EXPECT_EQ(RecycleBillOps::getExecutionSearchStart(row), day(2023, 11, 10, 9, 30));
    // After a run the search goes on from that run's date but takes the time of day from
    // startDate. The stored midnight therefore becomes 09:30.
    row.lastExcuteDate = day(2024, 6, 10, 0, 0);
    EXPECT_EQ(RecycleBillOps::getExecutionSearchStart(row), day(2024, 6, 10, 9, 30));

    RecycleBillBean saved = deposit({{"amount", 100}, {"settleDate", 1}, {"settleRids", "3"}}, day(2024, 1, 1), 1);
    saved.lastExcuteDate = day(2024, 2, 1);
    // The copy is a new, active rule: identity, last run and finished state are reset, and the
    // settlement entries are removed. The notification stays as a key with a null value, while the
    // amount and the name are carried over.
    const RecycleBillBean copied = RecycleBillOps::copy(saved);
    EXPECT_FALSE(copied.rbid);
    EXPECT_FALSE(copied.lastExcuteDate);
    EXPECT_EQ(copied.state, 0);
    EXPECT_EQ(copied.name, saved.name);
    const Json extra = copied.fixedDeposit().json();
    EXPECT_FALSE(extra.contains("settleDate"));
    EXPECT_FALSE(extra.contains("settleRids"));
    EXPECT_TRUE(extra.at("notification").is_null());
    EXPECT_EQ(extra.at("amount"), 100);
}

TEST(RecycleBillOpsTest, NextRunAnnouncement)
{
    const ScopedFixedClock clock(day(2024, 5, 10, 8));
    RecycleBillBean row;
    row.date = RecycleDate {RecycleUnit::day, {1}};
    // The start lies after the fixed clock, so the first run is the start itself.
    row.startDate = day(2024, 5, 15, 9, 30);
    EXPECT_EQ(RecycleBillOps::nextDateDesc(row), QStringLiteral("下一笔将在（2024-05-15 09:30）自动生成"));
    // A run at midnight names its weekday instead of a time.
    row.startDate = day(2024, 5, 15);
    const QString text = RecycleBillOps::nextDateDesc(row);
    EXPECT_TRUE(text.startsWith(QStringLiteral("下一笔将在（2024-05-15 "))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("）自动生成"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1Char(':'))) << text.toStdString();
    // The name of the weekday may depend on the locale, so the test checks just that something
    // stands between the date and the bracket.
    EXPECT_GT(text.size(), QStringLiteral("下一笔将在（2024-05-15 ）自动生成").size());
    // A finished rule has no next run and gets no announcement.
    row.state = 1;
    EXPECT_TRUE(RecycleBillOps::nextDateDesc(row).isEmpty());
}

} // namespace
