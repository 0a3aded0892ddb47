// The currency rules that need no stored settings: reading the stored rate
// map, looking a rate up in it, and laying the user's currencies and rates
// over a list. Kept apart from the manager so that the readers of outside
// data reach them without the settings store.
#include "core/managers/custom_currency_manager.h"

#include "common/file_logger.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using Json = nlohmann::ordered_json;

// A number is taken as it is, and a string such as " 7.1 " is trimmed and parsed. Other JSON goes
// through its dumped text, so true or null ends as NaN. NaN rather than an exception lets one bad
// entry stay in the map without costing the others; usableRate later treats it as absent.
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

QString orElse(const QString &preferred, const QString &fallback)
{
    return preferred.isEmpty() ? fallback : preferred;
}

} // namespace

// The order of the codes matters: "usd" and "cny" give "USD-CNY", while swapping them names the
// opposite rate.
QString CustomCurrencyManager::rateKey(const QString &codeA, const QString &codeB)
{
    return codeA.toUpper() + QLatin1Char('-') + codeB.toUpper();
}

CustomCurrencyManager::ExchangeRates CustomCurrencyManager::readExchangerates(const Json &stored)
{
    ExchangeRates rates;
    // Anything but an object, null included, reads as no rates at all.
    if (!stored.is_object())
        return rates;
    for (auto entry = stored.begin(); entry != stored.end(); ++entry) {
        const QString key = QString::fromStdString(entry.key());
        // The key stays exactly as stored, so a lookup through rateKey finds only upper-case keys.
        rates[key] = rateOfValue(key, entry.value());
    }
    return rates;
}

// Only a finite rate above zero counts, which also keeps the division in exchangerateIn from
// dividing by zero.
std::optional<double> CustomCurrencyManager::usableRate(const ExchangeRates &rates, const QString &key)
{
    const auto found = rates.find(key);
    // NaN fails the comparison too.
    if (found == rates.end() || !(found->second > 0) || !std::isfinite(found->second))
        return std::nullopt;
    return found->second;
}

std::optional<double> CustomCurrencyManager::exchangerateIn(const ExchangeRates &rates, const QString &from,
                                                            const QString &to)
{
    const QString fromCode = from.toUpper();
    const QString toCode = to.toUpper();
    if (fromCode == toCode)
        return 1.0;
    if (const std::optional<double> direct = usableRate(rates, rateKey(fromCode, toCode)))
        return direct;
    // Reached when the direct rate is missing or unusable. With only "USD-CNY" stored as 8, CNY to
    // USD gives 1 / 8 = 0.125.
    if (const std::optional<double> reverse = usableRate(rates, rateKey(toCode, fromCode)))
        return 1.0 / *reverse;
    return std::nullopt;
}

QList<CurrencyBean> CustomCurrencyManager::mergeCurrencyList(const QString &base, const QList<CurrencyBean> &currencies,
                                                             const QList<CurrencyBean> &custom,
                                                             const ExchangeRates &rates)
{
    const QString baseCode = base.toUpper();
    // Codes are compared exactly, and the first match wins. The pointer refers into `custom`, so
    // it is valid only while that list is unchanged.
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
        // Built from a default bean: a field not assigned below, such as isShowSuspension, does
        // not carry over from the listed currency.
        CurrencyBean made;
        const QString code = listed.code.toUpper();
        const CurrencyBean *own = customOf(code);
        made.id = own ? own->id : listed.id;
        // Texts fall back one by one, so a user's currency that sets only a name keeps the listed
        // icon and unit.
        made.name = own ? orElse(own->name, listed.name) : listed.name;
        made.icon = own ? orElse(own->icon, listed.icon) : listed.icon;
        made.unit = own ? orElse(own->unit, listed.unit) : listed.unit;
        made.emoji = own ? orElse(own->emoji, listed.emoji) : listed.emoji;
        made.letter = own ? orElse(own->letter, listed.letter) : listed.letter;
        made.pinyin = own ? orElse(own->pinyin, listed.pinyin) : listed.pinyin;
        made.code = code;
        // The rate map comes first, then the listed rate; the rate in the user's own bean is not
        // consulted here.
        made.rate = exchangerateIn(rates, baseCode, code).value_or(listed.rate);
        made.updateTime = listed.updateTime;
        made.rates = listed.rates;
        merged.append(std::move(made));
    }
    for (const CurrencyBean &own : custom) {
        // `merged` grows during this loop, so a code repeated in `custom` is added once, from its
        // first entry.
        if (inResult(merged, own.code))
            continue;
        CurrencyBean added = own;
        // Here the bean's own rate is the fallback, as no listed one exists.
        added.rate = own.code == baseCode ? 1.0 : exchangerateIn(rates, baseCode, own.code).value_or(own.rate);
        added.rates.clear();
        added.isShowSuspension = false;
        merged.append(std::move(added));
    }
    return merged;
}
