// The amount field's arithmetic ("12+3.5*2").
#include "fuzz_support.h"

#include "common/amount_expression.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::optional<double> value = StringExt::calculate(QString::fromUtf8(bytesOf(data, size)));
    // The keypad shows the value: it is a finite number or none.
    if (value && !std::isfinite(*value))
        std::abort();
    return 0;
}
