/*
 * Keeps one exchange rate list per base currency in the device store and answers currency lookups
 * from it. currencyRecord picks between the stored list and a fetch, and listOf lays the user's
 * own currencies over the result for currencyList and currencyChoices. The currencyOf lookups
 * never fetch and accept a stored list of any age; currencyOfNotNull goes on to currencyList when
 * they find nothing. Building a list from a record also fills currencyUnits_, which currencyUnit
 * reads first.
 */
#include "core/managers/cash_manager.h"

#include "common/bounded_json.h"
#include "common/clock.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "core/core_settings.h"
#include "core/http/apis.h"
#include "core/managers/built_in_currencies.h"
#include "core/managers/custom_currency_manager.h"
#include "platform/key_value_store.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace {

QString cacheKey(const QString &base)
{
    return QStringLiteral("kStorageCurrency") + base;
}

QString updateTimeKey(const QString &base)
{
    return QStringLiteral("kStorageCurrencyUpdateTime") + base;
}

// The list is fetched at most once a calendar day.
bool fetchedToday(const nlohmann::ordered_json &updateTime)
{
    // A missing or non-numeric time counts as not fetched today, which leads to a new fetch.
    if (!updateTime.is_number())
        return false;
    const auto milliseconds = updateTime.get<qint64>();
    if (milliseconds == 0)
        return false;
    // Local calendar days are compared, not elapsed hours: a list stored at 23:50 is stale at
    // 00:10, while one stored at 00:10 serves until midnight.
    return QDateTime::fromMSecsSinceEpoch(milliseconds).toLocalTime().date() == Clock::now().toLocalTime().date();
}

bool hasUsableRate(const CurrencyBean &currency)
{
    // Balances are divided by the rate, so 0, negative, NaN and infinite values are all rejected.
    return std::isfinite(currency.rate) && currency.rate > 0;
}

} // namespace

QString CashManager::baseCurrency()
{
    const std::optional<QString> code = coreSettings().baseCurrency();
    return code && !code->isEmpty() ? *code : QStringLiteral("CNY");
}

std::optional<CurrencyBean> CashManager::cachedCurrency(const QString &base)
{
    nlohmann::ordered_json stored = KeyValueStore::instance().read(cacheKey(base));
    if (stored.is_null())
        return std::nullopt;
    try {
        // The entry may be JSON text or an already parsed value; text is parsed first so that both
        // take the same path.
        if (stored.is_string())
            stored = BoundedJson::parseOrdered(stored.get<std::string>());
        return CurrencyBean::fromJson(stored);
    } catch (const std::exception &error) {
        logError(QStringLiteral("cached currency list of %1 unreadable").arg(base), error);
        return std::nullopt;
    }
}

// The code is taken by value, so the coroutine owns its copy while it is suspended in the fetch.
QCoro::Task<std::optional<CurrencyBean>> CashManager::currencyRecord(QString code, bool showloading)
{
    KeyValueStore &store = KeyValueStore::instance();
    std::optional<CurrencyBean> record;
    // A damaged cache counts as none and is fetched again.
    if (store.hasData(cacheKey(code)) && fetchedToday(store.read(updateTimeKey(code))))
        record = cachedCurrency(code);
    if (!record) {
        {
            // The inner scope ends the guard with the fetch, before the store is written.
            const LoadingGuard loading(QString(), showloading);
            record = co_await Apis::currency(code);
        }
        // A failed fetch stores nothing: yesterday's list stays for the
        // lookups, and the next call tries again.
        if (record) {
            store.write(cacheKey(code), record->toJson());
            store.write(updateTimeKey(code), Clock::nowMSecsSinceEpoch());
        }
    }
    co_return record;
}

QList<CurrencyBean> CashManager::listOf(const QString &code, const std::optional<CurrencyBean> &record)
{
    const CustomCurrencyManager &custom = CustomCurrencyManager::instance();
    // Without a record the user's own entries are merged over an empty list, and currencyUnits_
    // stays as it was.
    if (!record)
        return custom.mergeCurrencyList(code, {});
    // The record is itself the entry of the base currency, so it goes in front of its rates.
    QList<CurrencyBean> listed {*record};
    listed += record->rates;
    const QList<CurrencyBean> merged = custom.mergeCurrencyList(code, listed);
    // Units are added or overwritten, never removed, so codes from lists of other bases keep
    // theirs.
    for (const CurrencyBean &currency : merged)
        currencyUnits_.insert(currency.code, currency.unit);
    return merged;
}

QCoro::Task<QList<CurrencyBean>> CashManager::currencyList(std::optional<QString> base, bool showloading)
{
    // An empty base is treated like none.
    const QString code = base && !base->isEmpty() ? *base : baseCurrency();
    const std::optional<CurrencyBean> record = co_await currencyRecord(code, showloading);
    co_return listOf(code, record);
}

QCoro::Task<QList<CurrencyBean>> CashManager::currencyChoices(std::optional<QString> base, bool showloading)
{
    const QString code = base && !base->isEmpty() ? *base : baseCurrency();
    const std::optional<CurrencyBean> record = co_await currencyRecord(code, showloading);
    if (record)
        co_return listOf(code, record);
    // Without the server the user still chooses among every currency, their
    // own included; none of them brings a rate it does not have.
    co_return CustomCurrencyManager::instance().mergeCurrencyList(code, builtInCurrencies(code));
}

std::optional<CurrencyBean> CashManager::currencyOf(const QString &code) const
{
    return currencyOf(code, baseCurrency());
}

std::optional<CurrencyBean> CashManager::currencyOf(const QString &code, const QString &base) const
{
    const CustomCurrencyManager &custom = CustomCurrencyManager::instance();
    const std::optional<double> customRate = custom.customExchangerate(base, code);
    // The user's own currency wins over a listed one of the same code. Without a custom rate for
    // this base it keeps the rate it carries.
    if (std::optional<CurrencyBean> own = custom.customCurrencyOf(code)) {
        if (customRate)
            own->rate = *customRate;
        return own;
    }
    // Decoded afresh on every call, so a custom rate never sticks to the cache.
    const std::optional<CurrencyBean> cached = cachedCurrency(base);
    if (!cached)
        return std::nullopt;
    // The base currency is the record itself, so it is checked apart from the rates.
    if (cached->code == code)
        return cached;
    // Each entry is copied, so the custom rate can be set on it while the cached record stays
    // const.
    for (CurrencyBean listed : cached->rates) {
        if (listed.code != code)
            continue;
        if (customRate)
            listed.rate = *customRate;
        return listed;
    }
    return std::nullopt;
}

QCoro::Task<CurrencyBean> CashManager::currencyOfNotNull(QString code)
{
    std::optional<CurrencyBean> found = currencyOf(code);
    if (!found) {
        // Reached only for a code that neither the user's currencies nor the stored list know. The
        // loading display is off, and the server is asked only if today's list is not stored.
        const QList<CurrencyBean> listed = co_await currencyList(std::nullopt, false);
        for (const CurrencyBean &currency : listed) {
            if (currency.code == code) {
                found = currency;
                break;
            }
        }
    }
    if (!found) {
        logInfo(QStringLiteral("currency %1 is in no list: it has no rate").arg(code), QStringLiteral("currency"));
        CurrencyBean unknown(code);
        unknown.rateMissing = true;
        co_return unknown;
    }
    // The currency was found, but its rate cannot be divided by. A rate of 0, for instance, is
    // returned unchanged with the flag set, so callers must check rateMissing before converting.
    if (!hasUsableRate(*found)) {
        logInfo(QStringLiteral("currency %1 has no usable rate: %2").arg(code).arg(found->rate),
                QStringLiteral("currency"));
        found->rateMissing = true;
    }
    co_return *found;
}

QString CashManager::currencyUnit(const std::optional<QString> &code) const
{
    if (!code)
        return {};
    // The map is empty until a list has been built from a record in this process; until then the
    // symbol comes from NumExtension.
    if (const auto unit = currencyUnits_.constFind(*code); unit != currencyUnits_.cend())
        return *unit;
    return NumExtension::currencySymbol(*code, NumFormatSettings());
}
