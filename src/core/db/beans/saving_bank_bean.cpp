/*
 * Converts saving plans and their records to and from JSON and derives amounts, progress and the
 * end date from them. savedMoney is the base of the balance figures: remainMoney and precent set
 * it against a target that rests on plannedTotal for fixed plans. None of these results is cached,
 * so they follow the current records. normalizeRecords is the one calculation that changes the
 * plan.
 */
#include "core/db/beans/saving_bank_bean.h"

#include "common/date_time_utils.h"
#include "core/db/beans/ledger_json.h"
#include "core/db/structured_converters.h"

#include <nlohmann/json.hpp>

#include <cmath>

using namespace LedgerJson;

nlohmann::ordered_json SavingRecord::toJson() const
{
    Json json = Json::object();
    json["index"] = index;
    if (date)
        json["date"] = millis(date);
    if (savedDate)
        json["savedDate"] = millis(savedDate);
    json["money"] = money;
    if (fromCid)
        json["fromCid"] = *fromCid;
    if (toCid)
        json["toCid"] = *toCid;
    if (rid)
        json["rid"] = *rid;
    if (remark)
        json["remark"] = remark->toStdString();
    // Written just for withdrawals; fromJson reads a missing key as false.
    if (withdraw)
        json["withdraw"] = true;
    return json;
}

SavingRecord SavingRecord::fromJson(const nlohmann::ordered_json &json)
{
    SavingRecord record;
    record.index = integer(json, "index");
    record.date = optDate(json, "date");
    record.savedDate = optDate(json, "savedDate");
    record.money = floating(json, "money");
    record.fromCid = optInteger(json, "fromCid");
    record.toCid = optInteger(json, "toCid");
    record.rid = optInteger(json, "rid");
    record.remark = optText(json, "remark");
    record.withdraw = optBool(json, "withdraw").value_or(false);
    return record;
}

SavingRecord SavingRecord::copy() const
{
    // The round trip through JSON drops isTodo, which toJson leaves out, so a copied slot is no
    // longer marked.
    return fromJson(toJson());
}

nlohmann::ordered_json SavingBankBean::toJson() const
{
    Json json = Json::object();
    json["savingId"] = value(savingId);
    json["name"] = name.toStdString();
    json["image"] = value(image);
    json["startDate"] = millis(startDate);
    json["startMoney"] = startMoney;
    json["type"] = type;
    json["time"] = value(time);
    json["times"] = value(times);
    json["intervalMoney"] = value(intervalMoney);
    json["increase"] = value(increase);
    json["del"] = value(del);
    json["sort"] = value(sort);
    // The record list is stored as one encoded text inside the object.
    json["records"] = SavingReocrdCoverter::instance().encode(records).toStdString();
    return json;
}

SavingBankBean SavingBankBean::fromJson(const nlohmann::ordered_json &json)
{
    SavingBankBean plan;
    plan.savingId = optInteger(json, "savingId");
    plan.name = text(json, "name");
    plan.image = optText(json, "image");
    plan.startDate = optDate(json, "startDate");
    plan.startMoney = optNumber(json, "startMoney").value_or(0.0);
    plan.type = integer(json, "type");
    plan.time = optInteger(json, "time");
    plan.times = optInteger(json, "times");
    plan.intervalMoney = optNumber(json, "intervalMoney");
    plan.increase = optBool(json, "increase");
    plan.del = optInteger(json, "del");
    plan.sort = optInteger(json, "sort");
    plan.records = SavingReocrdCoverter::instance().decode(text(json, "records"));
    return plan;
}

bool SavingBankBean::normalizeRecords()
{
    // Starting at -1 makes the first number handed out 0 when no record has a slot yet.
    qint64 highest = -1;
    for (const SavingRecord &record : std::as_const(records))
        if (record.index >= 0)
            highest = std::max(highest, record.index);
    bool changed = false;
    for (SavingRecord &record : records) {
        // Free deposits keep their negative index; it is their marker. Slots 0 and 3 with two
        // unnumbered withdrawals give those 4 and 5, and a second call finds nothing to change.
        if (record.withdraw && record.index < 0) {
            SavingRecord renumbered = record.copy();
            renumbered.index = ++highest;
            record = renumbered;
            changed = true;
        }
    }
    return changed;
}

double SavingBankBean::savedMoney() const
{
    double saved = startMoney;
    for (const SavingRecord &record : records)
        saved += record.withdraw ? -record.money : record.money;
    return saved;
}

double SavingBankBean::plannedTotal() const
{
    const double n = double(times.value_or(1));
    const double m = intervalMoney.value_or(0.0);
    // The k-th deposit is k times m, summed as an arithmetic series: m = 10 and n = 4 give (10 +
    // 40) * 4 / 2 = 100.
    if (increase.value_or(false))
        return (m + n * m) * n / 2;
    return n * m;
}

double SavingBankBean::remainMoney() const
{
    if (type == 2) {
        const double target = intervalMoney.value_or(0.0);
        return target > 0 ? target - savedMoney() : 0;
    }
    if (type == 1) {
        // Checked here because plannedTotal would count missing times as one deposit.
        if (!times || *times < 1)
            return 0;
        // startMoney cancels out, being part of savedMoney: start 100, four deposits of 10 planned
        // and one made leave 100 + 40 - 110 = 30. Saving past the plan gives a negative result.
        return startMoney + plannedTotal() - savedMoney();
    }
    return 0;
}

double SavingBankBean::targetMoney() const
{
    return type == 2 ? intervalMoney.value_or(0.0) : startMoney + plannedTotal();
}

double SavingBankBean::precent() const
{
    const double target = targetMoney();
    const double saved = savedMoney();
    // Avoids dividing by zero and shows no negative progress. The result is a fraction, 50 of 200
    // being 0.25, and may exceed 1.
    if (target <= 0 || saved <= 0 || std::fabs(saved) < 1e-10)
        return 0;
    return saved / target;
}

QString SavingBankBean::endDateString() const
{
    const QString infinite = QStringLiteral("∞");
    if (!startDate || !startDate->isValid())
        return infinite;
    // Only the day is shown, so the end is kept as a calendar date.
    std::optional<QDate> end;
    // Month plans end on the first of a month: a start on 15 January 2024 with three months gives
    // 2024.04.01. Combinations not listed leave the end empty.
    if (type == 1 && time == 1)
        end = DateTimeUtils::addDays(*startDate, int(times.value_or(1))).date();
    else if (type == 1 && time == 2)
        end = DateTimeUtils::addDays(*startDate, int(7 * times.value_or(1))).date();
    else if (type == 1 && time == 3)
        end = QDate(startDate->date().year(), startDate->date().month(), 1).addMonths(int(times.value_or(1)));
    else if (type == 2 && times)
        end = DateTimeUtils::addDays(*startDate, int(*times)).date();
    if (!end || !end->isValid())
        return infinite;
    return end->toString(QStringLiteral("yyyy.MM.dd"));
}
