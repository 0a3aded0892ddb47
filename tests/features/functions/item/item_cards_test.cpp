// What the item cards, the viewer and the type dialog work out from an item
// alone, in Berlin under a fixed clock: coupon conditions and validity,
// stock, days in use and cost targets, the grid and list sizes, the header's
// figures (calendar days across the spring clock change), and the type
// dialog's moves and renames.
#include "features/functions/item/item_card.h"

#include "common/clock.h"
#include "common/translation_service.h"
#include "features/functions/item/item_manager_page.h"
#include "features/functions/item/items_viewer.h"

#include "support/recording_toasts.h"
#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ItemCardsTests {

// Expected texts go through translate() as well, so the comparisons don't depend on the language
// in which the cards show them.
QString tr(const char16_t *text)
{
    return translate(QString::fromUtf16(text));
}

// The result has no zone of its own and is read as local time. It is Berlin time only while a
// ScopedTimeZone for Berlin is alive, so the tests declare the zone before the first call.
QDateTime berlin(int year, int month, int day, int hour = 12, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

// The smallest bean the card code accepts here: id, type, name, quantity 1 and the extra JSON.
// Dates and costs stay unset, so each test sets just what it is about.
AssetBean item(qint64 type, const QString &extra = QStringLiteral("{}"))
{
    AssetBean bean;
    bean.aid = 1;
    bean.type = type;
    bean.name = QStringLiteral("物品");
    bean.quantity = 1;
    bean.extra = extra;
    return bean;
}

TEST(ItemCouponTexts, ConditionsReadAsTheCardShowsThem)
{
    // A plain number, with or without 元, becomes the threshold sentence and loses trailing zeros,
    // so 99.50 reads 99.5. Zero or nothing means no threshold. Text that merely contains a number,
    // such as 超过50件, is left alone.
    struct Case
    {
        QString written;
        QString shown;
    } cases[] = {
        {QStringLiteral("满100元可用"), QStringLiteral("满100元可用")},
        {QStringLiteral("100"), tr(u"满%s元可用").replace(QStringLiteral("%s"), QStringLiteral("100"))},
        {QStringLiteral("99.50元"), tr(u"满%s元可用").replace(QStringLiteral("%s"), QStringLiteral("99.5"))},
        {QStringLiteral("0"), tr(u"无门槛")},
        {QString(), tr(u"无门槛")},
        {QStringLiteral("超过50件"), QStringLiteral("超过50件")},
        {QStringLiteral("新人专享"), QStringLiteral("新人专享")},
        // Full-width digits are no plain number: shown as written.
        {QStringLiteral("１００"), QStringLiteral("１００")},
        // A number too large to hold is shown as written too.
        {QString(400, QLatin1Char('9')), QString(400, QLatin1Char('9'))},
    };
    // 400 nines exceed the range of a double, which ends near 1.8e308. The failure message is cut
    // to 20 characters so that this case stays readable.
    for (const Case &c : cases)
        EXPECT_EQ(ItemCardTexts::couponCondition(c.written), c.shown) << c.written.left(20).toStdString();
}

TEST(ItemCouponTexts, ValidityCountsCalendarDaysAndMarksUsedAndExpired)
{
    // The zone has to come before the clock, because berlin() on the next line already converts
    // through it.
    const ScopedTimeZone zone("Europe/Berlin");
    const ScopedFixedClock clock(berlin(2026, 3, 20, 20));
    using State = ItemCardTexts::CouponState;
    struct Case
    {
        // Without a value the coupon has no expiry date, and its validity text is then empty.
        std::optional<QDateTime> expires;
        std::optional<QDateTime> used;
        State state;
        QString contains;
    } cases[] = {
        {berlin(2026, 3, 28, 9), std::nullopt, State::open, QStringLiteral("2026-03-28")},
        {berlin(2026, 3, 27, 9), std::nullopt, State::open, QStringLiteral("09:00")},
        {berlin(2026, 3, 20, 23), std::nullopt, State::open, QStringLiteral("23:00")},
        {berlin(2026, 3, 18, 9), std::nullopt, State::expired, QStringLiteral("2")},
        {berlin(2026, 3, 1, 9), berlin(2026, 3, 19, 18, 30), State::used, QStringLiteral("18:30")},
        {std::nullopt, std::nullopt, State::open, QString()},
    };
    // The fifth case expired on 1 March and was used on 19 March. It must come out as used, so the
    // used date outranks the expiry.
    for (const Case &c : cases) {
        AssetBean coupon = item(5);
        // For a coupon the expiry date is carried in updateTime.
        coupon.updateTime = c.expires;
        // The used date lives in the extra JSON as milliseconds since the epoch. An unused coupon
        // keeps the plain object and has no such key.
        if (c.used)
            coupon.extra = QStringLiteral(R"({"usedEndDate":%1})").arg(c.used->toMSecsSinceEpoch());
        const ItemCardTexts::CouponValidity validity = ItemCardTexts::couponValidity(coupon, Clock::now());
        EXPECT_EQ(validity.state, c.state) << validity.text.toStdString();
        EXPECT_TRUE(validity.text.contains(c.contains)) << validity.text.toStdString();
        if (!c.expires)
            EXPECT_TRUE(validity.text.isEmpty());
    }
    // 8 days off shows the bare date, 7 days the time and the days left.
    AssetBean eight = item(5);
    // From 20 March 20:00 to 28 March 09:00 only 7 days and 13 hours pass, yet the dates lie 8
    // days apart. Counting whole 24-hour spans would give 7 and choose the other wording.
    eight.updateTime = berlin(2026, 3, 28, 9);
    EXPECT_EQ(ItemCardTexts::couponValidity(eight, Clock::now()).text,
              translateArgs(QStringLiteral("有效期至 %s"), {QStringLiteral("2026-03-28")}));
    AssetBean seven = item(5);
    seven.updateTime = berlin(2026, 3, 27, 9);
    EXPECT_TRUE(ItemCardTexts::couponValidity(seven, Clock::now()).text.contains(QStringLiteral("7")));

    // A used coupon: the ribbon state, no use button, the 54 % colour.
    AssetBean used = item(5, QStringLiteral(R"({"usedEndDate":%1,"custom_fields":{"使用规则":"仅限门店"}})")
                                 .arg(berlin(2026, 3, 19, 18, 30).toMSecsSinceEpoch()));
    used.updateTime = berlin(2026, 3, 1, 9);
    // The same extra also supplies the usage rule, through custom_fields. No condition is written,
    // so the card falls back to the no-threshold text.
    const ItemCardData data = ItemCardData::of(used, Clock::now());
    EXPECT_EQ(data.validity.state, State::used);
    EXPECT_EQ(data.rule, QStringLiteral("仅限门店"));
    EXPECT_EQ(data.condition, tr(u"无门槛"));
    EXPECT_FALSE(ItemCardPainter::couponUseRect(QRectF(0, 0, 300, 96), data, {}).has_value());
}

TEST(ItemCardFigures, StockDaysTargetsAndQuickUse)
{
    const ScopedTimeZone zone("Europe/Berlin");
    const ScopedFixedClock clock(berlin(2026, 4, 15, 10));
    AssetBean sold = item(7);
    // Consumption is stored with its sign, withdrawals being negative, so the stock is the sum: 5
    // + (-3) = 2.
    sold.quantity = 5;
    sold.consumed = -3;
    EXPECT_EQ(ItemCardTexts::stockText(ItemCardData::of(sold, Clock::now()).stock), QStringLiteral("2"));
    AssetBean half = item(7);
    half.quantity = 1.5;
    EXPECT_EQ(ItemCardTexts::stockText(ItemCardData::of(half, Clock::now()).stock), QStringLiteral("1.5"));
    // Fractions are rounded to six places and whole numbers show no decimals, as the 2 above does.
    EXPECT_EQ(ItemCardTexts::stockText(1.0 / 3), QStringLiteral("0.333333"));

    // Without a start date there are no days to divide by. The daily average is then 0, although
    // the item cost 30.
    AssetBean undated = item(7);
    undated.totalCost = 30;
    const ItemCardData plain = ItemCardData::of(undated, Clock::now());
    EXPECT_EQ(plain.usedDays, 0);
    EXPECT_EQ(plain.dailyAvg, 0);

    // Days target of 30: half after 15 days of use, reached (green) at 30.
    struct Target
    {
        // The starting day counts as day 1. A start 14 days ago gives 15 days of use and 15 / 30 =
        // 0.5, while 29 days ago gives 30 and meets the target.
        int daysAgo;
        double progress;
        bool reached;
        QString trailing;
    } targets[] = {{14, 0.5, false, QStringLiteral("50%")}, {29, 1, true, tr(u"已达成")}};
    for (const Target &t : targets) {
        AssetBean kept = item(2, QStringLiteral(R"({"target_mode":2,"target_days":30})"));
        // The start for 29 days ago is 17 March, before the clock change. addDays keeps the time
        // of day, so the dates still lie 29 days apart.
        kept.date = Clock::now().addDays(-t.daysAgo);
        // targetBar takes no time, unlike ItemCardData::of, so this result rests on the fixed
        // clock set at the top of the test.
        const std::optional<ItemCardTexts::TargetBar> bar = ItemCardTexts::targetBar(kept);
        // The assertion ends the test here when there is no bar, before the optional is
        // dereferenced below.
        ASSERT_TRUE(bar.has_value());
        EXPECT_NEAR(bar->progress, t.progress, 1e-9);
        EXPECT_EQ(bar->reached, t.reached);
        EXPECT_EQ(bar->trailing, t.trailing);
    }
    // A per-use target over a zero cost per use has not started.
    const std::optional<ItemCardTexts::TargetBar> zero
        = ItemCardTexts::targetBar(item(7, QStringLiteral(R"({"target_mode":3,"target_amount":5})")));
    ASSERT_TRUE(zero.has_value());
    EXPECT_EQ(zero->progress, 0);
    EXPECT_FALSE(zero->reached);
    EXPECT_EQ(zero->trailing, QStringLiteral("0%"));
    // An item whose extra names no target has no bar, which differs from the bar at 0% above.
    EXPECT_FALSE(ItemCardTexts::targetBar(item(7)).has_value());

    // Quick use: never on archived items, never in mode -1; a mistyped mode reads as -1.
    AssetBean quick = item(7, QStringLiteral(R"({"quick_use_mode":1,"quick_use_step":1})"));
    EXPECT_TRUE(ItemCardData::of(quick, Clock::now()).quickUse);
    // A del of 1 marks the item as archived. The quick use settings stay as they were, so the
    // archive state alone turns the button off.
    quick.del = 1;
    EXPECT_FALSE(ItemCardData::of(quick, Clock::now()).quickUse);
    EXPECT_FALSE(ItemCardData::of(item(7), Clock::now()).quickUse);
    EXPECT_FALSE(ItemCardData::of(item(7, QStringLiteral(R"({"quick_use_mode":"x"})")), Clock::now()).quickUse);
    // In the grid a coupon is an ordinary tile: it has no use button.
    const ItemCardData coupon = ItemCardData::of(item(5), Clock::now());
    // An open coupon gets a rectangle for its button, where the used one in the validity test got
    // none from the same bounds.
    EXPECT_TRUE(ItemCardPainter::couponUseRect(QRectF(0, 0, 300, 96), coupon, {}).has_value());
}

TEST(ItemViewerLayout, GridListAndStripSizes)
{
    EXPECT_EQ(ItemsViewerLayout::grid(1000, false, 1).columns, 9);
    EXPECT_EQ(ItemsViewerLayout::grid(215, false, 1).columns, 1);
    EXPECT_EQ(ItemsViewerLayout::grid(100, false, 1).columns, 1) << "a division giving 0 still has one column";
    // In a dialog 8 is taken off the width before it is divided: (1000 - 8) / 9 - 8 is about 102.2
    // per tile, against 103.1 outside one.
    const ItemsViewerLayout::Grid dialog = ItemsViewerLayout::grid(1000, true, 1);
    EXPECT_DOUBLE_EQ(dialog.width, (1000 - 8) / 9.0 - 8);
    EXPECT_DOUBLE_EQ(dialog.height, dialog.width + 90 - 2);
    // The last argument scales the 90 that is added to the tile width: 2 gives 180. At 0.5 it
    // would be 45, but 88 is used instead, so small scales don't squash the tile.
    EXPECT_DOUBLE_EQ(ItemsViewerLayout::grid(1000, false, 2).height, (1000 / 9.0 - 8) + 180 - 2);
    EXPECT_DOUBLE_EQ(ItemsViewerLayout::grid(1000, false, 0.5).height, (1000 / 9.0 - 8) + 88 - 2);

    const ItemsViewerLayout::List wide = ItemsViewerLayout::list(600, false, false, 1);
    EXPECT_EQ(wide.columns, 2);
    EXPECT_DOUBLE_EQ(wide.rowHeight, 94 + 18);
    // Selecting forces a single column at a width that otherwise holds two, and the row loses the
    // extra 18.
    const ItemsViewerLayout::List selecting = ItemsViewerLayout::list(600, true, false, 1);
    EXPECT_EQ(selecting.columns, 1);
    EXPECT_DOUBLE_EQ(selecting.rowHeight, 94);
    // 600 - 16 leaves 584, which is too narrow for two columns, though 600 is enough.
    EXPECT_EQ(ItemsViewerLayout::list(600, false, true, 1).columns, 1) << "a dialog takes 16 off";
    // Halving the scale doesn't halve the row: it stops at 90, where 94 would become 47.
    EXPECT_DOUBLE_EQ(ItemsViewerLayout::list(300, false, false, 0.5).rowHeight, 90);

    // These values fit 36 times the scale, held between 44 and 72: 1 would give 36, 1.5 gives 54
    // and 2.5 would give 90.
    EXPECT_EQ(ItemsViewerLayout::stripHeight(1), 44);
    EXPECT_EQ(ItemsViewerLayout::stripHeight(1.5), 54);
    EXPECT_EQ(ItemsViewerLayout::stripHeight(2.5), 72);
}

TEST(ItemViewerFigures, ExpiringCountsCalendarDaysAndAveragesFollowTheirMode)
{
    const ScopedTimeZone zone("Europe/Berlin");
    // The evening before the spring clock change (29 March 2026).
    const ScopedFixedClock clock(berlin(2026, 3, 28, 20));
    // Ordinary items keep their expiry in updateTime too, just as coupons do.
    const auto expiring = [](const QDateTime &when) {
        AssetBean bean = item(7);
        bean.updateTime = when;
        return bean;
    };
    struct Case
    {
        QDateTime expires;
        bool counted;
    } cases[] = {
        {berlin(2026, 3, 29, 8), true},   // tomorrow morning, under 24 hours and a short day away
        {berlin(2026, 3, 28, 23), false}, // today
        {berlin(2026, 3, 27, 9), false},  // passed
        {berlin(2026, 4, 4, 9), true},    // 7 days
        {berlin(2026, 4, 5, 9), false},   // 8 days
    };
    QList<AssetBean> all;
    // An item counts from 1 to 7 calendar days ahead. Clocks go forward that night, so the first
    // case is only 11 real hours away and still counts as one day.
    for (const Case &c : cases) {
        EXPECT_EQ(ItemsViewerFigures::validCount({expiring(c.expires)}, Clock::now()), c.counted ? 1 : 0)
            << c.expires.toString(Qt::ISODate).toStdString();
        all.append(expiring(c.expires));
    }
    // Together the cases count 2, for 29 March and 4 April.
    EXPECT_EQ(ItemsViewerFigures::validCount(all, Clock::now()), 2);
    // The card of tomorrow's item says one day left, as the count does.
    EXPECT_EQ(expiring(berlin(2026, 3, 29, 8)).validToDesc(), translateArgs(QStringLiteral("剩%s天"), {QStringLiteral("1")}));

    // The cost is 100 - 20 = 80. From 19 to 28 March is 10 days with both ends counted, so the
    // daily average is 8.
    AssetBean daily = item(7);
    daily.totalCost = 100;
    daily.adjustCost = -20;
    daily.date = berlin(2026, 3, 19, 9);
    AssetBean perUse = item(7, QStringLiteral(R"({"avg_mode":2,"count_avg":2.5})"));
    perUse.totalCost = 50;
    // Mode 0 keeps an item out of both averages, so its count_avg of 9 must not appear below. Its
    // cost of 7 still enters the total.
    AssetBean none = item(7, QStringLiteral(R"({"avg_mode":0,"count_avg":9})"));
    none.totalCost = 7;
    const QList<AssetBean> mixed {daily, perUse, none};
    EXPECT_DOUBLE_EQ(ItemsViewerFigures::totalCost(mixed), 80 + 50 + 7);
    EXPECT_DOUBLE_EQ(ItemsViewerFigures::totalDailyAvg(mixed, Clock::now()), 80.0 / 10);
    EXPECT_DOUBLE_EQ(ItemsViewerFigures::totalCountAvg(mixed), 2.5);
}

TEST(ItemGroupDialog, MovesRenamesAndHeight)
{
    // Each call builds a new list, because moveGroup and applyRename change the list they are
    // given.
    const auto groups = [] {
        return QList<ManagedItemGroup> {{QString(), tr(u"全部"), 0},
                                        {tr(u"食品"), tr(u"食品"), 7},
                                        {QStringLiteral("外设"), QStringLiteral("外设"), 4}};
    };
    const auto names = [](const QList<ManagedItemGroup> &list) {
        QStringList shown;
        for (const ManagedItemGroup &g : list)
            shown.append(g.name);
        return shown;
    };
    QList<ManagedItemGroup> moved = groups();
    // The target is an insertion point counted before the group is taken out. Moving 0 to 2
    // therefore lands it at index 1, in front of the group that stood at 2.
    ItemGroupManageDialog::moveGroup(moved, 0, 2);
    EXPECT_EQ(names(moved), (QStringList {tr(u"食品"), tr(u"全部"), QStringLiteral("外设")}));
    ItemGroupManageDialog::moveGroup(moved, 2, 0);
    EXPECT_EQ(names(moved), (QStringList {QStringLiteral("外设"), tr(u"食品"), tr(u"全部")}));

    RecordingToasts toasts;
    // The presenter is a pointer to a local object, so it has to be reset before this test
    // returns.
    setToastPresenter(&toasts);
    QList<ManagedItemGroup> renamed = groups();
    EXPECT_FALSE(ItemGroupManageDialog::applyRename(renamed, 2, QStringLiteral("   ")));
    EXPECT_EQ(toasts.messages.last(), tr(u"分类名称不能为空"));
    // Names are trimmed before they are compared, so a leading space doesn't get a duplicate
    // through.
    EXPECT_FALSE(ItemGroupManageDialog::applyRename(renamed, 2, QStringLiteral(" ") + tr(u"食品")));
    EXPECT_EQ(toasts.messages.last(), tr(u"分类名称不能重复"));
    EXPECT_EQ(renamed.at(2).name, QStringLiteral("外设"));
    EXPECT_TRUE(ItemGroupManageDialog::applyRename(renamed, 2, QStringLiteral(" 键鼠 ")));
    EXPECT_EQ(renamed.at(2).name, QStringLiteral("键鼠"));
    // The old name survives the rename, so the entry still tells which group it stands for.
    EXPECT_EQ(renamed.at(2).oldName, QStringLiteral("外设"));
    setToastPresenter(nullptr);

    // One row would need 56 + 8 = 64 and is raised to 120. Five rows take their natural 288.
    // Twenty would need 1128 and are capped at 0.75 * 800 - 120 = 480.
    EXPECT_DOUBLE_EQ(ItemGroupManageDialog::listHeight(1, 800), 120);
    EXPECT_DOUBLE_EQ(ItemGroupManageDialog::listHeight(5, 800), 5 * 56 + 8);
    EXPECT_DOUBLE_EQ(ItemGroupManageDialog::listHeight(20, 800), 0.75 * 800 - 120);
}

} // namespace ItemCardsTests
