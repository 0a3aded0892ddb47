#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// One deposit or withdrawal of a saving plan.
struct SavingRecord
{
    // 0 and above a slot of the plan; -2 a free deposit; -1 the "add" slot.
    qint64 index = 0;
    std::optional<QDateTime> date;
    std::optional<QDateTime> savedDate;
    double money = 0;
    std::optional<qint64> fromCid;
    std::optional<qint64> toCid;
    std::optional<qint64> rid;
    std::optional<QString> remark;
    bool withdraw = false;
    // Set on the slots the plan page makes for display; never stored.
    bool isTodo = false;

    nlohmann::ordered_json toJson() const;
    // "index" and a floating "money" are required.
    static SavingRecord fromJson(const nlohmann::ordered_json &json);
    SavingRecord copy() const;
};

// One row of table `saving_bank`: a saving plan.
struct SavingBankBean
{
    std::optional<qint64> savingId;
    QString name;
    std::optional<QString> image;
    std::optional<QDateTime> startDate;
    // 1 fixed plan, 2 free plan.
    qint64 type = 1;
    // Period unit of a fixed plan: 1 day, 2 week, 3 month.
    std::optional<qint64> time;
    std::optional<qint64> times;
    std::optional<double> intervalMoney;
    double startMoney = 0;
    std::optional<bool> increase;
    std::optional<qint64> del;
    std::optional<qint64> sort;
    QList<SavingRecord> records;

    nlohmann::ordered_json toJson() const;
    // The map of toJson back; "name", "type" and "records" (the deposit
    // list's text) are required, and a value of another kind raises a
    // TypeError.
    static SavingBankBean fromJson(const nlohmann::ordered_json &json);

    // Gives withdrawals without a slot the next free slots; true when it
    // changed a record.
    bool normalizeRecords();
    double savedMoney() const;
    double remainMoney() const;
    double precent() const;
    // What the plan aims at, derived and never stored: a free plan's target,
    // else the start money plus every planned deposit.
    double targetMoney() const;
    // "yyyy.MM.dd", or "∞" when the plan has no computable end.
    QString endDateString() const;

private:
    double plannedTotal() const;
};
