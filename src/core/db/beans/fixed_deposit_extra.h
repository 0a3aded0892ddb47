#pragma once

#include <QDateTime>

#include <nlohmann/json.hpp>

#include <optional>

// The settings of a fixed deposit, kept in `recycle_bill.extra` as one JSON
// object; the accessors give the defaults a reader assumes for absent keys.
class FixedDepositExtra
{
public:
    explicit FixedDepositExtra(nlohmann::ordered_json json = nlohmann::ordered_json::object());
    static FixedDepositExtra fromJson(const nlohmann::ordered_json &json) { return FixedDepositExtra(json); }

    const nlohmann::ordered_json &json() const { return json_; }
    nlohmann::ordered_json &json() { return json_; }

    // The value date; none when absent or not an integer.
    std::optional<QDateTime> date() const;
    double amount() const;
    qint64 cid() const;
    // The whole term, clamped by unit: days 1..3650, months 1..600, years
    // and unknown units 1..100.
    int term() const;
    // 0 days, 1 months, 2 years.
    int termUnit() const;

private:
    nlohmann::ordered_json json_;
};

// `t` moved on by `term` days (unit 0), months (1) or years (2), in calendar steps.
QDateTime addDepositTerm(const QDateTime &t, int term, int unit);
