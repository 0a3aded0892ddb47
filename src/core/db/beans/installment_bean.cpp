/*
 * Turns plan records into JSON and back, and works out what a plan or mortgage has paid, still
 * owes and charges per period. A mortgage's settings sit as text in `extra`; `mortgage()` parses
 * them afresh on each call, and the term, rates and period figures are built from that result.
 * `getMortgageComponentByPeriod` prefers stored components and otherwise computes from the
 * principal left after the last change. The bean's methods shown here leave the plan unchanged, so
 * an altered `MortgageInfo` has to be written back by the caller.
 */
#include "core/db/beans/installment_bean.h"

#include "common/file_logger.h"
#include "common/num_extension.h"
#include "core/db/beans/ledger_json.h"
#include "core/db/beans/mortgage_util.h"

#include <algorithm>
#include <cmath>
#include <utility>

using namespace LedgerJson;

namespace {

// Keeps an absent value apart from a zero, so each caller decides between a default and an unset
// field.
std::optional<int> optInt32(const Json &json, const char *key)
{
    const std::optional<qint64> value = optInteger(json, key);
    return value ? std::optional<int>(int(*value)) : std::nullopt;
}

// One loan's share of a single period. Both figures stay 0 when the loan yields no result, so it
// adds nothing to the sum of the two loans.
struct LoanPart
{
    double principal = 0;
    double interest = 0;
};

} // namespace

nlohmann::ordered_json InstallmentComponent::toJson() const
{
    Json json = Json::object();
    // Negligible amounts are left out and `fromJson` reads a missing one as 0, so a tiny remainder
    // comes back as exactly 0.
    if (!NumExtension::isNegligible(amount))
        json["amount"] = amount;
    if (!NumExtension::isNegligible(interest))
        json["interest"] = interest;
    if (!NumExtension::isNegligible(gjj))
        json["gjj"] = gjj;
    if (prepayment)
        json["prepayment"] = true;
    // Written even at its default, because `fromJson` requires it. The spelling is part of the
    // stored format, so both methods must keep it.
    json["peroid"] = peroid;
    json["custom"] = custom;
    return json;
}

InstallmentComponent InstallmentComponent::fromJson(const nlohmann::ordered_json &json)
{
    InstallmentComponent component;
    component.amount = optNumber(json, "amount").value_or(0.0);
    component.interest = optNumber(json, "interest").value_or(0.0);
    component.gjj = optNumber(json, "gjj").value_or(0.0);
    component.peroid = int(integer(json, "peroid"));
    component.custom = optBool(json, "custom").value_or(false);
    component.prepayment = optBool(json, "prepayment").value_or(false);
    return component;
}

nlohmann::ordered_json MortgageAdjuestLog::toJson() const
{
    Json json = Json::object();
    json["period"] = period;
    // An unset field is omitted rather than written as 0: a rate of 0 is a real change, while a
    // missing rate means the old one stays.
    if (amount)
        json["amount"] = *amount;
    if (gjj)
        json["gjj"] = *gjj;
    if (rate)
        json["rate"] = *rate;
    if (gjjRate)
        json["gjjRate"] = *gjjRate;
    if (periods)
        json["periods"] = *periods;
    if (gjjPeriods)
        json["gjjPeriods"] = *gjjPeriods;
    return json;
}

MortgageAdjuestLog MortgageAdjuestLog::fromJson(const nlohmann::ordered_json &json)
{
    MortgageAdjuestLog log;
    log.period = optInt32(json, "period").value_or(0);
    log.amount = optNumber(json, "amount");
    log.gjj = optNumber(json, "gjj");
    log.rate = optNumber(json, "rate");
    log.gjjRate = optNumber(json, "gjjRate");
    log.periods = optInt32(json, "periods");
    log.gjjPeriods = optInt32(json, "gjjPeriods");
    return log;
}

// The last log in list order that sets a rate wins, whatever its `period` says, so logs must be
// appended in order of time. With a base rate of 4.1 and logs giving 3.9, none and 3.6, the result
// is 3.6.
double MortgageInfo::realRate() const
{
    double result = rate;
    for (const MortgageAdjuestLog &log : adjuestLogs.value_or(QList<MortgageAdjuestLog>()))
        if (log.rate)
            result = *log.rate;
    return result;
}

double MortgageInfo::realGjjRate() const
{
    double result = gjjRate;
    for (const MortgageAdjuestLog &log : adjuestLogs.value_or(QList<MortgageAdjuestLog>()))
        if (log.gjjRate)
            result = *log.gjjRate;
    return result;
}

nlohmann::ordered_json MortgageInfo::toJson() const
{
    Json json = Json::object();
    json["type"] = type;
    json["repay"] = repay;
    json["gjjRate"] = gjjRate;
    json["rate"] = rate;
    if (gjjPeriods)
        json["gjjPeriods"] = *gjjPeriods;
    // 0 stands for "no change yet" and is what `fromJson` restores when the key is missing.
    if (lastSYChangePeriod > 0)
        json["lastSYChangePeriod"] = lastSYChangePeriod;
    if (lastGJJChangePeriod > 0)
        json["lastGJJChangePeriod"] = lastGJJChangePeriod;
    // A list that is present but empty is still written, which keeps it distinct from an absent
    // one.
    if (adjuestLogs) {
        Json logs = Json::array();
        for (const MortgageAdjuestLog &log : *adjuestLogs)
            logs.push_back(log.toJson());
        // The log list is nested as text, as the stored rows hold it.
        json["adjuestLogs"] = compactText(logs).toStdString();
    }
    json["precision"] = precision;
    return json;
}

MortgageInfo MortgageInfo::fromJson(const nlohmann::ordered_json &json)
{
    MortgageInfo info;
    info.type = optInt32(json, "type").value_or(0);
    info.repay = optInt32(json, "repay").value_or(0);
    info.lastGJJChangePeriod = optInt32(json, "lastGJJChangePeriod").value_or(0);
    info.lastSYChangePeriod = optInt32(json, "lastSYChangePeriod").value_or(0);
    info.precision = optInt32(json, "precision").value_or(0);
    info.gjjRate = optNumber(json, "gjjRate").value_or(0.0);
    info.rate = optNumber(json, "rate").value_or(0.0);
    info.gjjPeriods = optInt32(json, "gjjPeriods");
    // Undoes the text nesting of `toJson`. An exception from one log leaves the whole parse, and
    // `mortgage()` then falls back to defaults for all settings, not just for that log.
    if (const std::optional<QString> logs = optText(json, "adjuestLogs")) {
        QList<MortgageAdjuestLog> list;
        for (const Json &element : parseArray(*logs))
            list.append(MortgageAdjuestLog::fromJson(element));
        info.adjuestLogs = list;
    }
    return info;
}

nlohmann::ordered_json InstallmentExtraInfo::toJson() const
{
    Json json = Json::object();
    json["precision"] = precision;
    return json;
}

InstallmentExtraInfo InstallmentExtraInfo::fromJson(const nlohmann::ordered_json &json)
{
    return {optInt32(json, "precision").value_or(0)};
}

// For a mortgage this is the sum of both principals without any interest, since `interest` then
// holds the housing-fund principal.
double InstallmentBean::total() const
{
    return amount + interest.value_or(0.0);
}

double InstallmentBean::gjj() const
{
    return interest.value_or(0.0);
}

// Works for both kinds of plan because `paidInterest` follows the meaning of `interest`: interest
// paid on an ordinary plan, fund principal repaid on a mortgage.
double InstallmentBean::remainTotal() const
{
    return total() - (paidAmount + paidInterest);
}

// The count is derived from the bill ids, so adding or dropping an id moves the plan's progress.
// Empty parts are skipped: "12,,15" counts as 2.
int InstallmentBean::paidPeriod() const
{
    if (!rids || rids->isEmpty())
        return 0;
    return int(rids->split(QLatin1Char(','), Qt::SkipEmptyParts).size());
}

int InstallmentBean::realPeriods() const
{
    // Terms from backups and shared books are not checked on the way in; no
    // plan runs longer than a form accepts.
    const auto bounded = [](int count) { return std::clamp(count, 0, kMaxPeriods); };
    if (!isMortgage())
        return bounded(periods);
    const MortgageInfo info = mortgage();
    const QList<MortgageAdjuestLog> logs = info.adjuestLogs.value_or(QList<MortgageAdjuestLog>());
    // Searches from the newest log back; the first one that sets either term decides, and the
    // original terms are then no longer consulted. Logs setting 360 and later 300 give 300.
    for (auto log = logs.crbegin(); log != logs.crend(); ++log)
        if (log->periods || log->gjjPeriods)
            return bounded(std::max(log->periods.value_or(0), log->gjjPeriods.value_or(0)));
    // Without an adjusted term the longer loan counts: 240 commercial and 360 fund periods give
    // 360. A stored 900 is cut to 600.
    return bounded(std::max(info.gjjPeriods.value_or(0), periods));
}

// An unset `reckonLimit` equals neither 0 nor 1, so it falls through to 0 like an unknown code.
double InstallmentBean::lockLimit() const
{
    if (isMortgage())
        return 0;
    if (reckonLimit == 0)
        return remainTotal();
    if (reckonLimit == 1)
        return amount - paidAmount;
    return 0;
}

// An ordinary plan owes what is left of its totals. A mortgage adds up its coming periods instead,
// so the interest of those periods is included.
double InstallmentBean::negAmount() const
{
    if (!reckon)
        return 0;
    if (!isMortgage())
        return remainTotal();
    double sum = 0;
    const int last = realPeriods();
    for (int period = paidPeriod() + 1; period <= last; ++period) {
        const std::optional<InstallmentComponent> component = getMortgageComponentByPeriod(period);
        // Inside this range a missing component has a cause that holds for the whole plan, such as
        // no principal, so stopping skips no later figure. Each lookup parses `extra` again, which
        // makes long terms costly.
        if (!component)
            break;
        sum += component->total();
    }
    return sum;
}

MortgageInfo InstallmentBean::mortgage() const
{
    if (!extra || extra->isEmpty())
        return MortgageInfo();
    try {
        return MortgageInfo::fromJson(parseObject(*extra));
    } catch (const std::exception &error) {
        // Rows from backups and shared books carry whatever their writer
        // put there; a plan whose details cannot be read runs on the defaults
        // rather than stopping every page and run that reads it.
        static bool logged = false;
        // The flag is shared by all plans, so one message is logged per process; this method runs
        // for each period looked up and would otherwise flood the log.
        if (!std::exchange(logged, true))
            logError(QStringLiteral("installment extra"), error);
        return MortgageInfo();
    }
}

// Only stored components count. A period up to the change point that is not stored adds 0, and the
// principal left is then computed as if it had not been repaid.
double InstallmentBean::getMortgagePaidAmountByPeriod(int period) const
{
    if (!isMortgage() || !components)
        return 0;
    double sum = 0;
    for (const InstallmentComponent &component : *components)
        if (component.peroid <= period)
            sum += component.amount;
    return sum;
}

double InstallmentBean::getMortgageGjjPaidAmountByPeriod(int period) const
{
    if (!isMortgage() || !components)
        return 0;
    double sum = 0;
    for (const InstallmentComponent &component : *components)
        if (component.peroid <= period)
            sum += component.gjj;
    return sum;
}

std::optional<InstallmentComponent> InstallmentBean::getMortgageComponentByPeriod(int p) const
{
    if (amount <= 0 && interest.value_or(0.0) <= 0)
        return std::nullopt;
    // An adjustment may lengthen the loan, so the real count bounds it.
    const int realCount = realPeriods();
    if (periods < 1 || p > realCount)
        return std::nullopt;
    // A stored period is returned untouched, without new rounding; if a period is stored twice,
    // the first one wins.
    if (components)
        for (const InstallmentComponent &component : *components)
            if (component.peroid == p)
                return component;

    const MortgageInfo info = mortgage();
    const auto prec = [&info](double x) { return precisionAmount(info.precision, x); };
    // After a change the loan is treated as a new one over the principal left. With 1,000,000
    // borrowed, a last change at period 12 and 30,000 repaid by then, 970,000 remains.
    const double commercialLeft
        = info.lastSYChangePeriod >= 1 ? amount - getMortgagePaidAmountByPeriod(info.lastSYChangePeriod) : amount;
    const double fundLeft
        = info.lastGJJChangePeriod >= 1 ? gjj() - getMortgageGjjPaidAmountByPeriod(info.lastGJJChangePeriod) : gjj();

    // `n` is the number of periods since the last change and `j` the position among them, counted
    // from 1. For 360 periods and a change at 12, period 13 is j = 1 of n = 348.
    const auto part = [&](int n, int j, double principal, double rate) -> LoanPart {
        if (j > n)
            return {};
        if (info.repay == 1) {
            const std::optional<BenJinResult> benJin = MortgageUtil::calculateBenJin(n, principal, rate);
            if (!benJin)
                return {};
            // With equal principal the interest falls by a fixed step: a first interest of 3000
            // and a decrease of 10 give 2980 at j = 3.
            return {prec(benJin->monthlyPrincipal), prec(benJin->firstInterest - (j - 1) * benJin->monthlyDecrease)};
        }
        const std::optional<BenXiResult> benXi = MortgageUtil::calculateBenXi(n, principal, rate);
        if (!benXi)
            return {};
        // The principal is rounded first and the interest takes the rest of the payment, so the
        // two stay in line with it. A payment of 1234.567 with 1000.00 principal leaves 234.57 at
        // the nearest cent.
        const double principalPart = prec(MortgageUtil::principalOfBenXi(n, principal, rate, j));
        return {principalPart, prec(benXi->monthlyPayment - principalPart)};
    };
    const LoanPart commercial
        = part(realCount - info.lastSYChangePeriod, p - info.lastSYChangePeriod, commercialLeft, info.realRate());
    const LoanPart fund
        = part(realCount - info.lastGJJChangePeriod, p - info.lastGJJChangePeriod, fundLeft, info.realGjjRate());

    InstallmentComponent component;
    component.peroid = p;
    component.amount = commercial.principal;
    component.gjj = fund.principal;
    // The two principals stay apart but the interests merge into one figure, so a component cannot
    // tell which loan its interest came from.
    component.interest = prec(fund.interest + commercial.interest);
    return component;
}

// Codes other than 1 and 2 round to the nearest cent, halves away from zero. A third of 100
// becomes 33.34 with code 1 and 33.33 with code 2 or 0.
double InstallmentBean::precisionAmount(int precision, double x)
{
    switch (precision) {
    case 1:
        return NumExtension::toCeilPrecision(x);
    case 2:
        return NumExtension::toFloorPrecision(x);
    default:
        return NumExtension::roundHalfAway(x, 2);
    }
}
