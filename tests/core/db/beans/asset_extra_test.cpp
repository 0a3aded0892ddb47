// The keys of the extra map with their defaults and remove rules, the texts
// derived from them, the renewal arithmetic of subscriptions and the state of
// gold holdings.
#include "common/clock.h"
#include "common/color_ext.h"
#include "common/errors.h"
#include "core/db/beans/asset_bean.h"
#include "core/db/beans/asset_extra.h"
#include "support/scoped_time_zone.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <functional>

using Json = nlohmann::ordered_json;

namespace {

// Builds the moment in the process's local time zone, so the same arguments name another instant
// once a ScopedTimeZone is in force. Code that needs a certain zone must install it before calling
// this.
QDateTime extraAt(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime);
}

// Json::parse throws on malformed text, so a typing error in a map literal ends the test with an
// exception instead of yielding an empty record.
SubscriptionExtra subscription(const char *map)
{
    return SubscriptionExtra(Json::parse(map));
}

// Runs each setter on a map that already holds the key. Three outcomes are told apart: a new
// value, a removed key, and a key kept with an explicit null. The four subscription setters at the
// end of the table (auto, stopDate, rbid, notification) take the third way when given nothing,
// while the others drop the key.
TEST(AssetExtraTest, SettersStoreOrRemoveTheirKeys)
{
    using Setter = std::function<void(AssetExtra &)>;
    // Captured by reference in the usedEndDate case and also used for its expected milliseconds,
    // so it has to outlive the loop that calls the setters.
    const QDateTime usedUp = extraAt(2024, 3, 1, 8);
    const struct
    {
        const char *name;
        const char *key;
        // Chosen to differ from the expected result, so a setter that does nothing fails. For
        // avg_mode 0 the map starts with 2, and for the default 1 it also starts with 2 and must
        // end without the key.
        Json preset;
        // Takes the base type so that one table serves all the classes. Cases for gold or
        // subscription keys cast down by reference, which throws std::bad_cast when the loop hands
        // them the wrong kind of object.
        Setter set;
        // Absent: the key is removed.
        std::optional<Json> stored;
    } cases[] = {
        {"count_avg value", "count_avg", 1.0, [](AssetExtra &e) { e.setCountAvg(2.5); }, Json(2.5)},
        {"count_avg near zero", "count_avg", 1.0, [](AssetExtra &e) { e.setCountAvg(0.0000005); }, {}},
        {"count_avg none", "count_avg", 1.0, [](AssetExtra &e) { e.setCountAvg(std::nullopt); }, {}},
        {"usedEndDate value", "usedEndDate", 1, [&](AssetExtra &e) { e.setUsedEndDate(usedUp); },
         Json(usedUp.toMSecsSinceEpoch())},
        {"usedEndDate none", "usedEndDate", 1, [](AssetExtra &e) { e.setUsedEndDate(std::nullopt); }, {}},
        {"custom_fields value", "custom_fields", Json::object({{"a", 1}}),
         [](AssetExtra &e) {
             e.setCustomFields(Json::object({{"色", "红"}}));
         },
         Json::object({{"色", "红"}})},
        {"custom_fields empty",
         "custom_fields",
         Json::object({{"a", 1}}),
         [](AssetExtra &e) { e.setCustomFields(Json::object()); },
         {}},
        {"unit value", "unit", "台", [](AssetExtra &e) { e.setUnit(QStringLiteral("瓶")); }, Json("瓶")},
        {"unit empty", "unit", "台", [](AssetExtra &e) { e.setUnit(QString()); }, {}},
        {"avg_mode 2", "avg_mode", 0, [](AssetExtra &e) { e.setAvgMode(2); }, Json(2)},
        {"avg_mode 0", "avg_mode", 2, [](AssetExtra &e) { e.setAvgMode(0); }, Json(0)},
        {"avg_mode default", "avg_mode", 2, [](AssetExtra &e) { e.setAvgMode(1); }, {}},
        {"quick_use_mode 0", "quick_use_mode", 1, [](AssetExtra &e) { e.setQuickUseMode(0); }, Json(0)},
        {"quick_use_mode default", "quick_use_mode", 1, [](AssetExtra &e) { e.setQuickUseMode(-1); }, {}},
        {"quick_use_step 0.5", "quick_use_step", 2.0, [](AssetExtra &e) { e.setQuickUseStep(0.5); }, Json(0.5)},
        {"quick_use_step 1", "quick_use_step", 2.0, [](AssetExtra &e) { e.setQuickUseStep(1.0); }, {}},
        {"quick_use_step 0", "quick_use_step", 2.0, [](AssetExtra &e) { e.setQuickUseStep(0.0); }, {}},
        {"quick_use_step negative", "quick_use_step", 2.0, [](AssetExtra &e) { e.setQuickUseStep(-3.0); }, {}},
        {"target_mode 3", "target_mode", 1, [](AssetExtra &e) { e.setTargetMode(3); }, Json(3)},
        {"target_mode default", "target_mode", 1, [](AssetExtra &e) { e.setTargetMode(0); }, {}},
        {"target_days 30", "target_days", 5, [](AssetExtra &e) { e.setTargetDays(30); }, Json(30)},
        {"target_days default", "target_days", 5, [](AssetExtra &e) { e.setTargetDays(0); }, {}},
        {"target_amount value", "target_amount", 1.0, [](AssetExtra &e) { e.setTargetAmount(2.5); }, Json(2.5)},
        {"target_amount zero", "target_amount", 1.0, [](AssetExtra &e) { e.setTargetAmount(0.0); }, {}},
        {"period value", "period", "1,3", [](AssetExtra &e) { e.setPeriod(QStringLiteral("2,3")); }, Json("2,3")},
        {"period empty", "period", "1,3", [](AssetExtra &e) { e.setPeriod(QString()); }, {}},
        {"period none", "period", "1,3", [](AssetExtra &e) { e.setPeriod(std::nullopt); }, {}},
        {"mode", "mode", 0, [](AssetExtra &e) { dynamic_cast<GoldExtra &>(e).setMode(1); }, Json(1)},
        {"service_fee value", "service_fee", 3.0,
         [](AssetExtra &e) { dynamic_cast<GoldExtra &>(e).setServiceFee(12.5); }, Json(12.5)},
        {"service_fee zero",
         "service_fee",
         3.0,
         [](AssetExtra &e) { dynamic_cast<GoldExtra &>(e).setServiceFee(0.0000001); },
         {}},
        {"service_fee none",
         "service_fee",
         3.0,
         [](AssetExtra &e) { dynamic_cast<GoldExtra &>(e).setServiceFee(std::nullopt); },
         {}},
        {"transactions empty",
         "transactions",
         Json::array({Json::object({{"id", "a"}})}),
         [](AssetExtra &e) { dynamic_cast<GoldExtra &>(e).setTransactions({}); },
         {}},
        {"auto none", "auto", true,
         [](AssetExtra &e) { dynamic_cast<SubscriptionExtra &>(e).setAutoRenew(std::nullopt); }, Json(nullptr)},
        {"stopDate none", "stopDate", 1,
         [](AssetExtra &e) { dynamic_cast<SubscriptionExtra &>(e).setStopDate(std::nullopt); }, Json(nullptr)},
        {"rbid none", "rbid", 4, [](AssetExtra &e) { dynamic_cast<SubscriptionExtra &>(e).setRbid(std::nullopt); },
         Json(nullptr)},
        {"notification none", "notification", Json::object({{"type", "NotifyType.SameDay"}}),
         [](AssetExtra &e) { dynamic_cast<SubscriptionExtra &>(e).setNotification(std::nullopt); }, Json(nullptr)},
    };
    // The preset is a single key, so each case is independent of the others and of the order in
    // the table.
    for (const auto &[name, key, preset, set, stored] : cases) {
        SCOPED_TRACE(name);
        const Json map = Json::object({{key, preset}});
        GoldExtra gold(map);
        SubscriptionExtra renewal(map);
        // Picks the object whose class the setter casts to: mode, service_fee and transactions
        // need the gold one, and the remaining keys run on the subscription. A new gold key must
        // be added to this condition. The casts are needed because the two sibling classes have no
        // common type for the conditional operator.
        AssetExtra &extra = std::string_view(key) == "mode" || std::string_view(key).starts_with("service")
                || std::string_view(key) == "transactions"
            ? static_cast<AssetExtra &>(gold)
            : static_cast<AssetExtra &>(renewal);
        set(extra);
        // An empty optional means that the key must be gone, whereas an optional holding a JSON
        // null means that it must be present with null. The {} entries in the table are the former
        // and Json(nullptr) the latter.
        if (stored) {
            // Presence is checked on its own before the value is read, because a missing key must
            // not pass for a stored null. A failed ASSERT leaves the whole function, so later
            // cases do not run.
            ASSERT_TRUE(extra.map().contains(key));
            EXPECT_EQ(extra.map()[key], *stored);
        } else {
            EXPECT_FALSE(extra.map().contains(key));
        }
    }
}

// The counterpart of the setter table: once a default has removed its key, the getter must give
// that same default back, or a saved record would change its meaning when it is read.
TEST(AssetExtraTest, RemovedKeysReadAsTheirDefaults)
{
    // Holds non-default values for the keys that are reset below. target_amount is left out on
    // purpose of the map, so its getter shows the default of a key that was never there.
    AssetExtra extra(Json::parse(R"({"quick_use_step":2.0,"avg_mode":2,"count_avg":3.0,"target_days":4})"));
    extra.setQuickUseStep(1.0);
    extra.setCountAvg(0.0);
    extra.setTargetDays(0);
    EXPECT_EQ(extra.quickUseStep(), 1.0);
    EXPECT_EQ(extra.countAvg(), 0.0);
    EXPECT_EQ(extra.targetDays(), 0);
    EXPECT_EQ(extra.targetAmount(), 0.0);
    // Zero is a stored value here and not the default, which is 1. The text therefore differs from
    // the one an empty map gives.
    extra.setAvgMode(0);
    EXPECT_EQ(extra.avgModeDesc(), QStringLiteral("不计入1"));
    // The integer 3 is read as the real 3.0, so a step written without a fraction is accepted.
    EXPECT_EQ(AssetExtra(Json::parse(R"({"quick_use_step":3})")).quickUseStep(), 3.0) << "any number";
    EXPECT_TRUE(AssetExtra().customFields().empty());
}

// Kinds are checked when a value is read and not when the record is built: the objects below are
// constructed from bad maps without an exception, and the getters then either throw or fall back.
TEST(AssetExtraTest, WrongKindsFailExceptForDatesAndSubscriptionKeys)
{
    // The getters shared by all assets that throw TypeError for a wrong kind. Each one looks at
    // its own key, so a single bad map can serve them all.
    const std::function<void(const AssetExtra &)> strict[] = {
        [](const AssetExtra &e) { e.targetDays(); },
        [](const AssetExtra &e) { e.avgMode(); },
        [](const AssetExtra &e) { e.unit(); },
        [](const AssetExtra &e) { e.customFields(); },
    };
    // avg_mode 1.5 is a number but not an integer, and that is enough to be refused. recycle and
    // auto are mistyped as well, yet they must not disturb the strict getters.
    const SubscriptionExtra wrong(
        Json::parse(R"({"target_days":"3","avg_mode":1.5,"unit":2,"custom_fields":"x","recycle":"3","auto":"yes"})"));
    for (const auto &read : strict)
        EXPECT_THROW(read(wrong), TypeError);
    // An object where a list is expected is an error and is not taken as a list of one entry.
    EXPECT_THROW(GoldExtra(Json::parse(R"({"transactions":{"id":"a"}})")).transactions(), TypeError);
    // A subscription's keys come back from restored backups too: a mistyped
    // one reads as its default, so one row never fails the list.
    EXPECT_EQ(wrong.recycle(), 3);
    // The text "yes" does not count as true. Without a usable flag the subscription is one that
    // does not renew.
    EXPECT_FALSE(wrong.autoRenew());
    const SubscriptionExtra mistyped(
        Json::parse(R"({"type":"0","rbid":"7","currency":5,"category":[1],"notification":"x"})"));
    // Zero is the type of a periodic subscription, as the texts of ReminderRuleAndTexts show, so a
    // record with an unreadable type is still listed as one.
    EXPECT_EQ(mistyped.type(), 0);
    EXPECT_FALSE(mistyped.rbid());
    EXPECT_EQ(mistyped.currency(), QStringLiteral("CNY"));
    EXPECT_FALSE(mistyped.category());
    EXPECT_FALSE(mistyped.notification());
    // Follows from the defaults above: with no auto flag the subscription is charged once,
    // whatever its cycle, so the count is 1 and nothing throws.
    EXPECT_EQ(mistyped.getTotalPeriods(QDateTime(QDate(2024, 1, 1), QTime(9, 0))), 1);

    // Dates are integers of milliseconds. A fraction, a text or a null reads as no date, also for
    // usedEndDate, which belongs to the shared keys that are otherwise strict.
    const SubscriptionExtra dates(Json::parse(R"({"endDate":1.5,"stopDate":"2024","usedEndDate":null})"));
    EXPECT_FALSE(dates.endDate());
    EXPECT_FALSE(dates.stopDate());
    EXPECT_FALSE(dates.usedEndDate());
    EXPECT_FALSE(AssetExtra(Json::parse(R"({"usedEndDate":"2024-03-01"})")).usedEndDate());
    // 9e30 is far beyond the largest 64-bit integer, about 9.2e18, so it must be turned down
    // before any conversion to milliseconds.
    EXPECT_FALSE(AssetExtra(Json::parse(R"({"usedEndDate":9e30})")).usedEndDate());
}

// Reads the texts from plain maps. Unknown codes are part of the table because stored maps can
// hold them: each text has a fallback, and none of these getters throws for a code out of range.
TEST(AssetExtraTest, QuickUseAverageAndTargetTexts)
{
    const struct
    {
        const char *map;
        // True as soon as a mode other than the default -1 is stored. Mode 4 therefore counts as
        // enabled although its description falls back to the same text as an empty map.
        bool enabled;
        // Mode 1 builds the label from step and unit: 0.5 with 瓶 gives 使用0.5瓶. A missing unit
        // becomes 件, a missing step 1, and 0.12345678 is shortened to six significant digits,
        // 0.123457. Other modes give the fixed text.
        QString button;
        QString quickUse;
        // A missing avg_mode counts as 1, by days of use. Code 2 means by number of uses, while 0
        // and the unknown 5 share one text.
        QString average;
        QString target;
    } cases[] = {
        {"{}", false, QStringLiteral("记1次"), QStringLiteral("不设置"), QStringLiteral("按使用天数"),
         QStringLiteral("不设置")},
        {R"({"quick_use_mode":0,"avg_mode":2,"target_mode":1})", true, QStringLiteral("记1次"),
         QStringLiteral("仅记录使用次数"), QStringLiteral("按次数"), QStringLiteral("日均1")},
        {R"({"quick_use_mode":1,"quick_use_step":0.5,"unit":"瓶","avg_mode":0,"target_mode":2})", true,
         QStringLiteral("使用0.5瓶"), QStringLiteral("使用时同步减少库存"), QStringLiteral("不计入1"),
         QStringLiteral("天数")},
        {R"({"quick_use_mode":1,"target_mode":3})", true, QStringLiteral("使用1件"),
         QStringLiteral("使用时同步减少库存"), QStringLiteral("按使用天数"), QStringLiteral("次均")},
        {R"({"quick_use_mode":1,"quick_use_step":0.12345678,"avg_mode":5,"target_mode":9})", true,
         QStringLiteral("使用0.123457件"), QStringLiteral("使用时同步减少库存"), QStringLiteral("不计入1"),
         QStringLiteral("不设置")},
        {R"({"quick_use_mode":4})", true, QStringLiteral("记1次"), QStringLiteral("不设置"),
         QStringLiteral("按使用天数"), QStringLiteral("不设置")},
    };
    for (const auto &[map, enabled, button, quickUse, average, target] : cases) {
        SCOPED_TRACE(map);
        const AssetExtra extra(Json::parse(map));
        EXPECT_EQ(extra.quickUseEnabled(), enabled);
        EXPECT_EQ(extra.quickUseButtonText(), button);
        EXPECT_EQ(extra.quickUseModeDesc(), quickUse);
        EXPECT_EQ(extra.avgModeDesc(), average);
        EXPECT_EQ(extra.targetModeDesc(), target);
    }
}

// A period is stored as a unit code and a number joined by a comma: "2,3" is three months.
TEST(AssetExtraTest, PeriodTexts)
{
    const struct
    {
        const char *map;
        // Tells whether a period text is stored, not whether it can be read: "x,y" and "2" give
        // true with an empty unit and value.
        bool mode;
        // Codes 1, 2 and 3 are day, month and year. For 0 or 9 the unit is empty but the number is
        // kept, so the two halves are judged separately.
        QString unit;
        QString value;
    } cases[] = {
        {"{}", false, QString(), QString()},
        {R"({"period":"1,10"})", true, QStringLiteral("天"), QStringLiteral("10")},
        {R"({"period":"2,3"})", true, QStringLiteral("月"), QStringLiteral("3")},
        {R"({"period":"3,1"})", true, QStringLiteral("年"), QStringLiteral("1")},
        {R"({"period":"0,5"})", true, QString(), QStringLiteral("5")},
        {R"({"period":"9,5"})", true, QString(), QStringLiteral("5")},
        {R"({"period":"x,y"})", true, QString(), QString()},
        {R"({"period":"2"})", true, QString(), QString()},
    };
    for (const auto &[map, mode, unit, value] : cases) {
        SCOPED_TRACE(map);
        const AssetExtra extra(Json::parse(map));
        EXPECT_EQ(extra.periodMode(), mode);
        EXPECT_EQ(extra.periodUnit(), unit);
        EXPECT_EQ(extra.periodValue(), value);
    }
}

// The result is the first renewal strictly later than now, or the start itself while that is still
// ahead. Each candidate is counted from the start date and not from the previous renewal, so a day
// cut short by a short month returns later: 31 January, 29 February, 31 March.
TEST(SubscriptionExtraTest, NextRenewalStepsFromTheStartDate)
{
    const SubscriptionExtra monthly = subscription(R"({"recycle":3})");
    const SubscriptionExtra quarterly = subscription(R"({"recycle":2})");
    const SubscriptionExtra yearly = subscription(R"({"recycle":1})");
    const struct
    {
        const char *name;
        // Refers to one of the three objects above, which therefore have to stay alive until the
        // loop is done.
        const SubscriptionExtra &extra;
        QDateTime start;
        QDateTime now;
        // For the quarterly case 30 November plus three months is 29 February 2024. When now is
        // exactly that day the renewal counts as past, and six months from the start give 30 May.
        // From the leap day 2024 the yearly dates fall on 28 February until 2028 has a 29th again.
        QDateTime next;
    } cases[] = {
        {"monthly from 31 January", monthly, extraAt(2024, 1, 31, 9), extraAt(2024, 3, 15), extraAt(2024, 3, 31, 9)},
        {"monthly, on a renewal", monthly, extraAt(2024, 1, 31, 9), extraAt(2024, 2, 29, 9), extraAt(2024, 3, 31, 9)},
        {"monthly, start ahead", monthly, extraAt(2024, 5, 1), extraAt(2024, 3, 15), extraAt(2024, 5, 1)},
        {"quarterly from 30 November", quarterly, extraAt(2023, 11, 30), extraAt(2024, 3, 1), extraAt(2024, 5, 30)},
        {"quarterly, on 29 February", quarterly, extraAt(2023, 11, 30), extraAt(2024, 2, 29), extraAt(2024, 5, 30)},
        {"yearly from a leap day", yearly, extraAt(2024, 2, 29), extraAt(2024, 2, 29), extraAt(2025, 2, 28)},
        {"yearly, second", yearly, extraAt(2024, 2, 29), extraAt(2025, 2, 28), extraAt(2026, 2, 28)},
        {"yearly, third", yearly, extraAt(2024, 2, 29), extraAt(2026, 2, 28), extraAt(2027, 2, 28)},
        {"yearly, back to a leap year", yearly, extraAt(2024, 2, 29), extraAt(2027, 2, 28), extraAt(2028, 2, 29)},
    };
    for (const auto &[name, extra, start, now, next] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(extra.getNextRenewDate(start, now), next);
    }

    // Pins the clock, since the call without a second argument takes now from it. The expected
    // date is the one the first row of the table gets by passing 15 March itself.
    const ScopedFixedClock clock(extraAt(2024, 3, 15));
    EXPECT_EQ(monthly.getNextRenewDate(extraAt(2024, 1, 31, 9)), extraAt(2024, 3, 31, 9)) << "now by default";
}

// Cycle 0 has no fixed length. It is the distance in days between the start date and the stored
// end date, so both are needed before a renewal can be computed.
TEST(SubscriptionExtraTest, CustomCycleRepeatsTheFirstPeriodsLength)
{
    const QDateTime start = extraAt(2024, 3, 1, 20);
    SubscriptionExtra custom = subscription(R"({"recycle":0,"auto":true})");
    EXPECT_FALSE(custom.getNextRenewDate(start, extraAt(2024, 3, 2))) << "no end date";
    // An end equal to the start makes a period of zero days. Steps of that size would never get
    // past now, so no date is returned.
    custom.setEndDate(start);
    EXPECT_FALSE(custom.getNextRenewDate(start, extraAt(2024, 3, 2))) << "no length";
    custom.setEndDate(extraAt(2024, 3, 11, 20));
    // Ten-day steps from 1 March at 20:00 give the 11th, 21st and 31st. The 31st is the first
    // after the 26th, and the hour of the start is kept.
    EXPECT_EQ(custom.getNextRenewDate(start, extraAt(2024, 3, 26)), extraAt(2024, 3, 31, 20));
    // Now falls exactly on a renewal, so the following one is returned, as with the calendar
    // cycles.
    EXPECT_EQ(custom.getNextRenewDate(start, extraAt(2024, 3, 11, 20)), extraAt(2024, 3, 21, 20));
    // The optional must be known to hold a rule before the next line dereferences it.
    ASSERT_TRUE(custom.repeat(start));
    EXPECT_EQ(*custom.repeat(start), (RepeatBean {10, RepeatUnit::Day}));

    // Berlin springs forward on 29 March 2026: the ten days hold 239 hours,
    // and still are ten days.
    const ScopedTimeZone zone("Europe/Berlin");
    // Built after the zone is in place, so that midnight here means midnight in Berlin.
    const QDateTime spring = extraAt(2026, 3, 25);
    custom.setEndDate(extraAt(2026, 4, 4));
    // The length must be counted in calendar days: 239 hours divided by 24 would give 9 whole days
    // and lead to 12 April. With ten days the steps are 4 April and then 14 April, the first after
    // the 5th.
    EXPECT_EQ(custom.getNextRenewDate(spring, extraAt(2026, 4, 5)), extraAt(2026, 4, 14));
    EXPECT_EQ(*custom.repeat(spring), (RepeatBean {10, RepeatUnit::Day}));
}

// Ties the end of the running period to the number of periods charged so far. With automatic
// renewal both are measured up to the stop date if there is one, else up to the fixed clock.
TEST(SubscriptionExtraTest, EndDateAndBilledPeriods)
{
    const ScopedFixedClock clock(extraAt(2024, 3, 15, 12));
    const QDateTime start = extraAt(2024, 1, 31);
    const struct
    {
        const char *name;
        const char *map;
        QDateTime start;
        // Empty when the subscription has no end that can be computed; the count beside it is then
        // 1, for the single charge at the start.
        std::optional<QDateTime> end;
        // Counts the started periods. Monthly from 31 January, the clock at 15 March lies in the
        // second one, ending 31 March. A stop on 10 April lies in the third, ending 30 April. A
        // start after the stop gives 0, and its end is the start itself.
        int periods;
    } cases[] = {
        {"monthly until now", R"({"recycle":3,"auto":true})", start, extraAt(2024, 3, 31), 2},
        {"monthly until a stop date", R"({"recycle":3,"auto":true})", start, extraAt(2024, 4, 30), 3},
        {"one-off", R"({"recycle":3,"auto":false})", start, extraAt(2024, 2, 29), 1},
        {"permanent", R"({"type":1,"auto":true})", start, std::nullopt, 1},
        {"starts after the stop", R"({"recycle":3,"auto":true})", extraAt(2024, 5, 1), extraAt(2024, 5, 1), 0},
        {"custom ten days", R"({"recycle":0,"auto":true})", extraAt(2024, 3, 1), extraAt(2024, 3, 21), 2},
        {"custom without length", R"({"recycle":0,"auto":true})", extraAt(2024, 2, 29), std::nullopt, 1},
        {"unknown cycle", R"({"recycle":7,"auto":true})", start, std::nullopt, 1},
    };
    for (const auto &[name, map, from, end, periods] : cases) {
        SCOPED_TRACE(name);
        SubscriptionExtra extra = subscription(map);
        // A view compares the characters, where == on the two const char pointers would compare
        // addresses.
        const std::string_view label(name);
        // The stored end date plays different parts: it sets the length of a custom cycle, it is
        // the answer for a one-off, and it does not decide the result of an automatic monthly
        // renewal, which goes on past 29 February.
        if (label == "custom ten days")
            extra.setEndDate(extraAt(2024, 3, 11));
        else if (label == "custom without length")
            extra.setEndDate(from);
        else
            extra.setEndDate(extraAt(2024, 2, 29));
        // 10 April lies between two renewals and before the 1 May start, so one date serves both
        // cases.
        if (label == "monthly until a stop date" || label == "starts after the stop")
            extra.setStopDate(extraAt(2024, 4, 10));
        EXPECT_EQ(extra.getEndDate(from), end);
        EXPECT_EQ(extra.getTotalPeriods(from), periods);
    }
}

// A reminder can repeat only if the subscription renews automatically and its cycle has a known
// length. The cycle text does not depend on that: a yearly one-off is still described as yearly.
TEST(SubscriptionExtraTest, ReminderRuleAndTexts)
{
    const QDateTime start = extraAt(2024, 3, 1);
    const struct
    {
        const char *map;
        // A quarter is expressed as three months, and a map without recycle gets the monthly rule.
        // Cycle 9 is described as custom but has no rule.
        std::optional<RepeatBean> rule;
        QString cycle;
        QString kind;
    } cases[] = {
        {R"({"recycle":1,"auto":true})", RepeatBean {1, RepeatUnit::Year}, QStringLiteral("按年"),
         QStringLiteral("周期订阅")},
        {R"({"recycle":2,"auto":true})", RepeatBean {3, RepeatUnit::Month}, QStringLiteral("按季"),
         QStringLiteral("周期订阅")},
        {R"({"auto":true})", RepeatBean {1, RepeatUnit::Month}, QStringLiteral("按月"), QStringLiteral("周期订阅")},
        {R"({"recycle":0,"auto":true,"endDate":null})", std::nullopt, QStringLiteral("自定义"),
         QStringLiteral("周期订阅")},
        {R"({"recycle":1})", std::nullopt, QStringLiteral("按年"), QStringLiteral("一次性费用")},
        {R"({"recycle":9,"auto":true})", std::nullopt, QStringLiteral("自定义"), QStringLiteral("周期订阅")},
        {R"({"type":1,"auto":false})", std::nullopt, QStringLiteral("按月"), QStringLiteral("永久有效")},
        {R"({"type":2})", std::nullopt, QStringLiteral("按月"), QStringLiteral("--")},
    };
    for (const auto &[map, rule, cycle, kind] : cases) {
        SCOPED_TRACE(map);
        const SubscriptionExtra extra = subscription(map);
        EXPECT_EQ(extra.repeat(start), rule);
        EXPECT_EQ(extra.recycleDescription(), cycle);
        EXPECT_EQ(extra.typeDescription(), kind);
    }

    SubscriptionExtra earlier = subscription(R"({"recycle":0,"auto":true})");
    // 20 February lies before the start. The leap year 2024 makes the distance to 1 March ten
    // days, and the sign is dropped.
    earlier.setEndDate(extraAt(2024, 2, 20));
    EXPECT_EQ(earlier.repeat(start), (RepeatBean {10, RepeatUnit::Day})) << "either order";
    const SubscriptionExtra permanent = subscription(R"({"type":1})");
    // A permanent subscription never renews, although its map has no cycle and would otherwise
    // read as monthly.
    EXPECT_FALSE(permanent.getNextRenewDate(start, extraAt(2024, 3, 2)));

    SubscriptionExtra reminded;
    reminded.setNotification(NotifyBean {QTime(8, 5), NotifyType::Before7, std::nullopt});
    // Hour and minute are written without leading zeros, so 08:05 becomes "8:5". Padding them
    // would change the stored form.
    EXPECT_EQ(reminded.map()["notification"]["time"], "8:5");
    EXPECT_EQ(reminded.notification()->type, NotifyType::Before7);
    reminded.setNotification(std::nullopt);
    // The setter leaves a null under the key, and the getter has to read that as no reminder.
    EXPECT_FALSE(reminded.notification());
}

// Status is decided in order: not gold, archived, then by what remains of the 20 units. Only when
// nothing remains does the kind of the last transaction choose between sold, given away and
// cleared.
TEST(GoldExtraTest, StatusTextAndColour)
{
    const char *gift = R"({"transactions":[{"id":"a","type":1},{"id":"b","type":2}]})";
    // The last entry has no type and so counts as a sale, which is the default. In the gift list
    // the first entry is a sale and the last a gift, showing that the last one decides.
    const char *sale = R"({"transactions":[{"id":"a","type":2},{"id":"b"}]})";
    const char *other = R"({"transactions":[{"id":"a","type":3}]})";
    const struct
    {
        const char *name;
        qint64 type;
        std::optional<qint64> del;
        // Compared with the quantity of 20 with some tolerance: 19.9999999 leaves 0.0000001 and
        // counts as used up. 25 leaves less than nothing and gets the same status as 20, while 5
        // leaves 15 and ignores the gift in the list.
        std::optional<double> consumed;
        const char *extra;
        QString text;
        quint32 colour;
    } cases[] = {
        {"not gold", 2, std::nullopt, std::nullopt, "{}", QString(), 0xFF9E9E9E},
        {"archived", 1, 1, std::nullopt, "{}", QStringLiteral("已归档"), 0xFF9E9E9E},
        {"held", 1, std::nullopt, std::nullopt, "{}", QStringLiteral("持有中"), 0xFFFF9800},
        {"partly held", 1, std::nullopt, 5.0, gift, QStringLiteral("部分持有"), 0xFFFFC107},
        {"given away", 1, std::nullopt, 20.0, gift, QStringLiteral("已赠送"), 0xFF9C27B0},
        {"sold", 1, std::nullopt, 20.0, sale, QStringLiteral("已卖出"), 0xFF4CAF50},
        {"oversold", 1, std::nullopt, 25.0, sale, QStringLiteral("已卖出"), 0xFF4CAF50},
        {"cleared", 1, std::nullopt, 20.0, "{}", QStringLiteral("已清空"), 0xFF607D8B},
        {"a trace left", 1, std::nullopt, 19.9999999, "{}", QStringLiteral("已清空"), 0xFF607D8B},
        {"unknown last kind", 1, std::nullopt, 20.0, other, QStringLiteral("已清空"), 0xFF607D8B},
    };
    for (const auto &[name, type, del, consumed, extra, text, colour] : cases) {
        SCOPED_TRACE(name);
        AssetBean item;
        item.type = type;
        item.del = del;
        item.quantity = 20;
        item.consumed = consumed;
        const GoldExtra gold(Json::parse(extra));
        EXPECT_EQ(gold.statusDescription(item), text);
        EXPECT_EQ(ColorExt::argb(gold.statusColor(item)), colour);
    }
}

// The id is the one field a transaction must have. The others fall back to defaults, and missing
// texts are written back as explicit nulls.
TEST(GoldExtraTest, TransactionMaps)
{
    const GoldTransaction bare = GoldTransaction::fromJson(Json::parse(R"({"id":"t1"})"));
    EXPECT_EQ(bare.id, QStringLiteral("t1"));
    EXPECT_EQ(bare.type, 1) << "a sale";
    EXPECT_EQ(bare.date.toMSecsSinceEpoch(), 0) << "the epoch";
    EXPECT_EQ(bare.amount, 0.0);
    EXPECT_EQ(bare.quantity, 0.0);
    EXPECT_FALSE(bare.name);
    EXPECT_FALSE(bare.rid);
    // Comparing the text also fixes the order of the keys, which ordered_json keeps as inserted,
    // and the fraction in 0.0.
    EXPECT_EQ(bare.toJson().dump(),
              R"({"id":"t1","type":1,"date":0,"amount":0.0,"quantity":0.0,)"
              R"("name":null,"remark":null,"rid":null})");

    // The quantity is an integer here and still reads as 2.0, unlike the amount of a bill, where
    // an integer is refused.
    const Json full = Json::parse(R"({"id":"t2","type":2,"date":1700000000000,"amount":800.5,"quantity":2,)"
                                  R"("name":"表妹","remark":"生日","rid":12})");
    const GoldTransaction gift = GoldTransaction::fromJson(full);
    EXPECT_EQ(gift.date, QDateTime::fromMSecsSinceEpoch(1700000000000));
    EXPECT_EQ(gift.quantity, 2.0);
    EXPECT_EQ(gift.name, QStringLiteral("表妹"));
    EXPECT_EQ(gift.rid, 12);
    EXPECT_EQ(GoldTransaction::fromJson(gift.toJson()).toJson(), gift.toJson());

    // A missing id, a number and a null are all refused, so a transaction without a usable id
    // cannot enter the list.
    for (const char *broken : {R"({"type":1})", R"({"id":5})", R"({"id":null})"})
        EXPECT_THROW(GoldTransaction::fromJson(Json::parse(broken)), TypeError) << broken;

    GoldExtra holding;
    holding.setTransactions({bare, gift});
    const QList<GoldTransaction> back = holding.transactions();
    // Guards last(), which must not be called on an empty list. Order matters in the round trip
    // because the status of a holding depends on its last entry.
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back.last().remark, QStringLiteral("生日"));
}

} // namespace
