#include "core/managers/custom_currency_manager.h"

#include "common/file_logger.h"
#include "core/managers/kv_manager.h"

#include <algorithm>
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

double rateOfValue(const QString &key, const Json &value)
{
    if (value.is_number())
        return value.get<double>();
    const QString text
        = value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString::fromStdString(value.dump());
    bool ok = false;
    const double parsed = text.trimmed().toDouble(&ok);
    if (ok)
        return parsed;
    logInfo(QStringLiteral("custom exchange rate %1 is no number: %2").arg(key, text), QStringLiteral("currency"));
    return std::numeric_limits<double>::quiet_NaN();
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

QString orElse(const QString &preferred, const QString &fallback)
{
    return preferred.isEmpty() ? fallback : preferred;
}

} // namespace

CustomCurrencyManager &CustomCurrencyManager::instance()
{
    static CustomCurrencyManager manager;
    return manager;
}

QString CustomCurrencyManager::rateKey(const QString &codeA, const QString &codeB)
{
    return codeA.toUpper() + QLatin1Char('-') + codeB.toUpper();
}

CustomCurrencyManager::ExchangeRates CustomCurrencyManager::customExchangerates() const
{
    ExchangeRates rates;
    std::optional<Json> stored;
    try {
        stored = KVManager::instance().readObject(ratesKey(), [](const Json &json) { return json; });
    } catch (const std::exception &error) {
        logError(QStringLiteral("custom exchange rates unreadable"), error);
        return rates;
    }
    if (!stored)
        return rates;
    for (auto entry = stored->begin(); entry != stored->end(); ++entry) {
        const QString key = QString::fromStdString(entry.key());
        rates[key] = rateOfValue(key, entry.value());
    }
    return rates;
}

std::optional<double> CustomCurrencyManager::usableRate(const ExchangeRates &rates, const QString &key)
{
    const auto found = rates.find(key);
    // NaN fails the comparison too.
    if (found == rates.end() || !(found->second > 0) || !std::isfinite(found->second))
        return std::nullopt;
    return found->second;
}

std::optional<double> CustomCurrencyManager::customExchangerate(const QString &from, const QString &to) const
{
    const QString fromCode = from.toUpper();
    const QString toCode = to.toUpper();
    if (fromCode == toCode)
        return 1.0;
    const ExchangeRates rates = customExchangerates();
    if (const std::optional<double> direct = usableRate(rates, rateKey(fromCode, toCode)))
        return direct;
    if (const std::optional<double> reverse = usableRate(rates, rateKey(toCode, fromCode)))
        return 1.0 / *reverse;
    return std::nullopt;
}

QStringList CustomCurrencyManager::customExchangerateCodes(const QString &code) const
{
    const QString wanted = code.toUpper();
    QStringList codes;
    for (const auto &[key, rate] : customExchangerates()) {
        const QStringList parts = keyParts(key);
        if (parts.size() != 2 || !parts.contains(wanted))
            continue;
        const QString other = parts.at(0) == wanted ? parts.at(1) : parts.at(0);
        if (!codes.contains(other))
            codes.append(other);
    }
    return codes;
}

bool CustomCurrencyManager::hasCustomExchangerate(const QString &codeA, const QString &codeB) const
{
    const ExchangeRates rates = customExchangerates();
    return rates.count(rateKey(codeA, codeB)) > 0 || rates.count(rateKey(codeB, codeA)) > 0;
}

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
    KVManager::instance().reload();
}

QCoro::Task<> CustomCurrencyManager::removeCustomCurrency(QString code)
{
    const QString removed = code.toUpper();
    QList<CurrencyBean> currencies = customCurrencies();
    currencies.removeIf([&](const CurrencyBean &currency) { return currency.code == removed; });
    co_await KVManager::instance().writeList(currenciesKey(), currencies);
    ExchangeRates rates = customExchangerates();
    ExchangeRates kept;
    for (const auto &[key, rate] : rates) {
        if (!keyParts(key).contains(removed))
            kept[key] = rate;
    }
    queueRatesWrite(kept);
    KVManager::instance().reload();
}

QList<CurrencyBean> CustomCurrencyManager::mergeCurrencyList(const QString &base,
                                                             const QList<CurrencyBean> &currencies) const
{
    const QString baseCode = base.toUpper();
    const QList<CurrencyBean> custom = customCurrencies();
    const auto customOf = [&custom](const QString &code) -> const CurrencyBean * {
        for (const CurrencyBean &currency : custom) {
            if (currency.code == code)
                return &currency;
        }
        return nullptr;
    };
    const auto inResult = [](const QList<CurrencyBean> &list, const QString &code) {
        return std::any_of(list.cbegin(), list.cend(), [&code](const CurrencyBean &c) { return c.code == code; });
    };

    QList<CurrencyBean> merged;
    merged.reserve(currencies.size() + custom.size());
    for (const CurrencyBean &listed : currencies) {
        CurrencyBean made;
        const QString code = listed.code.toUpper();
        const CurrencyBean *own = customOf(code);
        made.id = own ? own->id : listed.id;
        made.name = own ? orElse(own->name, listed.name) : listed.name;
        made.icon = own ? orElse(own->icon, listed.icon) : listed.icon;
        made.unit = own ? orElse(own->unit, listed.unit) : listed.unit;
        made.emoji = own ? orElse(own->emoji, listed.emoji) : listed.emoji;
        made.letter = own ? orElse(own->letter, listed.letter) : listed.letter;
        made.pinyin = own ? orElse(own->pinyin, listed.pinyin) : listed.pinyin;
        made.code = code;
        made.rate = customExchangerate(baseCode, code).value_or(listed.rate);
        made.updateTime = listed.updateTime;
        made.rates = listed.rates;
        merged.append(std::move(made));
    }
    for (const CurrencyBean &own : custom) {
        if (inResult(merged, own.code))
            continue;
        CurrencyBean added = own;
        added.rate = own.code == baseCode ? 1.0 : customExchangerate(baseCode, own.code).value_or(own.rate);
        added.rates.clear();
        added.isShowSuspension = false;
        merged.append(std::move(added));
    }
    return merged;
}
