#pragma once

#include "core/db/beans/bill_bean.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// The figures of one period of a plan.
struct InstallmentComponent
{
    int peroid = 1;
    // Principal (mortgage: commercial principal).
    double amount = 0;
    // Housing-fund principal.
    double gjj = 0;
    double interest = 0;
    bool custom = false;
    bool prepayment = false;

    double total() const { return amount + interest + gjj; }

    nlohmann::ordered_json toJson() const;
    // "peroid" is required.
    static InstallmentComponent fromJson(const nlohmann::ordered_json &json);

    bool operator==(const InstallmentComponent &) const = default;
};

// One adjustment of a mortgage, made at one period; unset fields are unchanged.
struct MortgageAdjuestLog
{
    int period = 0;
    std::optional<double> amount;
    std::optional<double> gjj;
    std::optional<double> rate;
    std::optional<double> gjjRate;
    std::optional<int> periods;
    std::optional<int> gjjPeriods;

    nlohmann::ordered_json toJson() const;
    static MortgageAdjuestLog fromJson(const nlohmann::ordered_json &json);

    // Amounts and rates agree within 1e-10, an absent one taken as 0.
    bool operator==(const MortgageAdjuestLog &other) const;
};

// The settings of a mortgage, kept in `installment.extra`.
struct MortgageInfo
{
    // 0 nearest cent, 1 up to the cent, 2 down to the cent.
    int precision = 0;
    // 0 commercial only, 1 housing fund only, 2 both.
    int type = 0;
    // 0 equal instalments, 1 equal principal.
    int repay = 0;
    double rate = 0;
    double gjjRate = 0;
    std::optional<int> gjjPeriods;
    int lastSYChangePeriod = 0;
    int lastGJJChangePeriod = 0;
    std::optional<QList<MortgageAdjuestLog>> adjuestLogs;

    double realRate() const;
    double realGjjRate() const;

    nlohmann::ordered_json toJson() const;
    static MortgageInfo fromJson(const nlohmann::ordered_json &json);

    bool operator==(const MortgageInfo &) const = default;
};

// The settings of an ordinary plan.
struct InstallmentExtraInfo
{
    int precision = 0;

    nlohmann::ordered_json toJson() const;
    static InstallmentExtraInfo fromJson(const nlohmann::ordered_json &json);
};

// One row of table `installment`: an ordinary plan, or a mortgage (type 2).
// `templateBill` is the bill that every period books.
struct InstallmentBean
{
    // The longest term a plan runs, whatever its stored terms say.
    static constexpr int kMaxPeriods = 600;

    std::optional<qint64> insId;
    std::optional<QString> name;
    std::optional<QString> photo;
    std::optional<qint64> cid;
    qint64 type = 0;
    std::optional<QDateTime> date;
    // Ordinary plan: principal; mortgage: commercial principal.
    double amount = 0;
    // Ordinary plan: total interest; mortgage: housing-fund principal.
    std::optional<double> interest;
    std::optional<QString> currency;
    int periods = 0;
    double paidAmount = 0;
    double paidInterest = 0;
    std::optional<QDateTime> lastExcuteDate;
    // The generated bills' ids, one per period, joined with ",".
    std::optional<QString> rids;
    BillBean templateBill;
    qint64 method = 0;
    qint64 remainMethod = 0;
    std::optional<QList<InstallmentComponent>> components;
    std::optional<QString> extra;
    bool reckon = true;
    qint64 state = 0;
    // 0 principal and interest still due, 1 principal still due, else none.
    std::optional<qint64> reckonLimit;
    std::optional<qint64> repayCid;
    qint64 sort = 0;

    bool isMortgage() const { return type == 2; }
    double total() const;
    double gjj() const;
    double remainTotal() const;
    int paidPeriod() const;
    int realPeriods() const;
    double lockLimit() const;
    double negAmount() const;
    // None, empty or unreadable `extra` gives the defaults.
    MortgageInfo mortgage() const;
    double getMortgagePaidAmountByPeriod(int period) const;
    double getMortgageGjjPaidAmountByPeriod(int period) const;
    // The figures of period p of a mortgage (stored ones as they are), or
    // none past the real period count or for a plan of nothing.
    std::optional<InstallmentComponent> getMortgageComponentByPeriod(int p) const;
    static double precisionAmount(int precision, double x);
};
