// The subscription header's figures under Europe/Berlin with a fixed `now`,
// each against a value worked out by hand: month-end clamping that stays
// short, renewals still to come in the month, custom periods over the
// March clock change, the stop date, one-off and permanent purchases,
// currencies, the expiring-soon window and the pie. Long chains (a daily
// period from 1900) give what a plain walk from the start gives.
#include "features/functions/subscription/subscription_figures.h"

#include "common/date_time_utils.h"
#include "core/db/beans/asset_extra.h"
#include "core/db/beans/valid_period.h"
#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using namespace SubscriptionFigures;

QDateTime figAt(int y, int m, int d, int h = 10, int min = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s, ms));
}

struct SubSpec
{
    double price = 10;
    std::optional<QDateTime> date;
    int type = 0;
    int recycle = 3;
    bool autoRenew = true;
    std::optional<QDateTime> end;
    std::optional<QDateTime> stop;
    QString currency = QStringLiteral("CNY");
    std::optional<QString> category;
};

AssetBean subOf(const SubSpec &s)
{
    AssetBean bean;
    bean.type = 3;
    bean.unitPrice = s.price;
    bean.date = s.date;
    SubscriptionExtra extra;
    extra.setType(s.type);
    extra.setRecycle(s.recycle);
    extra.setAutoRenew(s.autoRenew);
    if (s.end)
        extra.setEndDate(s.end);
    if (s.stop)
        extra.setStopDate(s.stop);
    extra.setCurrency(s.currency);
    if (s.category)
        extra.setCategory(s.category);
    bean.setExtraInfo(extra);
    return bean;
}

const SubscriptionExtra &subExtraOf(const AssetBean &bean)
{
    return SubscriptionFigures::extraOf(bean);
}

double subRates(const QString &code)
{
    return code == QLatin1String("USD") ? 0.5 : 1.0;
}

class SubscriptionFiguresTest : public ::testing::Test
{
protected:
    ScopedTimeZone zone {"Europe/Berlin"};
};

TEST_F(SubscriptionFiguresTest, MonthlySpendingTable)
{
    const struct
    {
        const char *name;
        SubSpec sub;
        QDateTime now;
        double monthly;
    } cases[] = {
        // 31 Mar: 30 Apr, then the 30th.
        {"31 Mar viewed in April", {.date = figAt(2025, 3, 31)}, figAt(2025, 4, 15), 10},
        // 31 Jan: 28 Feb, 28 Mar, 28 Apr: the renewal before a stop on the 29th counts.
        {"31 Jan stopped 29 Apr", {.date = figAt(2025, 1, 31), .stop = figAt(2025, 4, 29, 0)}, figAt(2025, 4, 30), 10},
        {"31 Mar stopped 30 Apr 09:00",
         {.date = figAt(2025, 3, 31), .stop = figAt(2025, 4, 30, 9)},
         figAt(2025, 4, 30),
         0},
        {"31 Mar stopped 30 Apr 10:00 (at the stop)",
         {.date = figAt(2025, 3, 31), .stop = figAt(2025, 4, 30, 10)},
         figAt(2025, 4, 30, 11),
         10},
        {"15 Mar seen 20 May", {.date = figAt(2025, 3, 15)}, figAt(2025, 5, 20), 10},
        {"15 Mar seen 10 May (still to come)", {.date = figAt(2025, 3, 15)}, figAt(2025, 5, 10), 10},
        {"7-day custom from the 1st of June: 1 + 4",
         {.date = figAt(2025, 6, 1), .recycle = 0, .end = figAt(2025, 6, 8)},
         figAt(2025, 6, 2),
         50},
        {"stopped the 10th, starts the 20th",
         {.date = figAt(2025, 1, 20), .stop = figAt(2025, 5, 10)},
         figAt(2025, 5, 25),
         0},
        {"stopped the 10th, starts the 5th",
         {.date = figAt(2025, 1, 5), .stop = figAt(2025, 5, 10)},
         figAt(2025, 5, 25),
         10},
        {"one-off last month",
         {.date = figAt(2025, 4, 3), .autoRenew = false, .end = figAt(2025, 7, 3)},
         figAt(2025, 5, 2),
         0},
        {"one-off this month",
         {.date = figAt(2025, 5, 1), .autoRenew = false, .end = figAt(2025, 7, 3)},
         figAt(2025, 5, 2),
         10},
        {"permanent this month", {.date = figAt(2025, 5, 1), .type = 1}, figAt(2025, 5, 2), 10},
        // The last second of the month belongs to it.
        {"renewal at 23:59:59.5 of the last day",
         {.date = figAt(2025, 5, 31, 23, 59, 59, 500)},
         figAt(2025, 6, 15),
         10},
        {"zero-length custom period",
         {.date = figAt(2025, 5, 1), .recycle = 0, .end = figAt(2025, 5, 1, 20)},
         figAt(2025, 5, 2),
         10},
        {"no start date", {.date = std::nullopt}, figAt(2025, 5, 2), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(monthlyActualExpense({subOf(c.sub)}, c.now), c.monthly);
    }
}

TEST_F(SubscriptionFiguresTest, CustomPeriodKeepsItsClockTimeOverTheMarchChange)
{
    // 23 Mar 01:30 + 7 calendar days is 30 Mar 01:30; seven times 24 hours
    // would land at 03:30 summer time, past a stop at 01:30.
    const SubSpec sub {.date = figAt(2025, 3, 23, 1, 30), .recycle = 0, .end = figAt(2025, 3, 30, 1, 30)};
    const AssetBean bean = subOf(sub);
    EXPECT_EQ(getRenewCountInMonth(*bean.date, subExtraOf(bean), figAt(2025, 3, 31)), 1);
    EXPECT_EQ(
        getRenewCountInMonthBeforeStop(*bean.date, subExtraOf(bean), figAt(2025, 3, 31), figAt(2025, 3, 30, 1, 30)), 1);
    const SubSpec april {.date = figAt(2025, 3, 23, 1, 30), .recycle = 0, .end = figAt(2025, 3, 30, 1, 30)};
    // April: the 6th, 13th, 20th and 27th.
    EXPECT_EQ(getRenewCountInMonth(*subOf(april).date, subExtraOf(subOf(april)), figAt(2025, 4, 2)), 4);
}

TEST_F(SubscriptionFiguresTest, ShortOrMissingPeriodsGiveNothingAndNeverLoop)
{
    const SubSpec zero {.date = figAt(2025, 5, 1), .recycle = 0, .end = figAt(2025, 5, 1)};
    const SubSpec underADay {.date = figAt(2025, 5, 1), .recycle = 0, .end = figAt(2025, 5, 1, 23)};
    const SubSpec missing {.date = figAt(2025, 5, 1), .recycle = 0};
    const SubSpec unknown {.date = figAt(2025, 5, 1), .recycle = 9};
    for (const SubSpec &sub : {zero, underADay, missing, unknown}) {
        const AssetBean bean = subOf(sub);
        EXPECT_EQ(getRenewCountInMonth(*bean.date, subExtraOf(bean), figAt(2025, 5, 20)), 0);
        EXPECT_EQ(getRenewCountInMonthBeforeStop(*bean.date, subExtraOf(bean), figAt(2025, 5, 20), figAt(2025, 5, 30)),
                  0);
    }
}

TEST_F(SubscriptionFiguresTest, ChainsFromLongAgoEqualAPlainWalk)
{
    const QDateTime now = figAt(2025, 5, 20, 12);
    // Daily from 1900.
    const SubSpec daily {.date = figAt(1900, 1, 1, 8), .recycle = 0, .end = figAt(1900, 1, 2, 8)};
    const AssetBean dailyBean = subOf(daily);
    const SubscriptionExtra &dailyExtra = subExtraOf(dailyBean);
    int walked = 0;
    for (QDateTime p = *daily.date; p < now; p = DateTimeUtils::addDays(p, 1))
        ++walked;
    EXPECT_EQ(dailyExtra.getTotalPeriods(*daily.date, now), walked);
    EXPECT_EQ(dailyExtra.getNextRenewDate(*daily.date, now), figAt(2025, 5, 21, 8));
    EXPECT_EQ(getRenewCountInMonth(*daily.date, dailyExtra, now), 31);

    // Monthly from the 31st, a century back: the walk from the previous
    // renewal settles on the 28th.
    for (int recycle : {1, 2, 3}) {
        SCOPED_TRACE(recycle);
        const SubSpec monthly {.date = figAt(1925, 1, 31, 9), .recycle = recycle};
        const AssetBean bean = subOf(monthly);
        const SubscriptionExtra &extra = subExtraOf(bean);
        const int months = recycle == 1 ? 12 : recycle == 2 ? 3 : 1;
        for (const QDateTime &view : {figAt(2025, 2, 10), figAt(2025, 4, 10), figAt(2025, 1, 5)}) {
            int inMonth = 0;
            const MonthWindow window = monthWindow(view);
            for (QDateTime p = *monthly.date; p < window.end;) {
                p = DateTimeUtils::addMonths(p, months);
                if (window.contains(p))
                    ++inMonth;
            }
            EXPECT_EQ(getRenewCountInMonth(*monthly.date, extra, view), inMonth);
            int periods = 0;
            for (int k = 0; DateTimeUtils::addMonths(*monthly.date, k * months) < view; ++k)
                ++periods;
            EXPECT_EQ(extra.getTotalPeriods(*monthly.date, view), periods);
            QDateTime next = *monthly.date;
            for (int k = 1; next <= view; ++k)
                next = DateTimeUtils::addMonths(*monthly.date, k * months);
            EXPECT_EQ(extra.getNextRenewDate(*monthly.date, view), next);
        }
    }
}

// The month's renewals as a plain walk gives them: every renewal stepped
// from the previous one from the start, up to the stop (a renewal at the
// stop counts), the first payment in its own month.
double walkedMonthly(const QList<AssetBean> &rows, const QDateTime &now)
{
    const MonthWindow window = monthWindow(now);
    double sum = 0;
    for (const AssetBean &row : rows) {
        if (!row.date)
            continue;
        const QDateTime &start = *row.date;
        const SubscriptionExtra &extra = subExtraOf(row);
        int n = start.date().year() == now.date().year() && start.date().month() == now.date().month() ? 1 : 0;
        const bool renewing = extra.type() == 0 && extra.autoRenew() == true;
        const int months = extra.recycle() == 1 ? 12 : extra.recycle() == 2 ? 3 : extra.recycle() == 3 ? 1 : 0;
        const qint64 days
            = renewing && extra.recycle() == 0 && extra.endDate() ? wallClockDaysBetween(start, *extra.endDate()) : 0;
        if (renewing && (months > 0 || days >= 1)) {
            const std::optional<QDateTime> stop = extra.stopDate();
            const QDateTime limit = stop && *stop < window.end ? *stop : window.end;
            for (QDateTime p = start; p < limit;) {
                p = months > 0 ? DateTimeUtils::addMonths(p, months) : DateTimeUtils::addDays(p, int(days));
                if (p > limit)
                    break;
                if (p != start && window.contains(p))
                    ++n;
            }
        }
        sum += row.unitPrice * n;
    }
    return sum;
}

// A table of subscriptions (every cycle, month ends, leap days, custom
// periods, stops before, in and after the month, at a renewal's minute, one
// not renewing) seen in months around leap Februaries and the clock
// changes: the header's figure is the plain walk's, also after a stop
// written into one of them and under another time zone.
TEST_F(SubscriptionFiguresTest, MonthlyFigureEqualsAWalkMonthByMonth)
{
    QList<SubSpec> specs;
    int price = 1;
    for (int recycle : {1, 2, 3}) {
        for (const QDateTime &start : {figAt(2019, 1, 31, 9), figAt(2020, 2, 29, 23, 30), figAt(2023, 8, 31, 2, 30),
                                       figAt(2024, 3, 30, 2, 30), figAt(2016, 5, 15), figAt(2025, 2, 28, 0)}) {
            specs.append({.price = double(price++), .date = start, .recycle = recycle});
            specs.append({.price = double(price++), .date = start, .recycle = recycle, .stop = figAt(2024, 2, 29, 9)});
        }
    }
    specs.append({.price = 100, .date = figAt(2024, 1, 1, 8), .recycle = 0, .end = figAt(2024, 1, 8, 8)});
    specs.append({.price = 200, .date = figAt(2023, 10, 29, 2, 30), .recycle = 0, .end = figAt(2023, 11, 12, 2, 30)});
    specs.append({.price = 300,
                  .date = figAt(2024, 2, 29),
                  .recycle = 0,
                  .end = figAt(2024, 3, 31),
                  .stop = figAt(2025, 3, 30, 10)});
    specs.append({.price = 400, .date = figAt(2024, 2, 1), .autoRenew = false, .end = figAt(2024, 3, 1)});
    specs.append({.price = 500, .date = figAt(2024, 2, 10), .type = 1});
    QList<AssetBean> rows;
    for (const SubSpec &spec : specs)
        rows.append(subOf(spec));

    const QList<QDateTime> months {figAt(2024, 2, 29, 12), figAt(2024, 3, 31, 3),  figAt(2024, 10, 27, 4),
                                   figAt(2025, 2, 1, 0),   figAt(2025, 3, 30, 12), figAt(2028, 2, 15),
                                   figAt(2100, 2, 15)};
    for (const QDateTime &now : months) {
        SCOPED_TRACE(now.toString(Qt::ISODate).toStdString());
        EXPECT_DOUBLE_EQ(monthlyActualExpense(rows, now), walkedMonthly(rows, now));
    }

    // A stop written into one renewing row reckons that row anew.
    for (qsizetype i : {0, 5, 13}) {
        SubSpec stopped = specs.at(i);
        stopped.stop = figAt(2025, 3, 10, 9);
        rows[i] = subOf(stopped);
    }
    for (const QDateTime &now : months) {
        SCOPED_TRACE(now.toString(Qt::ISODate).toStdString());
        EXPECT_DOUBLE_EQ(monthlyActualExpense(rows, now), walkedMonthly(rows, now));
    }

    // The same rows under another zone's clock changes.
    ScopedTimeZone other("America/Santiago");
    QList<AssetBean> local;
    for (const SubSpec &spec : specs)
        local.append(subOf(spec));
    for (const QDateTime &now : months) {
        SCOPED_TRACE(now.toString(Qt::ISODate).toStdString());
        EXPECT_DOUBLE_EQ(monthlyActualExpense(local, now), walkedMonthly(local, now));
    }
}

TEST_F(SubscriptionFiguresTest, TotalDailyAndCounts)
{
    const QDateTime now = figAt(2025, 5, 20, 12);
    const QList<AssetBean> rows {
        // 15 Jan..15 May: 5 periods begun; next renewal 15 Jun, 31 days back to 15 May.
        subOf(
            {.price = 31, .date = figAt(2025, 1, 15), .end = figAt(2025, 2, 15), .category = QStringLiteral("Video")}),
        // One-off of 10 days, still running.
        subOf({.price = 20, .date = figAt(2025, 5, 15), .autoRenew = false, .end = figAt(2025, 5, 25)}),
        // Permanent, 100 calendar days ago.
        subOf({.price = 100, .date = DateTimeUtils::addDays(now, -100), .type = 1, .autoRenew = false}),
        // Permanent earlier today: 0 days count as one.
        subOf({.price = 7, .date = figAt(2025, 5, 20, 8), .type = 1, .autoRenew = false}),
        // Permanent later today: not in the daily figure.
        subOf({.price = 9, .date = figAt(2025, 5, 20, 18), .type = 1, .autoRenew = false}),
        // Stopped: no daily figure, not auto-renewing.
        subOf({.price = 5, .date = figAt(2025, 4, 1), .end = figAt(2025, 5, 1), .stop = figAt(2025, 4, 20)}),
    };
    EXPECT_DOUBLE_EQ(totalExpense(rows, now), 31 * 5 + 20 + 100 + 7 + 9 + 5);
    EXPECT_DOUBLE_EQ(dailyAverageExpense(rows, now), 31.0 / 31 + 20.0 / 10 + 100.0 / 100 + 7);
    EXPECT_EQ(autoRenewSubscriptions(rows), 1);
    EXPECT_FALSE(hasMultiCurrency(rows));
}

TEST_F(SubscriptionFiguresTest, CurrenciesConvertOnlyWhenSeveralAreUsed)
{
    const QDateTime now = figAt(2025, 5, 20, 12);
    QList<AssetBean> rows {
        subOf({.price = 10, .date = figAt(2025, 5, 1), .type = 1, .currency = QStringLiteral("USD")})};
    EXPECT_FALSE(hasMultiCurrency(rows));
    EXPECT_DOUBLE_EQ(totalExpense(rows, now, subRates), 10);
    rows.append(subOf({.price = 3, .date = figAt(2025, 5, 1), .type = 1, .currency = QStringLiteral("CNY")}));
    EXPECT_TRUE(hasMultiCurrency(rows));
    EXPECT_DOUBLE_EQ(totalExpense(rows, now, subRates), 20 + 3);
    EXPECT_DOUBLE_EQ(monthlyActualExpense(rows, now, subRates), 23);
    // A rate that is not positive counts as 1.
    EXPECT_DOUBLE_EQ(totalExpense(rows, now, [](const QString &) { return 0.0; }), 13);
}

TEST_F(SubscriptionFiguresTest, ExpiringSoonEndsBeforeTheSameClockTimeSevenDaysOn)
{
    const QDateTime now = figAt(2025, 5, 20, 12);
    // Next renewal 27 May 11:00: 6 days 23 hours away.
    const AssetBean soon = subOf({.date = figAt(2025, 4, 27, 11)});
    // Exactly 7 days away at the same clock time.
    const AssetBean seven = subOf({.date = figAt(2025, 4, 27, 12)});
    const AssetBean oneOffPast = subOf({.date = figAt(2025, 4, 1), .autoRenew = false, .end = figAt(2025, 5, 19)});
    const QList<AssetBean> found = expiringSoon({soon, seven, oneOffPast}, now);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().date, soon.date);
}

TEST_F(SubscriptionFiguresTest, PieSlicesByFirstKeyAboveZero)
{
    const QDateTime now = figAt(2025, 5, 20, 12);
    const QList<AssetBean> one {
        subOf({.price = 10, .date = figAt(2025, 5, 1), .type = 1, .category = QStringLiteral("Music")}),
        // Starts next week: nothing begun.
        subOf({.price = 50, .date = figAt(2025, 5, 27), .category = QStringLiteral("Cloud")}),
    };
    const QList<PieChartItem> single = pieChartItems(one, now);
    ASSERT_EQ(single.size(), 1);
    EXPECT_EQ(single.first().name, QStringLiteral("Music"));
    EXPECT_EQ(single.first().id, 1);
    EXPECT_DOUBLE_EQ(single.first().percentage, 1.0);
    EXPECT_EQ(single.first().percentageDesc(), QStringLiteral("100%"));

    const QList<AssetBean> three {
        subOf({.price = 10, .date = figAt(2025, 5, 1), .type = 1, .category = QStringLiteral("A")}),
        subOf({.price = 0, .date = figAt(2025, 5, 1), .type = 1, .category = QStringLiteral("B")}),
        subOf({.price = 30, .date = figAt(2025, 5, 1), .type = 1, .category = QStringLiteral("C")}),
        subOf({.price = 40, .date = figAt(2025, 5, 1), .type = 1, .category = QStringLiteral("A")}),
    };
    const QList<PieChartItem> items = pieChartItems(three, now);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].id, 1);
    EXPECT_EQ(items[1].id, 3);
    EXPECT_DOUBLE_EQ(items[0].value, 50);
    EXPECT_DOUBLE_EQ(items[1].percentage, 0.375);
    EXPECT_EQ(items[1].percentageDesc(), QStringLiteral("37.5%"));
    const QList<QColor> palette = PieChartItem::palette(2);
    EXPECT_EQ(items[0].color, palette[0]);
    EXPECT_EQ(items[1].color, palette[1]);
    EXPECT_TRUE(pieChartItems({}, now).isEmpty());
}

} // namespace
