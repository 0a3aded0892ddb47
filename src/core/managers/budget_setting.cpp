// The budget options' own forms, apart from the statistics that read them,
// so that the reader of stored options can be fuzzed on its own.
#include "core/managers/budget_statistics.h"

#include "common/clock.h"

#include <nlohmann/json.hpp>

BudgetSetting::BudgetSetting()
    : start(Clock::now())
{
}

QString BudgetSetting::storageKey(qint64 type)
{
    switch (type) {
    case 1:
        return QStringLiteral("kv_year_budget_settings");
    case 2:
        return QStringLiteral("kv_month_budget_settings");
    case 3:
        return QStringLiteral("kv_week_budget_settings");
    default:
        return {};
    }
}

nlohmann::ordered_json BudgetSetting::toJson() const
{
    return {{"income", income}, {"carry", carry}, {"deduct", deduct}, {"start", start.toMSecsSinceEpoch()}};
}

// A setting restored from elsewhere may lack a key or hold another type:
// carry-over and deduction read from half a setting would count periods the
// user never asked for, so anything but the four keys with their types is no
// setting at all and the defaults apply. "income" alone may be absent.
BudgetSetting BudgetSetting::fromJson(const nlohmann::ordered_json &json)
{
    if (!json.is_object())
        return {};
    const auto carry = json.find("carry");
    const auto deduct = json.find("deduct");
    const auto start = json.find("start");
    if (carry == json.end() || !carry->is_boolean() || deduct == json.end() || !deduct->is_boolean()
        || start == json.end() || !start->is_number_integer())
        return {};
    BudgetSetting setting;
    const auto income = json.find("income");
    setting.income = income != json.end() && income->is_boolean() && income->get<bool>();
    setting.carry = carry->get<bool>();
    setting.deduct = deduct->get<bool>();
    // Dates beyond what the calendar handles read as no setting too.
    const qint64 ms = start->get<qint64>();
    constexpr qint64 kLimit = 253402300799000; // 9999-12-31
    if (ms < -kLimit || ms > kLimit)
        return {};
    setting.start = QDateTime::fromMSecsSinceEpoch(ms);
    return setting;
}

