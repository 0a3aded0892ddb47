// The loan pages' figures: orders that hold under the sanitizers with
// missing dates and sorts, the list's statistics and due counts, the card's
// and the detail page's settled tests, the ring's colours and the chips,
// counted in calendar days across the March clock change.
#include "features/functions/loan/loan_figures.h"

#include "app/data_center.h"
#include "common/clock.h"
#include "common/date_time_utils.h"
#include "core/beans/others/currency_bean.h"
#include "core/db/beans/side_ledger_computations.h"
#include "platform/key_value_store.h"
#include "support/currency_builders.h"
#include "support/scoped_time_zone.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Sets only what the figures need; date and sort can be left empty, so a test can build a loan
// that lacks them. The due date stays unset here and is filled in by the tests that count days.
LoanBean loanOf(qint64 lid, double amount, std::optional<QDateTime> date, std::optional<qint64> sort = std::nullopt)
{
    LoanBean loan;
    loan.lid = lid;
    loan.amount = amount;
    loan.date = std::move(date);
    loan.sort = sort;
    loan.loanType = LoanFigures::kBorrowed;
    return loan;
}

// Reduces a sorted list to its ids, so that one comparison checks the whole order and a failure
// prints it.
QList<qint64> lids(const QList<LoanBean> &loans)
{
    QList<qint64> ids;
    for (const LoanBean &loan : loans)
        ids.append(loan.lid.value_or(0));
    return ids;
}

// Carries no remainder: the tests expect it to be worked out from total and paid.
LoanStatistics statisticsOf(double total, double paid, std::optional<QString> currency = std::nullopt)
{
    LoanStatistics statistics;
    statistics.total = total;
    statistics.paid = paid;
    statistics.currency = std::move(currency);
    return statistics;
}

// The profile and the stored rates live in singletons that outlast a test, so the fixture puts
// back the profile it found and removes the rates key, whether or not the test wrote it.
class LoanFiguresTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        profile = DataCenter::instance().profile().get();
    }
    void TearDown() override
    {
        DataCenter::instance().profile().set(profile);
        KeyValueStore::instance().remove(QStringLiteral("kStorageCurrencyCNY"));
        FreshDatabaseTest::TearDown();
    }
    // Changes a copy of the profile and sets it back whole. The base currency becomes CNY even
    // when the switch is off, which the single-currency totals rely on for their display code.
    static void setMultiCurrency(bool on)
    {
        ProfileBean changed = DataCenter::instance().profile().get();
        changed.ext_setting.currencyEnable = on;
        changed.ext_setting.currency = QStringLiteral("CNY");
        DataCenter::instance().profile().set(changed);
    }
    ProfileBean profile;
};

// Needs no fixture: the moment that stands in for a missing date is passed to the sort as an
// argument.
TEST(LoanFiguresOrder, EveryOrderIsAStrictWeakOrderAndUnknownKeepsTheLiveOrder)
{
    const QDateTime now(QDate(2026, 5, 1), QTime(8, 0));
    const QDateTime early(QDate(2026, 1, 1), QTime(8, 0));
    const QDateTime late(QDate(2026, 9, 1), QTime(8, 0));
    // Loans 2 and 4 tie on amount, on the missing date and on sort (missing against 0), so their
    // relative place shows whether the sort is stable.
    const QList<LoanBean> live {loanOf(1, 300, late, 2), loanOf(2, 100, std::nullopt), loanOf(3, 200, early, 1),
                                loanOf(4, 100, std::nullopt, 0)};
    const struct
    {
        // 1 sorts by the sort field, 2 by falling and 3 by rising amount, 4 by rising and 5 by
        // falling date; 0 and 9 stand for unknown orders.
        int order;
        QList<qint64> expected;
    } cases[] = {
        // Missing sorts count 0 on both sides; ties keep the live order.
        {1, {2, 4, 3, 1}},
        {2, {1, 3, 2, 4}},
        {3, {2, 4, 3, 1}},
        // Missing dates count as now: between early and late.
        {4, {3, 2, 4, 1}},
        {5, {1, 2, 4, 3}},
        {0, {1, 2, 3, 4}},
        {9, {1, 2, 3, 4}},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.order);
        // The sort works in place, so each case starts from a fresh copy of the live order.
        QList<LoanBean> loans = live;
        LoanFigures::sortLoans(loans, test.order, now);
        EXPECT_EQ(lids(loans), test.expected);
    }
    // Many missing fields, shuffled: the library's debug checks of the
    // comparator (strict weak order) must hold under the sanitizers.
    std::mt19937 random(7);
    // The fixed seed gives the same loans on each run, so a failure can be repeated. Few distinct
    // amounts and sorts among 300 loans make for many ties.
    QList<LoanBean> many;
    for (int i = 0; i < 300; ++i) {
        std::optional<QDateTime> date;
        // About one loan in three gets no date; the others spread over 400 days from early, on
        // both sides of now.
        if (random() % 3)
            date = early.addDays(int(random() % 400));
        std::optional<qint64> sort;
        // About half get no sort. A drawn 0 must tie with a missing one.
        if (random() % 2)
            sort = qint64(random() % 5);
        many.append(loanOf(i, double(random() % 7), date, sort));
    }
    // Orders 2 and 3 run here only to exercise the comparator; the neighbours are compared for 1,
    // 4 and 5, with equal values allowed.
    for (int order = 1; order <= 5; ++order) {
        QList<LoanBean> sorted = many;
        LoanFigures::sortLoans(sorted, order, now);
        for (int i = 1; i < sorted.size(); ++i) {
            const LoanBean &a = sorted.at(i - 1);
            const LoanBean &b = sorted.at(i);
            if (order == 1)
                EXPECT_LE(a.sort.value_or(0), b.sort.value_or(0));
            if (order == 4)
                EXPECT_LE(a.date.value_or(now), b.date.value_or(now));
            if (order == 5)
                EXPECT_GE(a.date.value_or(now), b.date.value_or(now));
        }
    }
}

TEST_F(LoanFiguresTest, StatisticsSumInOneForeignCurrencyOrConvertSeveral)
{
    CurrencyBean cny = makeCurrency(QStringLiteral("CNY"), 1);
    // Rates are units per one CNY, so converting to CNY divides: 100 USD / 0.5 = 200 and 50 EUR /
    // 0.25 = 200.
    cny.rates = {makeCurrency(QStringLiteral("USD"), 0.5), makeCurrency(QStringLiteral("EUR"), 0.25)};
    // The calculation takes no rates as an argument, so they must be stored before it is called.
    KeyValueStore::instance().write(QStringLiteral("kStorageCurrencyCNY"), cny.toJson());
    const QDate today(2026, 5, 1);
    // The amounts are 0, so the expected totals can only come from the statistics passed
    // alongside.
    const QList<LoanBean> two {loanOf(1, 0, std::nullopt), loanOf(2, 0, std::nullopt)};

    setMultiCurrency(true);
    // Both loans are in USD, so the sums stay in USD unconverted: 100 + 50 = 150, less 40 paid
    // leaves 110.
    LoanFigures::ListStatistics single = LoanFigures::calculateStatistics(
        two, {statisticsOf(100, 40, QStringLiteral("USD")), statisticsOf(50, 0, QStringLiteral("USD"))}, today);
    EXPECT_EQ(single.displayCurrencyCode, QStringLiteral("USD"));
    EXPECT_DOUBLE_EQ(single.total, 150);
    EXPECT_DOUBLE_EQ(single.remain, 110);
    EXPECT_DOUBLE_EQ(single.paid, 40);

    // Two currencies force a conversion to the base: the open 60 USD become 120 CNY, and the
    // unpaid 50 EUR become 200.
    LoanFigures::ListStatistics mixed = LoanFigures::calculateStatistics(
        two, {statisticsOf(100, 40, QStringLiteral("USD")), statisticsOf(50, 0, QStringLiteral("EUR"))}, today);
    EXPECT_EQ(mixed.displayCurrencyCode, QStringLiteral("CNY"));
    EXPECT_DOUBLE_EQ(mixed.total, 200 + 200);
    EXPECT_DOUBLE_EQ(mixed.remain, 120 + 200);

    setMultiCurrency(false);
    // With the switch off the currencies are ignored and the raw numbers added, 100 + 50, under
    // the base code.
    LoanFigures::ListStatistics plain = LoanFigures::calculateStatistics(
        two, {statisticsOf(100, 40, QStringLiteral("USD")), statisticsOf(50, 0, QStringLiteral("EUR"))}, today);
    EXPECT_EQ(plain.displayCurrencyCode, QStringLiteral("CNY"));
    EXPECT_DOUBLE_EQ(plain.total, 150);
    EXPECT_DOUBLE_EQ(plain.remain, 110);
}

TEST_F(LoanFiguresTest, DueCountsTakeCalendarDaysAndNeverARepaidLoan)
{
    const QDate today(2026, 5, 1);
    // Due today up to and including day 7 counts as soon, day 8 as neither, and a past day as
    // expired. The last two rows are paid in full, 100 of 100, and count nowhere.
    const struct
    {
        int days;
        double paid;
        int expired;
        int soon;
    } cases[] = {{-1, 0, 1, 0}, {0, 0, 0, 1}, {7, 0, 0, 1}, {8, 0, 0, 0}, {-1, 100, 0, 0}, {3, 100, 0, 0}};
    for (const auto &test : cases) {
        SCOPED_TRACE(test.days);
        LoanBean loan = loanOf(1, 100, std::nullopt);
        loan.backDate = QDateTime(today.addDays(test.days), QTime(0, 0));
        const LoanFigures::ListStatistics figures
            = LoanFigures::calculateStatistics({loan}, {statisticsOf(100, test.paid)}, today);
        EXPECT_EQ(figures.expired, test.expired);
        EXPECT_EQ(figures.soonExpire, test.soon);
    }
}

TEST(LoanFiguresCard, SettledTestsAndTheRing)
{
    // A loan without statistics counts as settled in both tests.
    EXPECT_TRUE(LoanFigures::cardSettled(std::nullopt));
    EXPECT_TRUE(LoanFigures::detailSettled(std::nullopt));
    const struct
    {
        const char *name;
        double total;
        double paid;
        // The card tolerates a tiny remainder that the detail page still treats as open, so the
        // two tests are not interchangeable.
        bool cardSettled;
        bool detailSettled;
        // Never negative: 130 paid on 100 leaves 0. The tiny remainder is written as a subtraction
        // to carry the same rounding error as the computed one.
        double remain;
    } cases[] = {
        {"no loan bills", 0, 0, true, true, 0},
        {"overpaid", 100, 130, true, true, 0},
        {"0.0000001 open", 100.0000001, 100, true, false, 100.0000001 - 100},
        {"open", 100, 40, false, false, 60},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        const LoanStatistics s = statisticsOf(test.total, test.paid);
        EXPECT_EQ(LoanFigures::cardSettled(s), test.cardSettled);
        EXPECT_EQ(LoanFigures::detailSettled(s), test.detailSettled);
        EXPECT_DOUBLE_EQ(LoanFigures::openAmount(s), test.remain);
    }
    const struct
    {
        // The total is 1, so the paid sum is itself the progress. The text keeps one decimal,
        // 33.3%, but drops a zero one, 50%.
        double paid;
        const char *percent;
        QRgb color;
    } rings[] = {{1.0 / 3, "33.3%", 0xFFF44336}, {0.5, "50%", 0xFFFF9800}, {0.7, "70%", 0xFF2196F3},
                 {1, "100%", 0xFF4CAF50}};
    for (const auto &ring : rings) {
        const double progress = LoanFigures::progress(statisticsOf(1, ring.paid));
        EXPECT_EQ(LoanFigures::percentText(progress), QString::fromLatin1(ring.percent));
        EXPECT_EQ(LoanFigures::ringColor(progress).rgba(), ring.color);
    }
}

TEST(LoanFiguresChips, DaysAcrossTheMarchClockChangeInBerlin)
{
    // Declared first, so that the local times below are built in Berlin time.
    const ScopedTimeZone berlin("Europe/Berlin");
    // The clocks go forward on 29 March 2026: that day has 23 hours.
    const QDateTime now(QDate(2026, 3, 28), QTime(23, 30));
    // remainDays takes no date and depends on this clock, while daysUntil is handed the day; both
    // must agree. From midnight on the 28th to midnight on the 31st is 71 hours, which whole
    // 24-hour blocks would count as 2 days, not 3.
    Clock::setFixed(now);
    const struct
    {
        int offset;
        const char *text;
        QRgb color;
    } cases[] = {{-1, "已逾期1天", 0xFFF44336},
                 {0, "今天到期", 0xFFFF9800},
                 {3, "还剩3天", 0xFFFF9800},
                 {4, "还剩4天", 0xFF2196F3},
                 {8, "还剩8天", 0xFF4CAF50}};
    for (const auto &test : cases) {
        SCOPED_TRACE(test.offset);
        LoanBean loan;
        loan.backDate = roundDate(QDateTime(now.date().addDays(test.offset), QTime(12, 0)));
        const std::optional<int> days = Loans::remainDays(loan);
        // Stops the test here, because reading an empty optional below would be undefined.
        ASSERT_TRUE(days);
        EXPECT_EQ(*days, test.offset);
        EXPECT_EQ(LoanFigures::daysUntil(loan, now.date()), test.offset);
        EXPECT_EQ(LoanFigures::remainDaysText(*days), QString::fromUtf8(test.text));
        EXPECT_EQ(LoanFigures::remainDaysColor(*days).rgba(), test.color);
    }
    // The fixed time is global state and would otherwise carry over into later tests.
    Clock::reset();
}

} // namespace
