#pragma once

#include "core/db/sql_value.h"

#include <QDateTime>
#include <QString>

#include <optional>

// A bill row written straight into bill_record, past the bill engine and its
// rules, for tests that need exact column values; unset columns are NULL.
// Name the fields: `{.income = 2, .tid = 1, .cid = cid, .amount = 10}`.
struct BillRow
{
    qint64 income = 2;
    qint64 tid = 1;
    std::optional<qint64> cid;
    std::optional<qint64> toCid;
    double amount = 10;
    std::optional<double> payAmount;
    std::optional<double> currencyAmount;
    std::optional<QDateTime> billTime;
    std::optional<QString> extend3;
    std::optional<double> discount;
    std::optional<qint64> payState;
    std::optional<qint64> bnplPreCid;
    std::optional<QDateTime> bnplPaidTime;
    qint64 bid = 1;
};

// Inserts the row into the open database without announcing it; returns
// its rid.
qint64 insertBillRow(const BillRow &row);
