#include "core/managers/cash_manager.h"

#include "common/bounded_json.h"
#include "common/file_logger.h"
#include "core/core_settings.h"
#include "platform/key_value_store.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

// PROVISIONAL: replaced by the currency lists.
namespace {
[[noreturn]] void provisional(const char *what)
{
    throw std::logic_error(what);
}
} // namespace

QString CashManager::baseCurrency()
{
    const std::optional<QString> code = coreSettings().baseCurrency();
    return code && !code->isEmpty() ? *code : QStringLiteral("CNY");
}

QCoro::Task<QList<CurrencyBean>> CashManager::currencyList(std::optional<QString>, bool)
{
    provisional("currencyList");
    co_return {};
}

std::optional<CurrencyBean> CashManager::currencyOf(const QString &code) const
{
    return currencyOf(code, baseCurrency());
}

QCoro::Task<CurrencyBean> CashManager::currencyOfNotNull(QString code)
{
    if (std::optional<CurrencyBean> known = currencyOf(code))
        co_return *known;
    CurrencyBean unknown(code);
    unknown.rateMissing = true;
    co_return unknown;
}

QString CashManager::currencyUnit(const std::optional<QString> &) const
{
    provisional("currencyUnit");
}

std::optional<CurrencyBean> CashManager::currencyOf(const QString &code, const QString &base) const
{
    const std::optional<double> customRate
        = customExchangerate ? customExchangerate(base, code) : std::optional<double>();
    if (customCurrencyOf) {
        if (std::optional<CurrencyBean> custom = customCurrencyOf(code)) {
            if (customRate)
                custom->rate = *customRate;
            return custom;
        }
    }
    nlohmann::ordered_json stored = KeyValueStore::instance().read(QStringLiteral("kStorageCurrency") + base);
    if (stored.is_null())
        return std::nullopt;
    try {
        if (stored.is_string())
            stored = BoundedJson::parseOrdered(stored.get<std::string>());
        // Decoded afresh on every call, so a custom rate never sticks to the cache.
        const CurrencyBean cached = CurrencyBean::fromJson(stored);
        if (cached.code == code)
            return cached;
        for (CurrencyBean rate : cached.rates) {
            if (rate.code != code)
                continue;
            if (customRate)
                rate.rate = *customRate;
            return rate;
        }
    } catch (const std::exception &error) {
        logError(QStringLiteral("cached currency list of %1 unreadable").arg(base), error);
    }
    return std::nullopt;
}
