/*
 * Carries a budget row to JSON and back under the same nine keys, and turns its stored period code
 * into the time choice used elsewhere. Reading starts from a default budget and overwrites every
 * field, so nothing is left over from an earlier record.
 */
#include "core/db/beans/budget_bean.h"

#include "core/db/beans/ledger_json.h"
#include "core/beans/home/param/time_param.h"

#include <nlohmann/json.hpp>

using namespace LedgerJson;

nlohmann::ordered_json BudgetBean::toJson() const
{
    Json json = Json::object();
    json["budgetId"] = value(budgetId);
    json["bid"] = bid;
    json["tid"] = value(tid);
    json["type"] = type;
    json["amount"] = amount;
    json["date"] = millis(date);
    json["sort"] = sort;
    json["updateTime"] = millis(updateTime);
    json["createTime"] = millis(createTime);
    return json;
}

BudgetBean BudgetBean::formJson(const nlohmann::ordered_json &json)
{
    BudgetBean budget;
    budget.budgetId = optInteger(json, "budgetId");
    budget.bid = integer(json, "bid");
    budget.tid = optInteger(json, "tid");
    budget.type = integer(json, "type");
    // A missing amount becomes 0, whereas bid, type and sort get no fallback here.
    budget.amount = optNumber(json, "amount").value_or(0.0);
    budget.date = optDate(json, "date");
    budget.sort = integer(json, "sort");
    budget.updateTime = optDate(json, "updateTime");
    budget.createTime = optDate(json, "createTime");
    return budget;
}

TimeParam BudgetBean::timeParam() const
{
    switch (type) {
    case 1:
        return TimeParam(TimeEnum::year);
    case 2:
        return TimeParam(TimeEnum::month);
    case 3:
        return TimeParam(TimeEnum::weekly);
    // A default-constructed budget has type 0 and lands here too.
    default:
        return TimeParam(TimeEnum::all);
    }
}
