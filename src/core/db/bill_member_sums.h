#pragma once

#include "core/db/kept_schema.h"
#include "core/db/sql_value.h"

#include <QString>
#include <QStringList>

class SqlConnection;

// Each member's shares of the bills per local month, kept beside
// bill_member_rel by triggers on both tables in the transaction of every
// write (and by the batch's grouped statements where a batch pauses or
// switches off the triggers), so that a member's analysis reads a few rows
// per month instead of every bill the member was ever part of.
//
// The rows are keyed by the member and by what the analysis filters the
// bills by: one table by local month (for the trends), one by type (for the
// breakdowns), both by book, kind and budget mark. A row holds the number
// of the member's bills, the sum of the member's shares and of the bills'
// discounts, in whole cents plus the rest below a cent, so that adding and
// taking away the same share leaves a row as it was.
//
// Only the plain bills are summed: a countable amount, counted in the
// statistics, a time between 1970 and 2037 (where the file's and the
// program's local time agree), and no expense with refunds or a
// reimbursement (extend2), whose share depends on the other bills' shares.
// The member's other bills are listed in kOutsideTable and read one by one.
namespace BillMemberSums {

// The figures as KeptSchema keeps them: the statements that make the tables,
// their key, triggers and index (`statements`), and what fills them again;
// KeptSchema::present and KeptSchema::create tell whether a file holds them
// and make and fill them.
const KeptSchema::KeptFigures &figures();

inline constexpr const char *kTable = "bill_member_month_sum";
inline constexpr const char *kTypeTable = "bill_member_type_sum";
// The member's bills the sums leave out, as (memberId, billId).
inline constexpr const char *kOutsideTable = "bill_member_outside";

// Empties the tables and fills them again from every share.
void rebuild(SqlConnection &connection);

// Makes what is missing and remakes a trigger of another definition; fills
// the tables again when they were made, a trigger was missing or changed,
// the stored key is not this build's, or `rebuildAnyway`.
void ensure(SqlConnection &connection, bool rebuildAnyway, QStringList *deferredIndexes = nullptr);

// Adds (`sign` 1) or takes away (-1) the shares of the bills `from` names as
// "B" (a FROM clause with its joins, no WHERE, bound with `args`; the link
// table joins as "L") in grouped statements. `tid`, when given, is the type
// the rows are keyed by instead of the bill's own (a move between types).
void addBills(SqlConnection &connection, const QString &from, const SqlArgs &args, int sign,
              const QString &tid = QString());

// The month rows as a FROM item named `alias`: memberId, month (year × 100
// + month), bid, income (NULL where the bill had none), budget (1 for a
// bill kept out of the budget, 0 for one in it, 2 for another mark), own (0
// for a refund or reimbursement type), bills, share and discount.
QString monthsSourceSql(const QString &alias);

// The type rows the same way: memberId, tid, bid, income, budget, bills,
// share and discount.
QString typesSourceSql(const QString &alias);

} // namespace BillMemberSums
