/*
 * Gives typed access to the JSON object that holds an item's extra values, with added rules for
 * gold holdings and subscriptions. Getters read one map owned by AssetExtra on every call; setters
 * change it through put, which drops a key for null, or store, which keeps the null. Nothing here
 * writes to the item's row. A gold holding's state comes from the row's quantities first and its
 * last transaction second. Subscription dates and counts come from the cycle code and the stored
 * dates: arithmetic jumps close to the wanted moment, and a short loop steps the rest.
 */
#include "core/db/beans/asset_extra.h"

#include "common/translation_service.h"
#include "common/clock.h"
#include "common/date_time_utils.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "core/db/beans/asset_bean.h"
#include "core/db/beans/ledger_json.h"
#include "core/db/beans/valid_period.h"

#include <cmath>

using namespace LedgerJson;

namespace {

// The int settings have no overload of their own among the shared writers.
Json optionalJson(const std::optional<int> &value)
{
    // An empty setting becomes a JSON null, which put then takes as the order to remove the key.
    return value ? Json(*value) : Json(nullptr);
}

std::optional<PeriodParts> periodParts(const std::optional<QString> &period)
{
    // No stored period and a period that cannot be read both end as no parts, so callers need a
    // single check.
    return period ? PeriodParts::read(*period) : std::nullopt;
}

double goldLeft(const AssetBean &item)
{
    // A missing `consumed` counts as nothing used. The result can be negative when more was
    // consumed than bought; status treats that as nothing left.
    return item.quantity - item.consumed.value_or(0.0);
}

} // namespace

nlohmann::ordered_json GoldTransaction::toJson() const
{
    // The date is written as milliseconds since the epoch, the form fromJson reads back.
    Json json = Json::object();
    json["id"] = id.toStdString();
    json["type"] = type;
    json["date"] = date.toMSecsSinceEpoch();
    json["amount"] = amount;
    json["quantity"] = quantity;
    json["name"] = value(name);
    json["remark"] = value(remark);
    json["rid"] = value(rid);
    return json;
}

// Missing values fall back to the defaults of the struct's members: a sale, dated at the epoch,
// with amount and quantity 0.
GoldTransaction GoldTransaction::fromJson(const nlohmann::ordered_json &json)
{
    GoldTransaction transaction;
    transaction.id = text(json, "id");
    transaction.type = optInteger(json, "type").value_or(1);
    transaction.date = optDate(json, "date").value_or(QDateTime::fromMSecsSinceEpoch(0));
    transaction.amount = optNumber(json, "amount").value_or(0.0);
    transaction.quantity = optNumber(json, "quantity").value_or(0.0);
    transaction.name = optText(json, "name");
    transaction.remark = optText(json, "remark");
    transaction.rid = optInteger(json, "rid");
    return transaction;
}

// Anything but a JSON object is replaced by an empty one, so the other methods can look up and
// assign keys without checking the map's kind.
AssetExtra::AssetExtra(nlohmann::ordered_json map)
    : map_(map.is_object() ? std::move(map) : Json::object())
{
}

AssetExtra::~AssetExtra() = default;

// Each subclass overrides this, because make_shared has to name the class to build; without the
// override a copy would lose the subclass's methods.
std::shared_ptr<AssetExtra> AssetExtra::clone() const
{
    return std::make_shared<AssetExtra>(map_);
}

std::optional<qint64> AssetExtra::integerOf(const char *key) const
{
    return optInteger(map_, key);
}

std::optional<double> AssetExtra::numberOf(const char *key) const
{
    return optNumber(map_, key);
}

std::optional<QString> AssetExtra::textOf(const char *key) const
{
    return optText(map_, key);
}

std::optional<QDateTime> AssetExtra::dateOf(const char *key) const
{
    const auto found = map_.find(key);
    // The kind is checked before optDate runs, so a text, a fraction or the null left by store
    // reads as unset.
    if (found == map_.end() || !found->is_number_integer())
        return std::nullopt;
    // An integer outside the range of dates raises ArgumentError; it is turned into an unset date
    // here, so callers see one result for all unusable values.
    try {
        return optDate(map_, key);
    } catch (const ArgumentError &) {
        return std::nullopt;
    }
}

// Erasing a key that is absent does nothing, so setters may pass null without looking first. A
// replaced value keeps its key's place in the ordered map, and a new key goes to the end.
void AssetExtra::put(const char *key, nlohmann::ordered_json value)
{
    if (value.is_null())
        map_.erase(key);
    else
        map_[key] = std::move(value);
}

// Here the key stays in the map even when there is no value, so the text shows that the setting
// was written.
void AssetExtra::store(const char *key, nlohmann::ordered_json value)
{
    map_[key] = std::move(value);
}

QString AssetExtra::assetType() const
{
    return textOf("assetType").value_or(translate(QStringLiteral("其他")));
}

void AssetExtra::setAssetType(const QString &value)
{
    put("assetType", value.toStdString());
}

double AssetExtra::countAvg() const
{
    return numberOf("count_avg").value_or(0.0);
}

void AssetExtra::setCountAvg(const std::optional<double> &value)
{
    // A zero average is not stored; countAvg gives 0.0 for the absent key, so the reader sees the
    // same number.
    put("count_avg", value && NumExtension::isNotZero(*value) ? Json(*value) : Json(nullptr));
}

std::optional<QDateTime> AssetExtra::usedEndDate() const
{
    return dateOf("usedEndDate");
}

void AssetExtra::setUsedEndDate(const std::optional<QDateTime> &value)
{
    put("usedEndDate", millis(value));
}

std::optional<NotifyBean> AssetExtra::notification() const
{
    const auto found = map_.find("notification");
    // The null that setNotification stores for no reminder is not an object, so it ends here
    // quietly and never reaches the log line below.
    if (found == map_.end() || !found->is_object())
        return std::nullopt;
    try {
        return NotifyBean::fromJson(*found);
    } catch (const std::exception &error) {
        // A restored backup may hold any JSON: no reminder rather than a failure.
        logInfo(QStringLiteral("extra key notification unreadable: %1").arg(QString::fromUtf8(error.what())),
                QStringLiteral("Asset"));
        return std::nullopt;
    }
}

void AssetExtra::setNotification(const std::optional<NotifyBean> &value)
{
    store("notification", value ? value->toJson() : Json(nullptr));
}

// Returns a copy: changes to it take effect only when handed back to setCustomFields. Unlike
// notification, a value of the wrong kind raises a TypeError here, while an absent key or a null
// gives an empty object.
nlohmann::ordered_json AssetExtra::customFields() const
{
    const auto found = map_.find("custom_fields");
    if (found == map_.end() || found->is_null())
        return Json::object();
    if (!found->is_object())
        throw TypeError(QStringLiteral("\"custom_fields\" must be a map"));
    return *found;
}

void AssetExtra::setCustomFields(const nlohmann::ordered_json &value)
{
    // An empty object, or a value that is no object at all, removes the key, so customFields never
    // meets a wrong kind written by this setter.
    put("custom_fields", value.is_object() && !value.empty() ? value : Json(nullptr));
}

QString AssetExtra::unit() const
{
    return textOf("unit").value_or(QStringLiteral("件"));
}

void AssetExtra::setUnit(const std::optional<QString> &value)
{
    // The namespace has to be spelled out: the parameter `value` hides the function of the same
    // name.
    put("unit", value && !value->isEmpty() ? LedgerJson::value(value) : Json(nullptr));
}

int AssetExtra::avgMode() const
{
    return int(integerOf("avg_mode").value_or(1));
}

void AssetExtra::setAvgMode(const std::optional<int> &value)
{
    // An empty optional also compares as different from 1, so it takes the optionalJson branch,
    // becomes null and removes the key. Both 1 and none therefore read back as 1. The setters for
    // the quick use mode, target mode and target days work the same way with their own defaults.
    put("avg_mode", value != 1 ? optionalJson(value) : Json(nullptr));
}

int AssetExtra::quickUseMode() const
{
    return int(integerOf("quick_use_mode").value_or(-1));
}

void AssetExtra::setQuickUseMode(const std::optional<int> &value)
{
    put("quick_use_mode", value != -1 ? optionalJson(value) : Json(nullptr));
}

// The fallback of 1.0 has to match the value that setQuickUseStep leaves out; changing only one of
// them would alter the step of items that have no stored key.
double AssetExtra::quickUseStep() const
{
    return numberOf("quick_use_step").value_or(1.0);
}

// Steps of 0, -2 and 1 all remove the key and read back as 1.0; a step of 0.5 is stored.
void AssetExtra::setQuickUseStep(const std::optional<double> &value)
{
    // NaN fails the comparison and is removed with the other unusable steps.
    put("quick_use_step", value && *value > 0 && *value != 1.0 ? Json(*value) : Json(nullptr));
}

int AssetExtra::targetMode() const
{
    return int(integerOf("target_mode").value_or(0));
}

void AssetExtra::setTargetMode(const std::optional<int> &value)
{
    put("target_mode", value != 0 ? optionalJson(value) : Json(nullptr));
}

int AssetExtra::targetDays() const
{
    return int(integerOf("target_days").value_or(0));
}

void AssetExtra::setTargetDays(const std::optional<int> &value)
{
    put("target_days", value != 0 ? optionalJson(value) : Json(nullptr));
}

double AssetExtra::targetAmount() const
{
    return numberOf("target_amount").value_or(0.0);
}

void AssetExtra::setTargetAmount(const std::optional<double> &value)
{
    put("target_amount", value && NumExtension::isNotZero(*value) ? Json(*value) : Json(nullptr));
}

std::optional<QString> AssetExtra::period() const
{
    return textOf("period");
}

void AssetExtra::setPeriod(const std::optional<QString> &value)
{
    put("period", value && !value->isEmpty() ? LedgerJson::value(value) : Json(nullptr));
}

bool AssetExtra::quickUseEnabled() const
{
    return quickUseMode() != -1;
}

QString AssetExtra::quickUseButtonText() const
{
    // Any mode but 1, the unset -1 included, gets the fixed text for one use. Only mode 1 names
    // the step and the unit, since only there does a use reduce the stock.
    if (quickUseMode() != 1)
        return translate(QStringLiteral("记1次"));
    return translateArgs(QStringLiteral("使用%s%s"),
                         {NumExtension::toStringAsFixedWithoutZero(quickUseStep(), 6), translate(unit())});
}

QString AssetExtra::quickUseModeDesc() const
{
    switch (quickUseMode()) {
    case 1:
        return translate(QStringLiteral("使用时同步减少库存"));
    case 0:
        return translate(QStringLiteral("仅记录使用次数"));
    default:
        return translate(QStringLiteral("不设置"));
    }
}

QString AssetExtra::avgModeDesc() const
{
    // An unset mode arrives here as 1 through avgMode, so the default branch is reached only by a
    // stored number other than 1 and 2.
    switch (avgMode()) {
    case 1:
        return translate(QStringLiteral("按使用天数"));
    case 2:
        return translate(QStringLiteral("按次数"));
    default:
        return translate(QStringLiteral("不计入1"));
    }
}

QString AssetExtra::targetModeDesc() const
{
    switch (targetMode()) {
    case 1:
        return translate(QStringLiteral("日均1"));
    case 2:
        return translate(QStringLiteral("天数"));
    case 3:
        return translate(QStringLiteral("次均"));
    default:
        return translate(QStringLiteral("不设置"));
    }
}

// Tells only that a period text is stored, not that it can be read; for an unreadable one this is
// true while periodUnit and periodValue are empty.
bool AssetExtra::periodMode() const
{
    return period().has_value();
}

// For the period "2,6" the unit is 2, so this gives the word for month and periodValue gives "6".
QString AssetExtra::periodUnit() const
{
    const std::optional<PeriodParts> parts = periodParts(period());
    return parts ? periodUnitName(parts->unit) : QString();
}

QString AssetExtra::periodUnitName(int unit)
{
    switch (unit) {
    case 1:
        return translate(QStringLiteral("天"));
    case 2:
        return translate(QStringLiteral("月"));
    case 3:
        return translate(QStringLiteral("年"));
    default:
        return {};
    }
}

QString AssetExtra::periodValue() const
{
    const std::optional<PeriodParts> parts = periodParts(period());
    return parts ? QString::number(parts->count) : QString();
}

std::shared_ptr<AssetExtra> GoldExtra::clone() const
{
    return std::make_shared<GoldExtra>(map());
}

int GoldExtra::mode() const
{
    return int(integerOf("mode").value_or(0));
}

void GoldExtra::setMode(int value)
{
    // The default 0 is written out as well, so the key is present after every call.
    store("mode", value);
}

std::optional<QString> GoldExtra::giver() const
{
    return textOf("giver");
}

void GoldExtra::setGiver(const std::optional<QString> &value)
{
    put("giver", LedgerJson::value(value));
}

std::optional<double> GoldExtra::serviceFee() const
{
    return numberOf("service_fee");
}

void GoldExtra::setServiceFee(const std::optional<double> &value)
{
    put("service_fee", value && NumExtension::isNotZero(*value) ? Json(*value) : Json(nullptr));
}

// Parses the list afresh on each call, so keep the result when it is needed more than once. An
// entry that fromJson cannot read fails the whole call, since its exception is not caught here.
// The stored order is kept, and status depends on it because it looks at the last entry.
QList<GoldTransaction> GoldExtra::transactions() const
{
    QList<GoldTransaction> list;
    const auto found = map().find("transactions");
    if (found == map().end() || found->is_null())
        return list;
    if (!found->is_array())
        throw TypeError(QStringLiteral("\"transactions\" must be a list"));
    for (const Json &element : *found)
        list.append(GoldTransaction::fromJson(element));
    return list;
}

void GoldExtra::setTransactions(const QList<GoldTransaction> &value)
{
    // An empty list removes the key, and transactions reads the absent key as an empty list again.
    if (value.isEmpty()) {
        put("transactions", nullptr);
        return;
    }
    Json array = Json::array();
    for (const GoldTransaction &transaction : value)
        array.push_back(transaction.toJson());
    store("transactions", std::move(array));
}

// The order of the tests decides the state. Of 10 grams with 4 consumed, 6 are left: partly held.
// With all 10 consumed nothing is left, and a last transaction of type 2 makes it given away. The
// transactions come from this object and the quantities from `item`, so both must belong to the
// same record.
GoldExtra::Status GoldExtra::status(const AssetBean &item) const
{
    if (item.type != 1)
        return Status::NotGold;
    // Tests that `del` is set, not which number it holds. It comes before the quantities, so an
    // archived holding with grams left is still shown as archived.
    if (item.del)
        return Status::Archived;
    const double left = goldLeft(item);
    // Both tests are needed: the first drops a tiny remainder of floating point subtraction, the
    // second a negative one.
    if (NumExtension::isNotZero(left) && left > 0)
        return NumExtension::isZero(item.consumed.value_or(0.0)) ? Status::Held : Status::PartlyHeld;
    // With nothing left, the last transaction names how the holding ended, whatever came before
    // it: a sale followed by a gift counts as given away.
    const QList<GoldTransaction> list = transactions();
    if (list.isEmpty())
        return Status::Cleared;
    switch (list.last().type) {
    case 2:
        return Status::Given;
    case 1:
        return Status::Sold;
    default:
        return Status::Cleared;
    }
}

QString GoldExtra::statusDescription(const AssetBean &item) const
{
    // The switch lists every state and has no default label, so a compiler can warn when a new
    // state is not handled here.
    switch (status(item)) {
    case Status::NotGold:
        return {};
    case Status::Archived:
        return translate(QStringLiteral("已归档"));
    case Status::Held:
        return translate(QStringLiteral("持有中"));
    case Status::PartlyHeld:
        return translate(QStringLiteral("部分持有"));
    case Status::Given:
        return translate(QStringLiteral("已赠送"));
    case Status::Sold:
        return translate(QStringLiteral("已卖出"));
    case Status::Cleared:
        break;
    }
    return translate(QStringLiteral("已清空"));
}

QColor GoldExtra::statusColor(const AssetBean &item) const
{
    switch (status(item)) {
    // An item that is not gold shares the grey of an archived one, although its description is
    // empty.
    case Status::NotGold:
    case Status::Archived:
        return QColor::fromRgba(0xFF9E9E9E);
    case Status::Held:
        return QColor::fromRgba(0xFFFF9800);
    case Status::PartlyHeld:
        return QColor::fromRgba(0xFFFFC107);
    case Status::Given:
        return QColor::fromRgba(0xFF9C27B0);
    case Status::Sold:
        return QColor::fromRgba(0xFF4CAF50);
    case Status::Cleared:
        break;
    }
    return QColor::fromRgba(0xFF607D8B);
}

std::optional<qint64> SubscriptionExtra::safeInteger(const char *key) const
{
    // lenient turns an exception from the read into an empty optional and logs it; the public
    // getters then put their default in place of the empty value.
    return lenient(key, [&] { return integerOf(key); });
}

std::optional<QString> SubscriptionExtra::safeText(const char *key) const
{
    return lenient(key, [&] { return textOf(key); });
}

std::optional<QDateTime> SubscriptionExtra::safeDate(const char *key) const
{
    // dateOf already gives none for a value of the wrong kind, so such a date is not logged;
    // lenient only catches what dateOf lets through.
    return lenient(key, [&] { return dateOf(key); });
}

std::optional<bool> SubscriptionExtra::safeBool(const char *key) const
{
    return lenient(key, [&] { return optBool(map(), key); });
}

// The readers that lead here are const, which is why the flag is mutable. One flag serves all
// keys, so the log names only the first unreadable key met on this object.
void SubscriptionExtra::noteMistyped(const char *key, const std::exception &error) const
{
    // A restored backup may hold any JSON: the row reads the default and
    // the page goes on; said once per row.
    if (mistypedLogged_)
        return;
    mistypedLogged_ = true;
    logInfo(QStringLiteral("subscription extra key %1 unreadable: %2")
                .arg(QString::fromLatin1(key), QString::fromUtf8(error.what())),
            QStringLiteral("Subscription"));
}

std::shared_ptr<AssetExtra> SubscriptionExtra::clone() const
{
    // Only the map is copied. The log flag starts as false in the copy, so an unreadable key may
    // be logged once more from there.
    return std::make_shared<SubscriptionExtra>(map());
}

int SubscriptionExtra::type() const
{
    return int(safeInteger("type").value_or(0));
}

void SubscriptionExtra::setType(int value)
{
    store("type", value);
}

int SubscriptionExtra::recycle() const
{
    // A missing or mistyped cycle counts as monthly, so the date methods below then step by one
    // month.
    return int(safeInteger("recycle").value_or(3));
}

void SubscriptionExtra::setRecycle(int value)
{
    store("recycle", value);
}

// Has three states: true, false and unknown. The methods below compare it with true, so a missing
// or unreadable flag is handled as no renewal.
std::optional<bool> SubscriptionExtra::autoRenew() const
{
    return safeBool("auto");
}

void SubscriptionExtra::setAutoRenew(const std::optional<bool> &value)
{
    // None is kept as a JSON null here, whereas setCategory removes its key.
    store("auto", LedgerJson::value(value));
}

std::optional<QDateTime> SubscriptionExtra::endDate() const
{
    return safeDate("endDate");
}

void SubscriptionExtra::setEndDate(const std::optional<QDateTime> &value)
{
    store("endDate", millis(value));
}

std::optional<QDateTime> SubscriptionExtra::stopDate() const
{
    return safeDate("stopDate");
}

void SubscriptionExtra::setStopDate(const std::optional<QDateTime> &value)
{
    store("stopDate", millis(value));
}

std::optional<qint64> SubscriptionExtra::rbid() const
{
    return safeInteger("rbid");
}

void SubscriptionExtra::setRbid(const std::optional<qint64> &value)
{
    store("rbid", LedgerJson::value(value));
}

QString SubscriptionExtra::currency() const
{
    return safeText("currency").value_or(QStringLiteral("CNY"));
}

void SubscriptionExtra::setCurrency(const QString &value)
{
    store("currency", value.toStdString());
}

std::optional<QString> SubscriptionExtra::category() const
{
    return safeText("category");
}

void SubscriptionExtra::setCategory(const std::optional<QString> &value)
{
    put("category", LedgerJson::value(value));
}

// The start is always the first period's start, not the previous step's result, so a day adjusted
// in one step is not carried into the next. Quarterly with index 2 lies 6 months on: January 15
// gives July 15.
std::optional<QDateTime> SubscriptionExtra::cycleStart(const QDateTime &start, int index) const
{
    switch (recycle()) {
    case 1:
        return DateTimeUtils::addYears(start, index);
    case 2:
        return DateTimeUtils::addMonths(start, 3 * index);
    case 3:
        return DateTimeUtils::addMonths(start, index);
    default:
        return std::nullopt;
    }
}

// Has to agree with the steps in cycleStart: a smaller number here would let safeIndexBefore jump
// past periods that the callers still have to check.
int SubscriptionExtra::cycleMonths() const
{
    switch (recycle()) {
    case 1:
        return 12;
    case 2:
        return 3;
    case 3:
        return 1;
    default:
        return 0;
    }
}

namespace {

// Whole months from `from` to `to` by their month fields; the steps before
// this many months minus one cycle all lie before `to`.
qint64 monthFieldsBetween(const QDateTime &from, const QDateTime &to)
{
    const QDate a = from.date();
    const QDate b = to.date();
    // The day of the month is ignored: January 31 to February 1 counts as 1 month, and December
    // 2023 to February 2024 as 12 - 10 = 2. safeIndexBefore makes up for this by going one step
    // back.
    return qint64(b.year() - a.year()) * 12 + (b.month() - a.month());
}

// The index of the last step that surely lies before `to` when steps are
// `stepDays` calendar days, or `stepMonths` months, apart.
qint64 safeIndexBefore(const QDateTime &from, const QDateTime &to, qint64 stepDays, int stepMonths)
{
    // `stepMonths` decides the unit; `stepDays` is used only when it is 0. The lower bound of 1
    // keeps the division from dividing by zero.
    const qint64 span = stepMonths > 0 ? monthFieldsBetween(from, to) / stepMonths
                                       : from.date().daysTo(to.date()) / std::max<qint64>(stepDays, 1);
    // One step less, because the last step may still fall after `to` within the same month. When
    // `to` lies before `from` the result is 0, so the callers begin at the start itself.
    return std::max<qint64>(0, span - 1);
}

// Longer than any date QDateTime can hold: such a cycle never renews.
constexpr qint64 kLongestCycleDays = 100'000'000;

} // namespace

std::optional<QDateTime> SubscriptionExtra::getNextRenewDate(const QDateTime &start,
                                                             const std::optional<QDateTime> &now) const
{
    if (type() != 0)
        return std::nullopt;
    // An explicit moment takes the place of the clock, which is how getEndDate asks for the
    // renewal after a stop date.
    const QDateTime moment = now.value_or(Clock::now());
    const int cycle = recycle();
    if (cycle == 0) {
        const std::optional<QDateTime> end = endDate();
        if (!end)
            return std::nullopt;
        const qint64 length = wallClockDaysBetween(start, *end);
        // A length of 0 or less would never move the candidate past the moment, and the loop below
        // would not end.
        if (length <= 0 || length > kLongestCycleDays)
            return std::nullopt;
        // With a start on January 1, a length of 30 days and the moment March 5 of a common year,
        // 63 / 30 gives 2 and the safe index is 1. The candidates are January 31, March 2 and
        // April 1, which is returned.
        qint64 index = safeIndexBefore(start, moment, length, 0);
        QDateTime candidate = DateTimeUtils::addDays(start, int(index * length));
        for (++index; candidate <= moment; ++index)
            candidate = DateTimeUtils::addDays(start, int(index * length));
        return candidate;
    }
    // Must come before the cycleStart calls below: their results are dereferenced unchecked and
    // hold a value only for the cycles 1 to 3.
    if (cycle < 1 || cycle > 3)
        return std::nullopt;
    int index = int(safeIndexBefore(start, moment, 0, cycleMonths()));
    QDateTime candidate = *cycleStart(start, index);
    // A renewal falling exactly on the moment counts as past. Monthly from January 15 with the
    // moment April 15 at the same time of day, the index starts at 2 (March 15) and the result is
    // May 15. A start after the moment is itself returned, without a step.
    for (++index; candidate <= moment; ++index)
        candidate = *cycleStart(start, index);
    return candidate;
}

std::optional<QDateTime> SubscriptionExtra::getEndDate(const QDateTime &start,
                                                       const std::optional<QDateTime> &now) const
{
    if (type() != 0)
        return std::nullopt;
    if (autoRenew() != true)
        return endDate();
    const std::optional<QDateTime> stop = stopDate();
    // The stop date goes before `now`: monthly from January 15 with a stop on March 20, the paid
    // time ends on April 15. Without either, getNextRenewDate reads the clock.
    return getNextRenewDate(start, stop ? stop : now);
}

int SubscriptionExtra::getTotalPeriods(const QDateTime &start, const std::optional<QDateTime> &now) const
{
    // Without renewal there is a single payment, so the count is 1 even when the start lies in the
    // future.
    if (type() != 0 || autoRenew() != true)
        return 1;
    const QDateTime limit = stopDate().value_or(now.value_or(Clock::now()));
    // A renewing subscription that has not begun by the limit has no billed period yet.
    if (start >= limit)
        return 0;
    const int cycle = recycle();
    qint64 days = 0;
    if (cycle == 0) {
        const std::optional<QDateTime> end = endDate();
        // Only the custom cycle needs a length in days; for the fixed ones `days` stays 0 and
        // cycleMonths gives the step instead.
        days = end ? DateTimeUtils::getDaysDifference(*end, start) : 0;
    }
    // A custom cycle without a length, or a cycle code the editor never
    // writes, cannot step: only the first, paid period counts.
    if ((cycle == 0 && (days <= 0 || days > kLongestCycleDays)) || cycle < 0 || cycle > 3)
        return 1;
    // Every start before the safe index lies before the limit: count them at once.
    int count = int(safeIndexBefore(start, limit, days, cycleMonths()));
    // `count` is both the number of periods already counted and the index of the next start to
    // test, so `periodStart` must be the start with that index before the loop begins.
    QDateTime periodStart = cycle == 0 ? DateTimeUtils::addDays(start, int(count * days)) : *cycleStart(start, count);
    // Monthly from January 15 with the limit April 10, the count begins at 2 (March 15). That
    // start lies before the limit, so the count becomes 3; April 15 does not, and 3 is returned. A
    // period starting exactly at the limit is not counted.
    while (periodStart < limit) {
        ++count;
        periodStart = cycle == 0 ? DateTimeUtils::addDays(periodStart, int(days)) : *cycleStart(start, count);
    }
    return count;
}

// Maps the cycle codes to the same steps as cycleStart. `start` matters only for the custom cycle:
// January 1 with an end on January 31 gives a rule of every 30 days.
std::optional<RepeatBean> SubscriptionExtra::repeat(const QDateTime &start) const
{
    if (autoRenew() != true)
        return std::nullopt;
    switch (recycle()) {
    case 1:
        return RepeatBean {1, RepeatUnit::Year};
    case 2:
        return RepeatBean {3, RepeatUnit::Month};
    case 3:
        return RepeatBean {1, RepeatUnit::Month};
    case 0: {
        const std::optional<QDateTime> end = endDate();
        if (!end)
            return std::nullopt;
        const qint64 days = std::abs(wallClockDaysBetween(start, *end));
        // A rule of every 0 days would remind without end.
        if (days == 0)
            return std::nullopt;
        return RepeatBean {int(days), RepeatUnit::Day};
    }
    default:
        return std::nullopt;
    }
}

QString SubscriptionExtra::recycleDescription() const
{
    switch (recycle()) {
    case 1:
        return translate(QStringLiteral("按年"));
    case 2:
        return translate(QStringLiteral("按季"));
    case 3:
        return translate(QStringLiteral("按月"));
    // An unknown code is described as custom too, although the date methods step only for code 0
    // as a custom cycle.
    default:
        return translate(QStringLiteral("自定义"));
    }
}

QString SubscriptionExtra::typeDescription() const
{
    switch (type()) {
    case 0:
        // Both a false and a missing renewal flag give the text for a one-time fee.
        return autoRenew() == true ? translate(QStringLiteral("周期订阅")) : translate(QStringLiteral("一次性费用"));
    case 1:
        return translate(QStringLiteral("永久有效"));
    default:
        return QStringLiteral("--");
    }
}
