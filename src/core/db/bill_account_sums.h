#pragma once

#include "core/db/sql_value.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class SqlConnection;

// Each account's bill total and each loan's borrowed and lent amounts, kept
// beside bill_record by triggers in the transaction of every write, as the
// month sums are (and paused with them by a batch insert, which adds its
// bills in grouped statements), so that the balance pass and the account
// headers read a few rows instead of every bill's share.
//
// A bill counts for its own account and, when it is another one, for its
// target account, with the terms of the statement over an account's bills;
// a bill whose money cannot be counted counts for neither. Amounts are kept
// in whole cents plus the rest below a cent, so adding and taking away the
// same bill leaves a total exactly as it was.
//
// A loan's rows are keyed by the bills' loan column as stored; whether the
// loan is deleted or counted is the loan table's, joined when read.
namespace BillAccountSums {

inline constexpr const char *kAccountTable = "bill_account_sum";
inline constexpr const char *kLoanTable = "bill_loan_sum";
// The money times the day sums work out a local day for (both included): 2
// January 1970 to 30 December 2037, as the month sums.
inline constexpr qint64 kFirstDayMs = 86400000LL;
inline constexpr qint64 kLastDayMs = 2145744000000LL;
// Each account's listed bills per local day of their money time, as its
// page lists and counts them (see accountDaysSql).
inline constexpr const char *kDayTable = "bill_account_day_sum";
// The accounts whose day sums are still to fill, and the first day filled of
// each: made beside the day sums, outside their definitions' fingerprint.
inline constexpr const char *kDaysPendingTableName = "bill_account_day_sum_pending";

// The terms of a bill's effect on an account that do not depend on which
// account it is (loans, expenses, incomes, the repayment settlement), over
// bill_record as `alias`.
QString accountFreeTerms(const QString &alias = QStringLiteral("A"));

// The statements that make the tables and their triggers.
QStringList definitions();

// Makes the tables and triggers and fills them from every bill.
void create(SqlConnection &connection);

// Empties the tables and fills them again from every bill.
void rebuild(SqlConnection &connection);

// Empties the day sums and fills them again from every bill: their days are
// local, so another time zone fills them again.
void rebuildDays(SqlConnection &connection);

// What an open hands to `deferred` (the steps after the first screen) to
// fill the day sums: a fill reads each bill's row and works out its local
// day, seconds at a million bills, so each step fills a part of one account.
inline constexpr const char *kDaysFillStep = "FILL bill_account_day_sum";
// With `deferred`, empties the day sums, marks them unfilled with every
// account a bill names still to fill (kept in the file, so a run that ends
// before the last goes on at the next open) and hands their fill there;
// without, fills them now.
void refillDays(SqlConnection &connection, QStringList *deferred);
// The bills of an account one step of that fill reads, about: the busiest
// account holds a fifth of a million-bill file.
inline constexpr int kDaysFillBills = 20000;
// The bills a step after the first screen reads: each step holds the
// window's thread, about 10 µs a bill, so a step stays near a frame's time.
inline constexpr int kDaysFillStepBills = 4000;
// One step of that fill, in the caller's transaction: replaces the rows of
// the next account still to fill, of its next days of about `bills` bills.
// True while accounts are left.
bool fillNextDays(SqlConnection &connection, int bills = kDaysFillBills);
// Fills the day sums of account `cid` when it is still to fill: the account
// page calls it before reading them.
void fillDaysIfPending(SqlConnection &connection, qint64 cid);
// Fills every account still to fill.
void fillDaysIfPending(SqlConnection &connection);

// Makes what is missing and remakes a trigger of another definition; fills
// the tables again when they were made, a trigger was missing or changed,
// the stored fingerprint of the definitions is not this build's, or
// `rebuildAnyway` (a batch's pause found committed).
// The day sums are filled through refillDays with `deferred`.
void ensure(SqlConnection &connection, bool rebuildAnyway, QStringList *deferred = nullptr);

// Adds (`sign` 1) or takes away (-1) the bills `from` names as "B" (a FROM
// clause with its joins and conditions, bound with `args`) in grouped
// statements; an addition then removes the rows left without bills.
void addBills(SqlConnection &connection, const QString &from, const SqlArgs &args, int sign);

// Adds the bills of `idRunsJson` ("[[first,last],...]", bound as ?1),
// written while the insert triggers were paused.
void addInserted(SqlConnection &connection, const QString &idRunsJson);

// True for a type whose bills count for their account or loan otherwise
// than other types' do: a bill moved into or out of it changes the totals.
bool typeChangeMovesShares(qint64 tid);

// An account's kept total as a SQL value: `cid` is an expression, 0 for an
// account without bills.
QString accountTotalSql(const QString &cid);

// Rows of (cid, total) for every account with bills.
QString accountTotalsSql();

// Rows of (lid, loanIn, loanOut) for the loans that are not deleted and
// count, as the balance pass reads them.
QString countedLoanTotalsSql();

// A bill's money time over bill_record as `alias`: the paid time of a paid
// pay-later bill, else its bill time, 0 for none. The account indexes over
// it use this text word for word.
QString moneyTimeSql(const QString &alias = QStringLiteral("A"));

// Rows of (day, bills, inValue, outValue) of the account bound as ?1, newest
// day first; day is yyyymmdd of the local day, or 0 for the bills whose
// money time lies outside [kFirstDayMs, kLastDayMs], which readers take one
// by one.
QString accountDaysSql();

} // namespace BillAccountSums
