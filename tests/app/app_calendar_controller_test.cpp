/*
 * Checks calendar settings, row heights, tint strengths and month arithmetic, mostly through
 * tables of inputs and expected results. The controller tests write into the profile of the shared
 * DataCenter instance and then ask the controller. Nothing here puts the former settings back, so
 * a test sets the values it depends on or reads the current ones first. The date and tint checks
 * call plain functions with all their input passed in.
 */
#include "app/app_calendar_controller.h"

#include "app/data_center.h"
#include "app/profile_sync.h"
#include "core/controllers/user_controller.h"
#include "support/await_task.h"
#include "support/signed_in_user.h"
#include "support/test_environment.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

// Edits a copy of the profile and stores it whole; without the final set() the change would stay
// in the copy.
void setCalendarSetting(const std::function<void(BillSetting &)> &change)
{
    ProfileBean profile = DataCenter::instance().profile().get();
    change(profile.bill_setting);
    DataCenter::instance().profile().set(profile);
}

TEST(AppCalendarController, TheWeekStartsOnTheProfilesDaySundayOutsideOneToSeven)
{
    const struct
    {
        int stored;
        int start;
        // Days run from 1 for Monday to 7 for Sunday, and the row wraps after 7: a start of 3
        // gives 3 to 7, then 1 and 2.
        QList<int> row;
    } cases[] = {
        {1, 1, {1, 2, 3, 4, 5, 6, 7}}, {3, 3, {3, 4, 5, 6, 7, 1, 2}}, {6, 6, {6, 7, 1, 2, 3, 4, 5}},
        {7, 7, {7, 1, 2, 3, 4, 5, 6}}, {0, 7, {7, 1, 2, 3, 4, 5, 6}}, {8, 7, {7, 1, 2, 3, 4, 5, 6}},
        {-1, 7, {7, 1, 2, 3, 4, 5, 6}},
    };
    // Made once, before any setting is written, so the cases pass only if the controller reads the
    // profile at each call.
    const AppCalendarController controller;
    for (const auto &c : cases) {
        setCalendarSetting([&](BillSetting &s) { s.calendarStartDay = c.stored; });
        EXPECT_EQ(controller.startingDayOfWeek(), c.start) << c.stored;
        EXPECT_EQ(controller.weekdayNumber(), c.start) << c.stored;
        EXPECT_EQ(controller.weekdayRow(), c.row) << c.stored;
    }
    EXPECT_EQ(AppCalendarController::weekdayShortTitle(7), QStringLiteral("日"));
    EXPECT_EQ(AppCalendarController::weekdayShortTitle(1), QStringLiteral("一"));
}

// The heights for mode 0 fit (width - 94) / 7 held between 58 and 70: 570 gives 476 / 7 = 68,
// while 584 and 500 land exactly on the two limits. The wider and narrower widths check that the
// height stops there.
TEST(AppCalendarController, RowHeightFollowsTheWindowAndTheDataMode)
{
    const struct
    {
        int mode;
        double width;
        double height;
    } cases[] = {
        {0, 1237, 70}, {0, 584, 70}, {0, 500, 58}, {0, 150, 58}, {0, 570, 68},
        {1, 1237, 60}, {3, 1237, 60}, {2, 304, 40},
    };
    const AppCalendarController controller;
    for (const auto &c : cases) {
        setCalendarSetting([&](BillSetting &s) { s.showHotmap = c.mode; });
        EXPECT_DOUBLE_EQ(controller.rowHeight(c.width), c.height) << c.mode << " " << c.width;
    }
    // Stored modes beyond either end, here 7 and -1, both read as 3.
    setCalendarSetting([](BillSetting &s) { s.showHotmap = 7; });
    EXPECT_EQ(controller.hotMapValueName(), 3);
    setCalendarSetting([](BillSetting &s) { s.showHotmap = -1; });
    EXPECT_EQ(controller.hotMapValueName(), 3);
}

TEST(AppCalendarController, AlphaFollowsTheMonthsRanges)
{
    auto rangeOf = [](QList<double> incomes, QList<double> payouts) {
        return IncomeRange::fromDays(incomes, payouts);
    };
    // One income day among expense-only days: the 100 is a top outlier, the
    // kept range is 0 to 0, and the day lies above it.
    const IncomeRange oneIncome = rangeOf({100, 0, 0, 0}, {0, 10, 20, 30});
    EXPECT_EQ(oneIncome.maxIncome, 0);
    EXPECT_EQ(oneIncome.minIncome, 0);
    // 100, 100 and 5: the 5 is dropped as a bottom outlier.
    const IncomeRange incomes = rangeOf({100, 100, 5}, {0, 0, 0});
    EXPECT_EQ(incomes.maxIncome, 100);
    EXPECT_EQ(incomes.minIncome, 100);
    // Balances 100, 90, 80 and -5: the -5 is dropped, the smallest kept is positive.
    const IncomeRange balances = rangeOf({100, 90, 80, 0}, {0, 0, 0, 5});
    EXPECT_EQ(balances.maxBalance, 100);
    EXPECT_EQ(balances.minBalance, 80);
    // Lists pair up by day, so the balances here are 10 - 40, 20 - 20 and 30 - 60, a range of -30
    // to 0.
    const IncomeRange spread = rangeOf({10, 20, 30}, {40, 20, 60});

    const struct
    {
        const char *name;
        // 0 looks at the balance, 1 at income and 2 at expense.
        int kind;
        IncomeRange range;
        double amount;
        // Incomes and expenses inside the range run from 0.15 to 0.6: 20 in 10 to 30 is halfway,
        // 0.375. Above the range, or where its ends coincide, 0.8 is expected; below it 0.1, and
        // for practically zero amounts 0. Balances are measured from zero instead: 50 against a
        // top of 100 gives one half although the smallest kept balance is 80, and -20 against -30
        // gives two thirds.
        double alpha;
    } cases[] = {
        {"single income day", 1, rangeOf({50}, {0}), 50, 0.8},
        {"top outlier", 1, oneIncome, 100, 0.8},
        {"equal kept incomes", 1, incomes, 100, 0.8},
        {"bottom outlier", 1, incomes, 5, 0.15 - 0.05},
        {"inside the range", 1, spread, 20, 0.15 + 0.45 * 0.5},
        {"the range's low end", 1, spread, 10, 0.15},
        {"the range's high end", 2, spread, 60, 0.6},
        {"expense below", 2, spread, 1, 0.15 - 0.05},
        {"zero income", 1, spread, 0, 0},
        {"nearly zero", 2, spread, 0.0000005, 0},
        {"balance zero", 0, balances, 0, 0},
        {"balance top", 0, balances, 100, 0.6},
        {"balance half", 0, balances, 50, 0.15 + 0.45 * 0.5},
        {"negative balance, positive kept range", 0, balances, -5, 0.15},
        {"negative balance", 0, spread, -20, 0.15 + 0.45 * (20.0 / 30.0)},
        {"balance over an empty range", 0, IncomeRange {}, 12.5, 0.8},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(getAlphaWithAmount(c.kind, c.range, c.amount), c.alpha) << c.name;
    // EXPECT_DOUBLE_EQ accepts neighbouring doubles, so only this exact comparison tells the
    // computed difference from a literal 0.1.
    EXPECT_EQ(getAlphaWithAmount(1, incomes, 5), 0.09999999999999999) << "the doubles' difference, as it stands";
    // The pane tints balances at 0.6 of the intensity.
    EXPECT_DOUBLE_EQ(0.6 * getAlphaWithAmount(0, balances, 100), 0.36);
}

TEST(AppCalendarController, ChoicesEqualToTheSettingStoreAndSendNothing)
{
    int sent = 0;
    QList<Json> bodies;
    DataCenter::instance().profileSync().setProfileSender([&](Json body) -> QCoro::Task<std::pair<bool, QString>> {
        ++sent;
        bodies.append(body);
        co_return std::pair<bool, QString> {true, QString()};
    });
    signInForTest(7);
    int changes = 0;
    QObject context;
    // Registered after the sign-in, so profile changes made by signing in are not counted.
    DataCenter::instance().profile().listen(&context, [&](const ProfileBean &) { ++changes; });

    AppCalendarController controller;
    const BillSetting start = DataCenter::instance().profile().get().bill_setting;
    controller.onHotMapTap(start.showHotmap);
    controller.onHotMapTap(std::nullopt);
    controller.onCalendarFormatTap(start.calendarFormat);
    controller.onCalendarFormatTap(std::nullopt);
    // Uses the day the controller reports, not the stored field, because a stored value outside 1
    // to 7 is shown as 7.
    controller.onStartingDayOfWeekTap(controller.startingDayOfWeek());
    controller.onStartingDayOfWeekTap(std::nullopt);
    // 9 is no weekday; the tap must be ignored, not stored and later read as 7.
    controller.onStartingDayOfWeekTap(9);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(sent, 0);

    // Three sends are expected below, which needs each of these choices to differ from the setting
    // it replaces.
    controller.onHotMapTap(2);
    controller.onCalendarFormatTap(CalendarFormat::week);
    controller.onStartingDayOfWeekTap(1);
    const BillSetting now = DataCenter::instance().profile().get().bill_setting;
    EXPECT_EQ(now.showHotmap, 2);
    EXPECT_EQ(now.calendarFormat, CalendarFormat::week);
    EXPECT_EQ(now.calendarStartDay, 1);
    // The settings are checked directly after the taps, whereas the sends get event-loop time to
    // arrive.
    EXPECT_TRUE(processEventsUntil([&] { return sent == 3; }));
    // Ends the test here if nothing was sent, since last() must not be called on an empty list.
    ASSERT_FALSE(bodies.isEmpty());
    EXPECT_TRUE(bodies.last().contains("bill_setting"));

    signInForTest(0);
    // The sender refers to sent and bodies in this function, so it is replaced before they go out
    // of scope.
    DataCenter::instance().profileSync().setProfileSender({});
}

// A day the target month lacks becomes that month's last day instead of spilling into the next: 31
// January plus one month is 29 February in 2024 and 28 February in 2023. Steps may be negative,
// cross a year or span twelve months.
TEST(CalendarDays, MonthStepsKeepTheDayWithinTheTargetMonth)
{
    const struct
    {
        QDate from;
        int delta;
        QDate to;
    } cases[] = {
        {QDate(2024, 1, 31), 1, QDate(2024, 2, 29)},  {QDate(2023, 1, 31), 1, QDate(2023, 2, 28)},
        {QDate(2023, 1, 31), -1, QDate(2022, 12, 31)}, {QDate(2023, 12, 15), 1, QDate(2024, 1, 15)},
        {QDate(2024, 1, 15), -1, QDate(2023, 12, 15)}, {QDate(2024, 3, 31), -1, QDate(2024, 2, 29)},
        {QDate(2024, 5, 31), 1, QDate(2024, 6, 30)},   {QDate(2024, 2, 29), 12, QDate(2025, 2, 28)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CalendarDays::addMonthsClamped(c.from, c.delta), c.to) << c.from.toString().toStdString() << " " << c.delta;
}

// A past month counts in full, the current one up to today whichever day is focused (31 March
// gives 10), and a later one gives 0, which a caller must not divide by.
TEST(CalendarDays, DailyAverageCountsCalendarDays)
{
    const QDate today(2024, 3, 10);
    const struct
    {
        QDate focused;
        int days;
    } cases[] = {
        {QDate(2024, 2, 14), 29}, {QDate(2023, 2, 1), 28}, {QDate(2024, 3, 31), 10},
        {QDate(2024, 4, 1), 0},   {QDate(2025, 1, 1), 0},  {QDate(2023, 12, 5), 31},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CalendarDays::averageDayCount(c.focused, today), c.days) << c.focused.toString().toStdString();
    EXPECT_EQ(CalendarDays::averageDayCount(QDate(2024, 3, 1), QDate(2024, 3, 1)), 1) << "the first divides by 1";
    // Both bounds are local starts of day, and December's end falls in the next year.
    EXPECT_EQ(CalendarDays::monthBegin(QDate(2024, 12, 9)), QDate(2024, 12, 1).startOfDay());
    EXPECT_EQ(CalendarDays::nextMonthBegin(QDate(2024, 12, 9)), QDate(2025, 1, 1).startOfDay());
}

} // namespace
