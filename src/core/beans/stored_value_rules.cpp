#include "core/beans/stored_value_rules.h"

#include "core/db/countable_amount.h"

#include <QLocale>

namespace StoredValueRules {

static_assert(kAmountLimit == CountableAmount::kLimit, "what is stored is what the sums count");

bool isAmount(double value)
{
    return CountableAmount::isCountable(value);
}

std::optional<double> amountOfText(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // The C locale: a decimal point, no group separators, no "nan" or "inf"
    // that would come out as a number.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = c.toDouble(trimmed, &ok);
    if (!ok || !isAmount(value))
        return std::nullopt;
    return value;
}

bool isTime(qint64 msecsSinceEpoch)
{
    return msecsSinceEpoch >= kFirstTimeMs && msecsSinceEpoch < kEndTimeMs;
}

std::optional<qint64> timeOfSeconds(qint64 seconds)
{
    if (seconds < kFirstTimeMs / 1000 || seconds >= kEndTimeMs / 1000)
        return std::nullopt;
    return seconds * 1000;
}

bool isIncomeKind(qint64 income)
{
    return income >= 1 && income <= 5;
}

} // namespace StoredValueRules
