/*
 * Reads the currency list or the rate map from the key-value settings, changes a copy and writes
 * the whole of it back. No copy is kept between calls, so lookups go to the settings each time.
 * Currency writes are awaited before the settings are reloaded, whereas rate writes are only
 * queued. Lookups and merging over the stored data hand it to the static overloads, which work on
 * whatever they are given.
 */
#include "core/managers/custom_currency_manager.h"

#include "common/file_logger.h"
#include "core/managers/kv_manager.h"

#include <cmath>
#include <limits>

namespace {

using Json = nlohmann::ordered_json;

QString ratesKey()
{
    return QString::fromLatin1(CustomCurrencyManager::kExchangeRatesKey);
}

QString currenciesKey()
{
    return QString::fromLatin1(CustomCurrencyManager::kCurrenciesKey);
}

void writeQueued(QCoro::Task<bool> write)
{
    // The task runs on by itself once dropped; the write logs its own failure.
    Q_UNUSED(write);
}

// Upper-cased parts of a rate key.
QStringList keyParts(const QString &key)
{
    return key.split(QLatin1Char('-'));
}

} // namespace

CustomCurrencyManager &CustomCurrencyManager::instance()
{
    static CustomCurrencyManager manager;
    return manager;
}

CustomCurrencyManager::ExchangeRates CustomCurrencyManager::customExchangerates() const
{
    ExchangeRates rates;
    std::optional<Json> stored;
    // A read that throws is logged and gives an empty map, so callers see no custom rates instead
    // of an exception.
    try {
        stored = KVManager::instance().readObject(ratesKey(), [](const Json &json) { return json; });
    } catch (const std::exception &error) {
        logError(QStringLiteral("custom exchange rates unreadable"), error);
        return rates;
    }
    if (!stored)
        return rates;
    return readExchangerates(*stored);
}

std::optional<double> CustomCurrencyManager::customExchangerate(const QString &from, const QString &to) const
{
    return exchangerateIn(customExchangerates(), from, to);
}

QStringList CustomCurrencyManager::customExchangerateCodes(const QString &code) const
{
    const QString wanted = code.toUpper();
    QStringList codes;
    for (const auto &[key, rate] : customExchangerates()) {
        const QStringList parts = keyParts(key);
        if (parts.size() != 2 || !parts.contains(wanted))
            continue;
        // For "USD", the key "USD-CNY" gives CNY and "EUR-USD" gives EUR. A pair stored in both
        // directions is listed once.
        const QString other = parts.at(0) == wanted ? parts.at(1) : parts.at(0);
        if (!codes.contains(other))
            codes.append(other);
    }
    return codes;
}

bool CustomCurrencyManager::hasCustomExchangerate(const QString &codeA, const QString &codeB) const
{
    const ExchangeRates rates = customExchangerates();
    // Tests only that a key is present: a stored rate of 0 or NaN counts here, though
    // `customExchangerate` takes it as missing.
    return rates.count(rateKey(codeA, codeB)) > 0 || rates.count(rateKey(codeB, codeA)) > 0;
}

// Replaces the stored map, so `rates` must hold every rate that is to stay.
void CustomCurrencyManager::queueRatesWrite(const ExchangeRates &rates)
{
    Json object = Json::object();
    for (const auto &[key, rate] : rates)
        object[key.toStdString()] = rate;
    writeQueued(KVManager::instance().writeObject(ratesKey(), std::optional<Json>(std::move(object))));
}

void CustomCurrencyManager::setCustomExchangerate(const QString &codeA, const QString &codeB, double rate)
{
    ExchangeRates rates = customExchangerates();
    rates[rateKey(codeA, codeB)] = rate;
    queueRatesWrite(rates);
}

QCoro::Task<> CustomCurrencyManager::removeCustomExchangerate(QString codeA, QString codeB)
{
    ExchangeRates rates = customExchangerates();
    rates.erase(rateKey(codeA, codeB));
    // Both directions must go: with B-A left, a lookup of A-B would still answer with 1 over that
    // rate.
    rates.erase(rateKey(codeB, codeA));
    queueRatesWrite(rates);
    KVManager::instance().reload();
    co_return;
}

QList<CurrencyBean> CustomCurrencyManager::customCurrencies() const
{
    return KVManager::instance().readList(currenciesKey(), &CurrencyBean::fromJson).value_or(QList<CurrencyBean>());
}

std::optional<CurrencyBean> CustomCurrencyManager::customCurrencyOf(const QString &code) const
{
    const QString wanted = code.toUpper();
    for (const CurrencyBean &currency : customCurrencies()) {
        if (currency.code == wanted)
            return currency;
    }
    return std::nullopt;
}

bool CustomCurrencyManager::isCustomCurrency(const QString &code) const
{
    return customCurrencyOf(code).has_value();
}

// A plain function, not a coroutine: the caller's object is changed before the task is returned,
// and `storeCustomCurrency` takes its own copy, so the reference is not used after a suspension.
QCoro::Task<> CustomCurrencyManager::upsertCustomCurrency(CurrencyBean &currency)
{
    currency.code = currency.code.toUpper();
    return storeCustomCurrency(currency);
}

QCoro::Task<> CustomCurrencyManager::storeCustomCurrency(CurrencyBean currency)
{
    QList<CurrencyBean> currencies = customCurrencies();
    bool replaced = false;
    for (CurrencyBean &stored : currencies) {
        if (stored.code == currency.code) {
            stored = currency;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        currencies.append(currency);
    co_await KVManager::instance().writeList(currenciesKey(), currencies);
    // Comes after the awaited write, so the reload does not run ahead of it.
    KVManager::instance().reload();
}

QCoro::Task<> CustomCurrencyManager::removeCustomCurrency(QString code)
{
    const QString removed = code.toUpper();
    QList<CurrencyBean> currencies = customCurrencies();
    currencies.removeIf([&](const CurrencyBean &currency) { return currency.code == removed; });
    co_await KVManager::instance().writeList(currenciesKey(), currencies);
    // Read only after the await, so rates that changed while the list was being written are not
    // overwritten with older ones.
    ExchangeRates rates = customExchangerates();
    ExchangeRates kept;
    for (const auto &[key, rate] : rates) {
        // Compares whole codes: removing "USD" drops "USD-CNY" and "EUR-USD" but keeps "USDT-CNY".
        if (!keyParts(key).contains(removed))
            kept[key] = rate;
    }
    queueRatesWrite(kept);
    KVManager::instance().reload();
}

QList<CurrencyBean> CustomCurrencyManager::mergeCurrencyList(const QString &base,
                                                             const QList<CurrencyBean> &currencies) const
{
    // Passes the stored currencies and rates to the static overload, which does the merging.
    return mergeCurrencyList(base, currencies, customCurrencies(), customExchangerates());
}
