/*
 * Turns one stored item into the texts, numbers and flags that its card paints. ItemCardData::of
 * reads the bean once and sends the direct reads of its extra map through readItemExtra, so that a
 * failing read costs one field and not the whole card. Coupons also get a condition, a rule and a
 * validity. The summary and grid methods then format the numbers already held, choosing by
 * avgMode. The time comes in as `now`, so day counts follow the caller's clock.
 */
#include "features/functions/item/item_card_texts.h"

#include "common/app_locale.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/db/beans/asset_extra.h"
#include "features/functions/item/item_extra_reading.h"

#include <QLocale>
#include <QRegularExpression>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

// A value of the extra map read safely: a mistyped one gives `fallback`.
template<class F, class T> T readItemExtra(const AssetBean &item, F read, T fallback)
{
    // extraInfo() is called inside the try as well. Some callers ignore the extra argument and
    // read the item itself, just to have its exceptions caught here.
    try {
        return read(*item.extraInfo());
    } catch (const std::exception &) {
        return fallback;
    }
}

// A missing or null field gives an empty text, as does a `fields` value that is no JSON object,
// because find() then returns end().
QString customFieldText(const nlohmann::ordered_json &fields, const char *name)
{
    const auto found = fields.find(name);
    if (found == fields.end() || found->is_null())
        return {};
    // dump() would keep a string's quotes and escapes, so strings are taken out directly; a number
    // 100 goes through dump() and reads "100".
    if (found->is_string())
        return QString::fromStdString(found->get<std::string>());
    return QString::fromStdString(found->dump());
}

// The language's numeric date with a 24-hour time.
QString itemDateTimeText(const QDateTime &date, const QString &language)
{
    QString code = language;
    // Without a language the current translation's is used, joined as "zh_CN", which is also the
    // fallback when no translation is set.
    if (code.isEmpty()) {
        const std::optional<AppLocale> current = TranslationService::instance().currentLocale();
        code = current ? current->language + QLatin1Char('_') + current->country : QStringLiteral("zh_CN");
    }
    const QLocale locale(code);
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // Short formats may hold a two-digit year: "d/M/yy" becomes "d/M/yyyy". The check is needed
    // because replacing inside "yyyy" would double it.
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return locale.toString(date.date(), format) + QLatin1Char(' ') + date.toString(QStringLiteral("HH:mm"));
}

} // namespace

namespace ItemCardTexts {

QString couponCondition(const QString &condition)
{
    if (condition.isEmpty())
        return translate(QStringLiteral("无门槛"));
    if (condition.contains(QStringLiteral("满")) || condition.contains(QStringLiteral("超过")))
        return condition;
    // Takes the first number in the text, without any sign: "100.50元" gives 100.5 and so
    // "满100.5元可用".
    static const QRegularExpression number(QStringLiteral("([0-9]+(?:\\.[0-9]+)?)"));
    const QRegularExpressionMatch match = number.match(condition);
    if (!match.hasMatch())
        return condition;
    bool ok = false;
    const double value = match.captured(1).toDouble(&ok);
    // A run of digits too long for a double fails here, and the condition stays as written.
    if (!ok || !std::isfinite(value))
        return condition;
    if (value <= 0)
        return translate(QStringLiteral("无门槛"));
    return translateArgs(QStringLiteral("满%s元可用"), {NumExtension::toStringAsFixedWithoutZero(value, 2)});
}

qint64 calendarDaysTo(const QDateTime &date, const QDateTime &now)
{
    // Counts dates, not elapsed hours: 23:59 to 00:01 the next day is 1, and a past date is
    // negative. Only `date` is converted, so `now` has to be in local time.
    return now.date().daysTo(date.toLocalTime().date());
}

CouponValidity couponValidity(const AssetBean &coupon, const QDateTime &now, const QString &language)
{
    // A use date wins over everything else, so a used coupon never reads as expired.
    const std::optional<QDateTime> used
        = readItemExtra(coupon, [](const AssetExtra &extra) { return extra.usedEndDate(); }, std::optional<QDateTime>());
    if (used)
        return {translateArgs(QStringLiteral("已于 %s 使用"), {itemDateTimeText(*used, language)}), CouponState::used};
    if (!coupon.updateTime)
        return {};
    // updateTime serves as the expiry; a coupon without one has left above with an empty text and
    // the open state.
    const QDateTime expiry = coupon.updateTime->toLocalTime();
    const qint64 days = calendarDaysTo(expiry, now);
    // The whole last day counts as open, even after the expiry's time of day has passed.
    if (days == 0)
        return {translateArgs(QStringLiteral("有效期至 %s (今天到期)"), {itemDateTimeText(expiry, language)}), CouponState::open};
    if (days < 0)
        return {translateArgs(QStringLiteral("过期%s天"), {QString::number(-days)}), CouponState::expired};
    // 7 days left still shows the time and the countdown; from 8 on only the date is shown, in a
    // fixed form whatever the language.
    if (days > 7)
        return {translateArgs(QStringLiteral("有效期至 %s"), {expiry.date().toString(QStringLiteral("yyyy-MM-dd"))}),
                CouponState::open};
    return {translateArgs(QStringLiteral("有效期至 %s (剩余%s天)"), {itemDateTimeText(expiry, language), QString::number(days)}),
            CouponState::open};
}

QString stockText(double stock)
{
    return NumExtension::toStringAsFixedWithoutZero(stock, 6);
}

std::optional<TargetBar> targetBar(const AssetBean &item)
{
    const int mode = readItemExtra(item, [](const AssetExtra &extra) { return extra.targetMode(); }, 0);
    if (mode == 0)
        return std::nullopt;
    const double raw = readItemExtra(item, [&](const AssetExtra &) { return item.targetProgress(); }, 0.0);
    // std::clamp would let a NaN through to the bar, so anything not finite counts as 0.
    const double unclipped = std::isfinite(raw) ? raw : 0.0;
    TargetBar bar;
    bar.progress = std::clamp(unclipped, 0.0, 1.0);
    // The tolerance lets a sum that rounding left just under 1 count as reached.
    bar.reached = bar.progress > 1 - 1e-10;
    bar.label = translateArgs(QStringLiteral("目标%s"),
                              {readItemExtra(item, [](const AssetExtra &extra) { return extra.targetModeDesc(); },
                                             translate(QStringLiteral("不设置")))});
    // Overshoot never shows as a percentage: 1.5 is clipped to 1 and reads as reached. A raw -0.1
    // draws an empty bar but still says "-10%".
    bar.trailing = bar.reached ? translate(QStringLiteral("已达成"))
                               : NumExtension::toStringAsFixedWithoutZero(unclipped * 100, 2) + QLatin1Char('%');
    return bar;
}

} // namespace ItemCardTexts

ItemCardData ItemCardData::of(const AssetBean &item, const QDateTime &now, int usedCount, const QString &language)
{
    ItemCardData data;
    data.aid = item.aid.value_or(0);
    data.type = item.type;
    data.name = item.name;
    data.totalAmount = item.totalCost + item.adjustCost.value_or(0.0);
    // consumed is added with its stored sign: 5 and -2 give 3.
    data.stock = item.quantity + item.consumed.value_or(0.0);
    data.unit = translate(ItemExtraReading::unit(item));
    data.avgMode = readItemExtra(item, [](const AssetExtra &extra) { return extra.avgMode(); }, 1);
    data.dailyAvg = ItemExtraReading::dailyAvgAt(item, now);
    data.countAvg = ItemExtraReading::countAvg(item);
    data.usedDays = readItemExtra(item, [&](const AssetExtra &) { return item.usedDaysAt(now); }, 0);
    data.usedCount = usedCount;
    data.hasExpiry = item.updateTime.has_value();
    data.validText = item.validToDesc();
    data.validColor = item.validToColor();
    data.archived = item.del.value_or(0) == 1;
    const int quickMode = ItemExtraReading::quickUseMode(item);
    // A mode of -1 means no quick use, and an archived item has none in any mode.
    data.quickUse = !data.archived && quickMode != -1;
    data.quickUseText = readItemExtra(item, [](const AssetExtra &extra) { return extra.quickUseButtonText(); },
                                      translate(QStringLiteral("记1次")));
    data.target = ItemCardTexts::targetBar(item);
    const QStringList photos = item.photoUrls();
    data.photo = photos.isEmpty() ? QString() : photos.first();
    // isCoupon() looks at data.type, so the type must be filled in before this point. Other items
    // keep the three fields at their defaults.
    if (data.isCoupon()) {
        const nlohmann::ordered_json fields = readItemExtra(
            item, [](const AssetExtra &extra) { return extra.customFields(); }, nlohmann::ordered_json::object());
        QString condition = customFieldText(fields, "使用条件");
        // The second key is tried only when the first is absent; a first key that is null or empty
        // counts as no condition.
        if (!fields.contains("使用条件"))
            condition = customFieldText(fields, "使用限制");
        data.condition = ItemCardTexts::couponCondition(condition);
        data.rule = customFieldText(fields, "使用规则");
        data.validity = ItemCardTexts::couponValidity(item, now, language);
    }
    return data;
}

QString ItemCardData::summaryText() const
{
    const QString total = NumExtension::numCurrencyWithCode(totalAmount);
    if (avgMode == 2)
        return translateArgs(QStringLiteral("%s  ·  %s /次"), {total, NumExtension::numCurrencyWithCode(countAvg)});
    if (avgMode == 1)
        return translateArgs(QStringLiteral("%s  ·  %s /天"), {total, NumExtension::numCurrencyWithCode(dailyAvg)});
    return total;
}

QString ItemCardData::gridLineText() const
{
    // With an average mode gridCostText() shows the average, so this line carries the total.
    // Otherwise the total is already there and only the stock is shown.
    const QString stockShown = ItemCardTexts::stockText(stock);
    if (avgMode == 1 || avgMode == 2)
        return NumExtension::numCurrencyWithoutZero(totalAmount) + QStringLiteral(" · ") + stockShown + unit;
    return QStringLiteral("x") + stockShown + QLatin1Char(' ') + unit;
}

QString ItemCardData::gridCostText() const
{
    if (avgMode == 1)
        return NumExtension::numCurrencyWithoutZero(dailyAvg);
    if (avgMode == 2)
        return NumExtension::numCurrencyWithoutZero(countAvg);
    return NumExtension::numCurrencyWithoutZero(totalAmount);
}

QString ItemCardData::gridCostUnit() const
{
    // Has to branch on the same modes as gridCostText(), or the unit would not fit the number
    // beside it.
    if (avgMode == 1)
        return translate(QStringLiteral("/天"));
    if (avgMode == 2)
        return translate(QStringLiteral("/次"));
    return {};
}

