#pragma once

#include <QDateTime>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// One row of `cash` (an account), plus two totals the account manager fills.
struct CashBean
{
    std::optional<qint64> cid;
    QString name;
    qint64 ctid = 0;
    double amount = 0.0;
    bool isCredit = false;
    std::optional<qint64> def;
    bool reckon = true;
    std::optional<QString> cardNo;
    std::optional<QString> remark;
    std::optional<QString> currency;
    std::optional<qint64> outDay;
    std::optional<qint64> repayDay;
    std::optional<double> creditLimit;
    std::optional<QString> bankInfo;
    std::optional<qint64> sort;
    std::optional<bool> excludeBudget;
    std::optional<QDateTime> createTime;
    std::optional<qint64> state;
    std::optional<qint64> bid;
    std::optional<QString> sCid;
    std::optional<QString> sBid;
    std::optional<QString> sCgid;
    std::optional<QString> customIcon;
    std::optional<qint64> customColor;

    double billTotal = 0.0;
    double lockLimit = 0.0;

    bool isShare() const;
    // `baseCurrency` empty means the profile has none ("CNY").
    bool isNotBaseCurrency(const QString &baseCurrency) const;
    // Against the base currency of the profile's extra settings.
    bool isNotBaseCurrency() const;
    double balance() const;

    // Raises a TypeError on a value of the wrong kind. A "icon" that is not a
    // remote address is dropped.
    static CashBean fromSeverJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toServerJson() const;
};
