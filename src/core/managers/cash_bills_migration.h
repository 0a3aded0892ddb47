#pragma once

#include "core/db/beans/cash_bean.h"

#include <QString>

#include <optional>

class SqlConnection;

// Handing the bills of an account that is being deleted over to another
// account. Balances are stored per account in its own currency, so bills may
// only move to an account of the same currency: moving them elsewhere would
// count their amounts in the wrong currency on both sides.
namespace CashBillsMigration {

// The account's currency: its own, else the profile's base currency, else
// "CNY".
QString currencyCodeOf(const CashBean &cash);
// Whether `target` may take over the bills of `cash`: another account, of
// the same currency.
bool canTakeOver(const CashBean &cash, const CashBean &target);

// Points every bill reference (account, target account, pay-later account)
// from `source` to `target` (none: no account) without announcing anything;
// the number of changed references. For callers inside a transaction.
qint64 replaceCashReferences(SqlConnection &sql, qint64 source, std::optional<qint64> target);

// Moves the bills of `cash` to `target` (none: no account) and deletes the
// account, all in one transaction; the bill change goes out after the
// commit. False, with nothing written, when `target` cannot take the bills
// over (canTakeOver). A database failure raises and leaves every bill and
// the account as they were.
bool moveBillsAndDelete(const CashBean &cash, const std::optional<CashBean> &target);

} // namespace CashBillsMigration
