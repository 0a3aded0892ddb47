/*
 * Reads the basic settings of a deposit from the JSON object it holds and moves dates on by whole
 * terms. A value of the wrong kind reads like an absent one, so these accessors fall back where a
 * stricter reader would throw.
 */
#include "core/db/beans/fixed_deposit_extra.h"

#include "common/date_time_utils.h"

#include <algorithm>
#include <cmath>

FixedDepositExtra::FixedDepositExtra(nlohmann::ordered_json json)
    : json_(std::move(json))
{
}

std::optional<QDateTime> FixedDepositExtra::date() const
{
    const auto found = json_.find("date");
    if (found == json_.end() || !found->is_number_integer())
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(found->get<qint64>());
}

double FixedDepositExtra::amount() const
{
    const auto found = json_.find("amount");
    return found != json_.end() && found->is_number() ? found->get<double>() : 0.0;
}

qint64 FixedDepositExtra::cid() const
{
    const auto found = json_.find("cid");
    return found != json_.end() && found->is_number_integer() ? found->get<qint64>() : 0;
}

int FixedDepositExtra::term() const
{
    const auto found = json_.find("term");
    // Read as a double so that a fraction is accepted as well: 6.9 becomes 6.
    const double raw = found != json_.end() && found->is_number() ? found->get<double>() : 1.0;
    const double whole = std::trunc(raw);
    int limit = 100;
    switch (termUnit()) {
    case 0:
        limit = 3650;
        break;
    case 1:
        limit = 600;
        break;
    default:
        break;
    }
    // The clamp comes before the cast because converting a double beyond the range of int is
    // undefined. A term of 1e12 days becomes 3650, and 0 becomes 1.
    return int(std::clamp(whole, 1.0, double(limit)));
}

int FixedDepositExtra::termUnit() const
{
    const auto found = json_.find("termUnit");
    return found != json_.end() && found->is_number_integer() ? found->get<int>() : 2;
}

QDateTime addDepositTerm(const QDateTime &t, int term, int unit)
{
    switch (unit) {
    case 0:
        return DateTimeUtils::addDays(t, term);
    case 2:
        return DateTimeUtils::addYears(t, term);
    default:
        return DateTimeUtils::addMonths(t, term);
    }
}
