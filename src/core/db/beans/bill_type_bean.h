/*
 * Holds a bill type row whose columns are all optional, so that an unset column stays distinct
 * from 0 or an empty text. Two general-purpose text columns serve as flags read through small
 * tests.
 */
#pragma once

#include <QDateTime>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <optional>

// Declared ahead because BillTypeLookup names the type before its definition.
struct BillTypeBean;

// Finds a cached type by tid (the bill-type manager's typeOfTid).
using BillTypeLookup = std::function<BillTypeBean(qint64 tid)>;

// One row of `bill_type`.
struct BillTypeBean
{
    std::optional<qint64> tid;
    // Unset or below 1 means a type without a parent.
    std::optional<qint64> fatherTid;
    std::optional<QString> name;
    std::optional<QString> icon;
    std::optional<qint64> income;
    std::optional<qint64> del;
    std::optional<qint64> count;
    std::optional<QDateTime> createTime;
    std::optional<QString> extend1;
    std::optional<QString> extend2;
    std::optional<QString> sTid;
    std::optional<QString> spTid;
    std::optional<QString> sBid;

    BillTypeBean copy() const { return *this; }

    // An unset optional never equals a text, so a missing extend1 reads as false.
    bool useWord() const { return extend1 == QStringLiteral("1"); }
    bool noBudget() const { return extend2 == QStringLiteral("1"); }
    bool isShare() const { return sTid && !sTid->isEmpty(); }
    QString shortname() const;
    QString fullname(const BillTypeLookup &typeOfTid) const;
    // The parent found in the bill-type manager's cache.
    QString fullname() const;

    nlohmann::ordered_json toJson() const;
    static BillTypeBean fromJson(const nlohmann::ordered_json &json);
};
