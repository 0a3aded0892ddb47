// The currency data from outside: a "common/currency" answer (the base
// currency with its list under "rates") and the user's currencies and rates
// as a backup brings them back, read into records and into the texts the
// currency rows show.
#include "fuzz_support.h"

#include "common/num_extension.h"
#include "core/beans/others/currency_bean.h"
#include "core/managers/custom_currency_manager.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace {

// What a row shows of a currency: its title, its code and its rates.
void rowTexts(const CurrencyBean &currency)
{
    (void)(currency.name + QStringLiteral(" (") + currency.unit + u')');
    (void)currency.code.toUpper();
    (void)currency.letter.toUpper();
    (void)NumExtension::toStringAsFixedWithoutZero(currency.rate, 4);
    (void)NumExtension::toShortestWithDecimal(currency.rate);
    if (isUsableRate(currency.rate))
        (void)NumExtension::roundHalfAway(1.0 / currency.rate, 6);
}

std::optional<CurrencyBean> readCurrency(const nlohmann::ordered_json &json)
{
    std::optional<CurrencyBean> read;
    refusedOrRead([&] {
        const CurrencyBean currency = CurrencyBean::fromJson(json);
        rowTexts(currency);
        for (const CurrencyBean &listed : currency.rates)
            rowTexts(listed);
        (void)currency.toJson().dump();
        read = currency;
    });
    return read;
}

// The list the choosers show: the answer's list with the user's currencies
// and rates laid over it, and the rates between the first codes both ways.
void mergeAndLookUp(const std::optional<CurrencyBean> &answer, const QList<CurrencyBean> &custom,
                    const CustomCurrencyManager::ExchangeRates &rates)
{
    const QString base = answer ? answer->code : QStringLiteral("CNY");
    const QList<CurrencyBean> merged
        = CustomCurrencyManager::mergeCurrencyList(base, answer ? answer->rates : QList<CurrencyBean>(), custom, rates);
    QStringList codes;
    for (const CurrencyBean &currency : merged) {
        rowTexts(currency);
        if (codes.size() < 16)
            codes.append(currency.code);
    }
    for (const QString &from : codes)
        for (const QString &to : codes)
            if (const std::optional<double> rate = CustomCurrencyManager::exchangerateIn(rates, from, to))
                (void)NumExtension::toShortestWithDecimal(*rate);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(textOf(data, size), nullptr, false);
    if (json.is_discarded())
        return 0;
    // An answer, a stored list of currencies, or a stored map of rates.
    if (json.is_array()) {
        QList<CurrencyBean> custom;
        for (const nlohmann::ordered_json &entry : json)
            if (std::optional<CurrencyBean> read = readCurrency(entry))
                custom.append(*read);
        mergeAndLookUp(std::nullopt, custom, {});
    } else if (json.is_object()) {
        const std::optional<CurrencyBean> answer = readCurrency(json);
        for (const auto &[key, value] : json.items()) {
            if (value.is_number())
                (void)isUsableRate(value.get<double>());
        }
        mergeAndLookUp(answer, answer ? answer->rates : QList<CurrencyBean>(),
                       CustomCurrencyManager::readExchangerates(json));
    }
    return 0;
}
