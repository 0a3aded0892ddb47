#pragma once

#include "core/db/beans/bill_bean.h"
#include "core/db/beans/cash_bean.h"

#include <QDateTime>
#include <QString>

// The writes behind the in-place edits of a stored bill and the pay-later
// confirmation. Each touches several rows and runs in one transaction, so a
// failure leaves every row as it was; the bill events go out after the
// commit. Database errors reach the caller.
namespace BillAttributeWrites {

// The currency an account pays in: its own, else the profile's base one.
QString cashCurrencyCode(const CashBean &cash);

// Moves the bill to the book together with every bill that belongs to it:
// the other parts of its combined payment, its fee bill and its refund and
// reimbursement bills (as loaded on `bill`). Returns the saved bill.
BillBean moveToBook(BillBean bill, qint64 bid);

// Stores the bill's new members split (completed by ensureMembers, which
// raises the message to show when it cannot follow the amount) and rewrites
// its member links with it.
BillBean saveMembers(BillBean bill);

// Saves the bill and rebuilds its tag and member links from its tags and
// members split. Returns the saved bill.
BillBean saveWithLinks(BillBean bill);

// Gives the bill a new payer; the holder of a combined payment hands it on
// to the other parts, which are saved with it.
void savePayer(BillBean bill, qint64 mid);

// Marks the pending bill paid from `cash` at `paidTime` and carries the
// payment over to its refund bills that are pending or have no account.
// `currencyEnable`: the profile's multi-currency switch.
BillBean confirmBnplPaid(BillBean bill, const CashBean &cash, const QDateTime &paidTime, bool currencyEnable);

} // namespace BillAttributeWrites
