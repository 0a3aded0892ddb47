/*
 * Derives an account's shared state, currency match and balance from its stored fields, and
 * converts the account to and from the server's JSON. Reading fills a fresh record and gives fixed
 * values to some fields that it does not take from the JSON. The local ids cid and bid pass in
 * neither direction; the server ids sCid, sBid and sCgid do.
 */
#include "core/db/beans/cash_bean.h"

#include "core/core_settings.h"
#include "core/db/beans/json_kinds.h"

#include <cmath>

using namespace JsonKinds;

bool CashBean::isShare() const
{
    return sBid && !sBid->isEmpty();
}

bool CashBean::isNotBaseCurrency(const QString &baseCurrency) const
{
    // An account without a currency counts as held in the base currency.
    if (!currency)
        return false;
    return *currency != (baseCurrency.isEmpty() ? QStringLiteral("CNY") : baseCurrency);
}

bool CashBean::isNotBaseCurrency() const
{
    return isNotBaseCurrency(coreSettings().baseCurrency().value_or(QString()));
}

double CashBean::balance() const
{
    // A credit account's amount includes its limit, so the limit comes off first: amount 8000,
    // limit 10000 and bills of -500 give -2500, the debt.
    double result = amount;
    if (isCredit)
        result -= creditLimit.value_or(0.0);
    result += billTotal;
    // Rounding residue such as -1e-12 becomes a plain 0, so callers that test the sign do not see
    // a debt.
    return std::abs(result) < 1e-10 ? 0.0 : result;
}

CashBean CashBean::fromSeverJson(const Json &json)
{
    CashBean cash;
    cash.name = optText(json, "name").value_or(QStringLiteral("??"));
    cash.amount = optNumber(json, "amount").value_or(0.0);
    cash.isCredit = optBool(json, "isCredit").value_or(false);
    cash.cardNo = optText(json, "cardNo");
    cash.remark = optText(json, "remark");
    cash.currency = optText(json, "currency");
    cash.outDay = optInt(json, "outDay");
    cash.repayDay = optInt(json, "repayDay");
    cash.creditLimit = optNumber(json, "creditLimit");
    cash.customIcon = ServerImages::keepRemoteOrCatalogName(optText(json, "icon"));
    cash.customColor = optInt(json, "color");
    cash.sCgid = optText(json, "sCgid");
    cash.sBid = optText(json, "sBid");
    cash.sCid = optText(json, "sCid");
    // The group travels as sCgid; the local group id stays 0, meaning none.
    cash.ctid = 0;
    cash.reckon = true;
    cash.excludeBudget = false;
    return cash;
}

Json CashBean::toServerJson() const
{
    Json json = Json::object();
    putIfSet(json, "name", value(std::optional<QString>(name)));
    putIfSet(json, "amount", Json(amount));
    putIfSet(json, "cardNo", value(cardNo));
    putIfSet(json, "remark", value(remark));
    putIfSet(json, "currency", value(currency));
    putIfSet(json, "outDay", value(outDay));
    putIfSet(json, "repayDay", value(repayDay));
    putIfSet(json, "creditLimit", value(creditLimit));
    putIfSet(json, "sCid", value(sCid));
    putIfSet(json, "sBid", value(sBid));
    putIfSet(json, "sCgid", value(sCgid));
    putIfSet(json, "icon", value(customIcon));
    putIfSet(json, "color", value(customColor));
    putIfSet(json, "isCredit", Json(isCredit));
    return json;
}
