// Items, gold holdings and subscriptions: the extra object by kind, its typed
// accessors and defaults, the map forms, and the values derived from an item.
#include "common/clock.h"
#include "common/color_ext.h"
#include "common/errors.h"
#include "core/db/beans/asset_bean.h"
#include "core/db/beans/asset_extra.h"
#include "core/db/beans/asset_log_bean.h"
#include "core/db/beans/record_equality.h"
#include "support/scoped_time_zone.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

// Pins what an AssetBean reports about itself: typed extra values, JSON forms, and figures worked
// out from its columns, such as days in use, cost, expiry and search hits. Two layers run through
// the tests: the extra text column, and the object extraInfo() parses from it on first use and
// keeps. Setters on that object leave the text alone until flushExtra() writes it, while
// setExtraInfo() replaces both. Results that depend on the current time need a ScopedFixedClock in
// place before the bean is asked. updateTime holds the expiry moment here, and createTime the
// start of the period leading to it.
TEST(AssetBeanTest, ExtraObjectByKind)
{
    AssetBean gold;
    gold.type = 1;
    gold.extra = QStringLiteral("null");
    ASSERT_TRUE(dynamic_cast<GoldExtra *>(gold.extraInfo().get()));
    EXPECT_TRUE(gold.extraInfo()->map().empty());

    AssetBean item;
    item.type = 2;
    item.extra = QStringLiteral("null");
    EXPECT_TRUE(item.extraInfo()->map().empty());
    item.extra = QStringLiteral("[1,2]");
    EXPECT_TRUE(item.extraInfo()->map().empty()) << "kept from the first parse";
    AssetBean list;
    list.type = 3;
    // Valid JSON of the wrong shape gives an empty map as well, and the type alone still decides
    // the class.
    list.extra = QStringLiteral("[1,2]");
    ASSERT_TRUE(dynamic_cast<SubscriptionExtra *>(list.extraInfo().get()));
    EXPECT_TRUE(list.extraInfo()->map().empty());
    EXPECT_EQ(list.extra, QStringLiteral("[1,2]")) << "nothing written back";

    AssetBean phone;
    phone.type = 2;
    phone.extra = QStringLiteral(R"({"unit":"台","avg_mode":2})");
    EXPECT_EQ(phone.extraInfo()->unit(), QStringLiteral("台"));
    EXPECT_EQ(phone.extraInfo()->avgMode(), 2);

    AssetExtra empty;
    // An extra object without entries is stored as an unset column, not as the text {}.
    phone.setExtraInfo(empty);
    EXPECT_FALSE(phone.extra);
    AssetExtra changed;
    changed.setTargetMode(1);
    changed.setTargetAmount(2.5);
    phone.setExtraInfo(changed);
    EXPECT_EQ(phone.extra, QStringLiteral(R"({"target_mode":1,"target_amount":2.5})"));
    EXPECT_EQ(phone.extraInfo()->targetAmount(), 2.5);
}

TEST(AssetBeanTest, DefaultsAndKindNames)
{
    // Const objects built from nothing, so each value checked on them is the getter's fallback for
    // a missing key.
    const AssetExtra item;
    EXPECT_EQ(item.unit(), QStringLiteral("件"));
    EXPECT_EQ(item.avgMode(), 1);
    EXPECT_EQ(item.quickUseMode(), -1);
    EXPECT_EQ(item.quickUseStep(), 1.0);
    EXPECT_EQ(item.targetMode(), 0);
    EXPECT_EQ(item.assetType(), QStringLiteral("其他"));
    const GoldExtra gold;
    EXPECT_EQ(gold.mode(), 0);
    EXPECT_TRUE(gold.transactions().isEmpty());
    const SubscriptionExtra subscription;
    EXPECT_EQ(subscription.type(), 0);
    EXPECT_EQ(subscription.recycle(), 3);
    EXPECT_EQ(subscription.currency(), QStringLiteral("CNY"));
    EXPECT_FALSE(subscription.category());

    AssetBean named;
    named.type = 4;
    EXPECT_EQ(named.typeName(), QStringLiteral("其他"));
    AssetBean custom;
    custom.type = 4;
    custom.extra = QStringLiteral(R"({"assetType":"乐器"})");
    EXPECT_EQ(custom.typeName(), QStringLiteral("乐器"));
    AssetBean medicine;
    medicine.type = 6;
    EXPECT_EQ(medicine.typeName(), QStringLiteral("药品"));
    EXPECT_EQ(AssetType::name(42), QStringLiteral("其他"));
}

TEST(AssetBeanTest, GoldAndSubscriptionValues)
{
    GoldExtra gold;
    GoldTransaction sale;
    sale.id = QStringLiteral("t1");
    sale.type = 1;
    sale.date = QDateTime::fromMSecsSinceEpoch(1700000000000);
    sale.amount = 800.0;
    sale.quantity = 2.0;
    gold.setTransactions({sale});
    gold.setGiver(QStringLiteral("奶奶"));
    const QList<GoldTransaction> back = GoldExtra(gold.map()).transactions();
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back.first().date, sale.date);
    EXPECT_EQ(back.first().amount, 800.0);
    // The first key is id although amount would lead in sorted order: transaction maps keep the
    // order in which they are written.
    EXPECT_EQ(gold.map()["transactions"][0].begin().key(), "id");
    gold.setGiver(std::nullopt);
    EXPECT_EQ(gold.map().count("giver"), 0u);

    SubscriptionExtra subscription;
    subscription.setEndDate(QDateTime::fromMSecsSinceEpoch(1700000000000));
    subscription.setNotification(NotifyBean {QTime(9, 0), NotifyType::Before3, std::nullopt});
    subscription.setAutoRenew(true);
    EXPECT_EQ(subscription.map()["endDate"], 1700000000000);
    EXPECT_EQ(subscription.notification()->type, NotifyType::Before3);
    EXPECT_EQ(subscription.autoRenew(), true);
}

TEST(AssetBeanTest, MapFormsAndPhotos)
{
    AssetBean item;
    item.name = QStringLiteral("n");
    item.photos = QStringLiteral(",a.jpg,,b.jpg");
    // Splitting at the commas yields four pieces, two of them empty, and the empty ones are
    // dropped.
    EXPECT_EQ(item.photoUrls(), QStringList({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
    EXPECT_TRUE(AssetBean().photoUrls().isEmpty());
    const nlohmann::ordered_json json = item.toJson();
    EXPECT_EQ(json.size(), 22u);
    EXPECT_EQ(std::next(json.begin(), 6).key(), "date");
    EXPECT_EQ(std::prev(json.end()).key(), "subcategory");

    AssetLog log;
    log.aid = 2;
    // An untouched cost is written as 0 and true as 1: the map holds numbers, and a JSON boolean
    // would not compare equal.
    EXPECT_EQ(log.toJson()["cost"], 0);
    log.cost = true;
    EXPECT_EQ(log.toJson()["cost"], 1);
    EXPECT_EQ(std::prev(log.toJson().end()).key(), "cost");
}

namespace {

// The figures are read in the local time zone, so a test that switches zones must do so before
// calling this.
QDateTime at(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime);
}

// The instant every computation below is measured from.
const QDateTime kNow = at(2024, 3, 15, 10, 0);

// Fills the raw column only. Nothing is parsed until the extra values are needed, so text that
// isn't JSON can be passed in too.
AssetBean itemWithExtra(qint64 type, const char *extra)
{
    AssetBean item;
    item.type = type;
    item.extra = QString::fromUtf8(extra);
    return item;
}

} // namespace

TEST(AssetBeanTest, DaysInUseAndDailyAverage)
{
    const ScopedFixedClock clock(kNow);
    // Both end days count and the time of day is ignored: 14 March 23:00 to 15 March 00:30 lasts
    // 90 minutes but makes two days. Without an end date the count runs to today. An end before
    // the start gives 0, also for 10 back to 5 March, where the plain sum would be -5 + 1 = -4.
    const struct
    {
        const char *name;
        std::optional<QDateTime> bought;
        std::optional<QDateTime> usedUp;
        int days;
    } cases[] = {
        {"bought today, still in use", at(2024, 3, 15, 8), std::nullopt, 1},
        {"bought late yesterday, used up early today", at(2024, 3, 14, 23), at(2024, 3, 15, 0, 30), 2},
        {"used up the day before it was bought", at(2024, 3, 14), at(2024, 3, 13), 0},
        {"used up long before it was bought", at(2024, 3, 10), at(2024, 3, 5), 0},
        {"nine days", at(2024, 3, 6, 18), at(2024, 3, 14, 7), 9},
        {"no purchase date", std::nullopt, at(2024, 3, 14), 0},
    };
    for (const auto &[name, bought, usedUp, days] : cases) {
        SCOPED_TRACE(name);
        AssetBean item;
        item.date = bought;
        item.totalCost = 300;
        item.adjustCost = -30;
        item.extraInfo()->setUsedEndDate(usedUp);
        EXPECT_EQ(item.usedDays(), days);
        // The cost spread over the days is totalCost plus adjustCost, 300 - 30 = 270, so nine days
        // give 30 a day. Below one day the average is 0 and no division takes place.
        EXPECT_DOUBLE_EQ(item.dailyAvg(), days < 1 ? 0.0 : 270.0 / days);
    }

    AssetBean unadjusted;
    unadjusted.date = at(2024, 3, 6);
    unadjusted.totalCost = 90;
    unadjusted.extraInfo()->setUsedEndDate(at(2024, 3, 14));
    // An adjustCost that was not set counts as 0: 90 over the nine days from 6 to 14 March is 10.
    EXPECT_DOUBLE_EQ(unadjusted.dailyAvg(), 10.0);
}

TEST(AssetBeanTest, TargetProgressByMode)
{
    const ScopedFixedClock clock(kNow);
    // Mode 1 divides the target amount by the daily average, 15 / 30 = 0.5. Mode 2 divides the
    // days in use by target_days, 9 / 18 = 0.5. Mode 3 divides the target amount by count_avg, 5 /
    // 10 = 0.5. A divisor that is missing, zero or negative gives 0, and so does a mode outside
    // these three. The nine days run from 7 to 15 March, both included.
    const struct
    {
        const char *extra;
        double totalCost;
        double progress;
    } cases[] = {
        // Nine days in use at 30 a day.
        {R"({"target_mode":1,"target_amount":15.0})", 270, 0.5},
        {R"({"target_mode":1,"target_amount":15.0})", 0, 0},
        {R"({"target_mode":1,"target_amount":15.0})", -90, 0},
        {R"({"target_mode":2,"target_days":18})", 270, 0.5},
        {R"({"target_mode":2})", 270, 0},
        {R"({"target_mode":3,"target_amount":5.0,"count_avg":10.0})", 270, 0.5},
        // No use recorded yet is not a met target.
        {R"({"target_mode":3,"target_amount":5.0})", 270, 0},
        {R"({"target_mode":3,"target_amount":5.0,"count_avg":-2.0})", 270, 0},
        // A target amount of nothing, or below it, is no progress at all.
        {R"({"target_mode":3,"target_amount":0.0,"count_avg":10.0})", 270, 0},
        {R"({"target_mode":3,"target_amount":-5.0,"count_avg":10.0})", 270, 0},
        {R"({"target_mode":3,"target_amount":0.0000001,"count_avg":10.0})", 270, 0},
        {R"({"target_mode":1,"target_amount":-15.0})", 270, 0},
        {R"({"target_mode":1})", 270, 0},
        {R"({"target_amount":5.0})", 270, 0},
        {R"({"target_mode":7,"target_amount":5.0})", 270, 0},
    };
    for (const auto &[extra, totalCost, progress] : cases) {
        SCOPED_TRACE(extra);
        AssetBean item = itemWithExtra(2, extra);
        item.date = at(2024, 3, 7);
        item.totalCost = totalCost;
        // The comparison tolerates rounding in the last digits only, so 0.0000001 / 10 would not
        // pass as 0; a target that small has to be treated as none.
        EXPECT_DOUBLE_EQ(item.targetProgress(), progress);
    }
}

TEST(AssetBeanTest, ExpiryCountdownColourAndText)
{
    const ScopedFixedClock clock(kNow);
    const quint32 red = 0xFFF44336;
    const quint32 orange = 0xFFFF9800;
    // The remaining days are whole days from 15 March 10:00, cut toward zero, while the text
    // counts calendar days. For 22 March 9:00 that is 6 days and 23 hours, so 6 remain and the
    // text says 7. The colour can't follow the remaining days alone: tomorrow and later today both
    // have 0, yet one is orange and the other red. For past dates the type picks the wording, 过保
    // for type 2 and 过期 for type 7.
    const struct
    {
        const char *name;
        qint64 type;
        std::optional<QDateTime> validTo;
        int remain;
        std::optional<quint32> colour;
        QString text;
    } cases[] = {
        {"tomorrow", 7, at(2024, 3, 16), 0, orange, QStringLiteral("剩1天")},
        {"later today", 7, at(2024, 3, 15, 23), 0, red, QStringLiteral("今天到期")},
        {"earlier today", 7, at(2024, 3, 15, 1), 0, red, QStringLiteral("今天到期")},
        {"device three days ago", 2, at(2024, 3, 12), -3, red, QStringLiteral("过保3天")},
        {"food three days ago", 7, at(2024, 3, 12), -3, red, QStringLiteral("过期3天")},
        {"a week ahead", 6, at(2024, 3, 22, 9), 6, orange, QStringLiteral("剩7天")},
        {"eight days ahead", 6, at(2024, 3, 23, 12), 8, std::nullopt, QStringLiteral("剩8天")},
        {"no expiry", 6, std::nullopt, 0, std::nullopt, QString()},
    };
    for (const auto &[name, type, validTo, remain, colour, text] : cases) {
        SCOPED_TRACE(name);
        AssetBean item;
        item.type = type;
        item.updateTime = validTo;
        EXPECT_EQ(item.remainDays(), remain);
        const std::optional<QColor> shown = item.validToColor();
        // Has to hold before the lines below read *colour, which has no value when no colour is
        // expected.
        ASSERT_EQ(shown.has_value(), colour.has_value());
        if (shown) {
            EXPECT_EQ(ColorExt::argb(*shown), *colour);
        }
        EXPECT_EQ(item.validToDesc(), text);
    }
}

TEST(AssetBeanTest, RemainingDaysFollowTheWallClockOverDaylightSaving)
{
    // Comes before the table, because at() must read the figures there as Berlin time.
    const ScopedTimeZone zone("Europe/Berlin");
    // Berlin springs forward on 29 March 2026 and falls back on 25 October.
    const struct
    {
        // From 28 to 30 March at noon only 47 hours pass, which would cut to one day, but the wall
        // clock has moved by two. In October 48.5 hours pass, yet the wall clock is half an hour
        // short of two days, so one remains.
        QDateTime now;
        QDateTime validTo;
        int remain;
    } cases[] = {
        {at(2026, 3, 28, 12), at(2026, 3, 30, 12), 2},
        {at(2026, 10, 24, 12), at(2026, 10, 26, 11, 30), 1},
        {at(2026, 3, 30, 12), at(2026, 3, 28, 12), -2},
    };
    for (const auto &[now, validTo, remain] : cases) {
        SCOPED_TRACE(now.toString(Qt::ISODate).toStdString());
        // Lives for one pass of the loop, so each case is measured from its own now.
        const ScopedFixedClock clock(now);
        AssetBean item;
        item.updateTime = validTo;
        EXPECT_EQ(item.remainDays(), remain);
    }
}

TEST(AssetBeanTest, ValidToFollowsTheStartAndThePeriod)
{
    AssetBean item = itemWithExtra(6, R"({"period":"2,1"})");
    item.createTime = at(2024, 1, 31, 9);
    item.calulateValidTo();
    // One month after 31 January falls on the last day of February, the 29th in 2024, and the 9:00
    // is kept.
    EXPECT_EQ(item.updateTime, at(2024, 2, 29, 9));

    item.extraInfo()->setPeriod(QStringLiteral("4,1"));
    item.calulateValidTo();
    EXPECT_FALSE(item.updateTime) << "an unreadable period leaves no expiry";

    AssetBean unstarted = itemWithExtra(6, R"({"period":"1,10"})");
    unstarted.updateTime = at(2024, 5, 1);
    // Without a createTime there is nothing to count from, so the stored expiry stays, whereas the
    // unreadable period above cleared it. A bean without a period keeps its expiry too.
    unstarted.calulateValidTo();
    EXPECT_EQ(unstarted.updateTime, at(2024, 5, 1));
    AssetBean withoutPeriod;
    withoutPeriod.createTime = at(2024, 1, 31);
    withoutPeriod.updateTime = at(2024, 5, 1);
    withoutPeriod.calulateValidTo();
    EXPECT_EQ(withoutPeriod.updateTime, at(2024, 5, 1));
}

TEST(AssetBeanTest, KeywordSearch)
{
    AssetBean phone = itemWithExtra(2, R"({"custom_fields":{"颜色":"黑色","容量":256,"二手":true}})");
    phone.name = QStringLiteral("iPhone");
    phone.remark = QStringLiteral("备用机");
    phone.channel = QStringLiteral("京东");
    phone.location = QStringLiteral("书房");
    AssetBean violin = itemWithExtra(4, R"({"assetType":"乐器"})");
    violin.name = QStringLiteral("小提琴");
    // Matching looks for a substring and respects case. Custom fields are searched by name and by
    // value, with numbers and booleans taken as text, so 容量, 256 and true all find the phone. The
    // phone is also found under 其他, which none of its stored values contains; the violin, with its
    // own assetType, is not.
    const struct
    {
        const AssetBean &item;
        QString keyword;
        bool found;
    } cases[] = {
        {phone, QStringLiteral("Phone"), true},  {phone, QStringLiteral("phone"), false},
        {phone, QStringLiteral("备用"), true},   {phone, QStringLiteral("京东"), true},
        {phone, QStringLiteral("书房"), true},   {phone, QStringLiteral("其他"), true},
        {phone, QStringLiteral("黑色"), true},   {phone, QStringLiteral("256"), true},
        {phone, QStringLiteral("true"), true},   {phone, QStringLiteral("容量"), true},
        {phone, QStringLiteral("白色"), false},  {violin, QStringLiteral("乐器"), true},
        {violin, QStringLiteral("其他"), false}, {violin, QStringLiteral("提琴"), true},
    };
    for (const auto &[item, keyword, found] : cases)
        EXPECT_EQ(item.matchKeyword(keyword), found) << qPrintable(item.name) << " / " << qPrintable(keyword);
}

TEST(AssetBeanTest, GoldPictureAndEstimatedValue)
{
    // The picture depends on what is left, quantity minus consumed: 120 - 30 = 90 shows gold3,
    // while 120 - 20 = 100 already shows gold4. An unset consumed counts as 0.
    const struct
    {
        double quantity;
        std::optional<double> consumed;
        const char *picture;
    } pictures[] = {
        {120, 30.0, "assets/images/gold3.webp"},           {120, 20.0, "assets/images/gold4.webp"},
        {0.5, std::nullopt, "assets/images/gold1.webp"},   {10, 0.0, "assets/images/gold2.webp"},
        {49.99, std::nullopt, "assets/images/gold2.webp"}, {500, std::nullopt, "assets/images/gold5.webp"},
    };
    for (const auto &[quantity, consumed, picture] : pictures) {
        AssetBean gold;
        gold.type = 1;
        gold.quantity = quantity;
        gold.consumed = consumed;
        EXPECT_EQ(gold.goldAsset(), QLatin1String(picture)) << quantity;
    }

    AssetBean gold = itemWithExtra(1,
                                   R"({"transactions":[{"id":"a","type":1,"amount":800.0},)"
                                   R"({"id":"b","type":2,"amount":50.0},{"id":"c","amount":200.0}]})");
    gold.quantity = 20;
    gold.consumed = 5;
    // The 15 left at 500 each make 7500. Added to that are the type 1 amount of 800 and the 200 of
    // the entry without a type, but not the 50 of type 2, which gives 8500.
    EXPECT_DOUBLE_EQ(gold.cacluteEstimatedAmount(500), 1000 + 15 * 500);
    AssetBean item;
    item.quantity = 2;
    EXPECT_DOUBLE_EQ(item.cacluteEstimatedAmount(10), 20);
}

TEST(AssetBeanTest, SubscriptionTotalCost)
{
    const ScopedFixedClock clock(kNow);
    // Each period that has started costs 30. Without a stopDate the count ends at the fixed clock,
    // 15 March, so 31 January and 29 February make 60. The stopDate in April lets 31 March count
    // as well, although it lies after that clock, and the total is 90. One payment is charged when
    // auto is false, when type is 1 or when there is no purchase date. Subscription type 5 gives
    // 0, and so does a bean whose own type isn't 3.
    const struct
    {
        qint64 itemType;
        const char *extra;
        std::optional<QDateTime> bought;
        double total;
    } cases[] = {
        // 31 January, 29 February and 31 March start before renewal stops on 10 April.
        {3, R"({"auto":true,"recycle":3,"stopDate":1712707200000})", at(2024, 1, 31), 90},
        {3, R"({"auto":true,"recycle":3})", at(2024, 1, 31), 60},
        {3, R"({"auto":false})", at(2024, 1, 31), 30},
        {3, R"({"type":1,"auto":true})", at(2024, 1, 31), 30},
        {3, R"({"type":5})", at(2024, 1, 31), 0},
        {3, R"({"auto":true})", std::nullopt, 30},
        {2, R"({"auto":true})", at(2024, 1, 31), 0},
    };
    for (const auto &[itemType, extra, bought, total] : cases) {
        SCOPED_TRACE(extra);
        AssetBean subscription = itemWithExtra(itemType, extra);
        subscription.unitPrice = 30;
        subscription.date = bought;
        EXPECT_DOUBLE_EQ(subscription.cacluteSubscriptionTotalCost(), total);
    }
}

TEST(AssetBeanTest, ExtraChangesReachTheColumnOnlyWhenFlushed)
{
    AssetBean phone = itemWithExtra(2, R"({"unit":"台"})");
    phone.name = QStringLiteral("手机");
    phone.extraInfo()->setTargetMode(2);
    EXPECT_EQ(phone.extra, QStringLiteral(R"({"unit":"台"})"));

    const AssetBean copied = phone.copy();
    // Equality holds although phone has an unsaved target mode, so the comparison doesn't take the
    // kept extra object into account.
    EXPECT_TRUE(copied == phone) << "every column copied";
    EXPECT_EQ(copied.extraInfo()->targetMode(), 0) << "the copy reads the stored text";
    EXPECT_EQ(copied.extraInfo()->unit(), QStringLiteral("台"));

    AssetBean assigned = phone;
    EXPECT_EQ(assigned.extraInfo()->targetMode(), 2) << "a plain copy keeps unsaved changes";
    assigned.extraInfo()->setUnit(QStringLiteral("部"));
    EXPECT_EQ(phone.extraInfo()->unit(), QStringLiteral("台")) << "copies never share their extra values";
    assigned = copied;
    EXPECT_EQ(assigned.extraInfo()->targetMode(), 0);

    phone.flushExtra();
    EXPECT_EQ(phone.extra, QStringLiteral(R"({"unit":"台","target_mode":2})"));

    AssetBean untouched = itemWithExtra(2, "not json");
    // Parsing here first would risk replacing text that can't be read with an empty value, and the
    // column content would be lost.
    untouched.flushExtra();
    EXPECT_EQ(untouched.extra, QStringLiteral("not json")) << "nothing parsed, nothing written";
}

TEST(AssetBeanTest, LogEntriesFromMaps)
{
    const AssetLog full = AssetLog::fromJson(nlohmann::ordered_json::parse(
        R"({"alid":3,"aid":2,"type":2,"date":1700000000000,"amount":5,"quantity":1.5,"reason":"用完",)"
        R"("remark":null,"extra":"{}","photos":"a.jpg","rid":9,"cost":1})"));
    EXPECT_EQ(full.alid, 3);
    EXPECT_EQ(full.aid, 2);
    EXPECT_EQ(full.type, 2);
    EXPECT_EQ(full.date, QDateTime::fromMSecsSinceEpoch(1700000000000));
    EXPECT_EQ(full.amount, 5.0);
    EXPECT_EQ(full.quantity, 1.5);
    EXPECT_EQ(full.reason, QStringLiteral("用完"));
    EXPECT_FALSE(full.remark);
    EXPECT_EQ(full.extra, QStringLiteral("{}"));
    EXPECT_EQ(full.photos, QStringLiteral("a.jpg"));
    EXPECT_EQ(full.rid, 9);
    EXPECT_EQ(full.cost, true);
    EXPECT_EQ(AssetLog::fromJson(full.toJson()).toJson(), full.toJson());

    // Only aid and type are required; amount and quantity fall back to 0, and alid and date stay
    // unset.
    const AssetLog minimal = AssetLog::fromJson(nlohmann::ordered_json::parse(R"({"aid":1,"type":1,"cost":0})"));
    EXPECT_FALSE(minimal.alid);
    EXPECT_FALSE(minimal.date);
    EXPECT_EQ(minimal.amount, 0.0);
    EXPECT_EQ(minimal.quantity, 0.0);
    EXPECT_EQ(minimal.cost, false);
    EXPECT_FALSE(AssetLog::fromJson(nlohmann::ordered_json::parse(R"({"aid":1,"type":1})")).cost);

    // All three texts are valid JSON, so the TypeError comes from fromJson() and not from the
    // parser. The last one shows that a number given as a string is not converted.
    for (const char *broken : {R"({"type":1})", R"({"aid":1})", R"({"aid":1,"type":"2"})"})
        EXPECT_THROW(AssetLog::fromJson(nlohmann::ordered_json::parse(broken)), TypeError) << broken;

    const AssetLog moved = full.copyWith(at(2024, 1, 2));
    EXPECT_EQ(moved.date, at(2024, 1, 2));
    EXPECT_EQ(moved.rid, 9);
    // Leaving the argument out keeps the date; it does not clear it.
    EXPECT_EQ(full.copyWith().date, full.date);
}
