#pragma once

#include "core/db/beans/bill_members.h"

#include <QList>

// One payment of a settlement plan: the debtor `fromMid` pays `amount` to the
// creditor `toMid`. Amounts are exact, never rounded.
struct MemberPayment
{
    qint64 fromMid = 0;
    qint64 toMid = 0;
    double amount = 0.0;

    bool operator==(const MemberPayment &) const = default;
};

namespace MemberSettlement {

// A plan of few payments that clears every member's balance (income - cost +
// paid - received): the largest debts pay the smallest claims first. Writes
// each row's working value `balance` with the absolute balance and what is
// left of it; callers pass copies of the rows they keep. Members whose
// balance is practically zero (NumExtension::isZero) take no part. Members
// whose figures cannot be counted (not finite, beyond ±1e15) take no part
// either and are added to `leftOut` when given. Ends for any input, with at
// most one payment fewer than the members.
QList<MemberPayment> calculateMinTransactions(QList<MemberSettle> &rows, QList<qint64> *leftOut = nullptr);

} // namespace MemberSettlement
