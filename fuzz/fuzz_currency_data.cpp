// The currency data from outside: a "common/currency" answer (the base
// currency with its list under "rates") and the user's currencies and rates
// as a backup brings them back, read into records and into the texts the
// currency rows show.
#include "fuzz_support.h"

#include "common/num_extension.h"
#include "core/beans/others/currency_bean.h"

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

void readCurrency(const nlohmann::ordered_json &json)
{
    refusedOrRead([&] {
        const CurrencyBean currency = CurrencyBean::fromJson(json);
        rowTexts(currency);
        for (const CurrencyBean &listed : currency.rates)
            rowTexts(listed);
        (void)currency.toJson().dump();
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(textOf(data, size), nullptr, false);
    if (json.is_discarded())
        return 0;
    // An answer, a stored list of currencies, or a stored map of rates.
    if (json.is_array()) {
        for (const nlohmann::ordered_json &entry : json)
            readCurrency(entry);
    } else if (json.is_object()) {
        readCurrency(json);
        for (const auto &[key, value] : json.items()) {
            if (value.is_number())
                (void)isUsableRate(value.get<double>());
        }
    }
    return 0;
}
