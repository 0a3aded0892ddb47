#pragma once

#include "core/db/kept_schema.h"
#include "core/db/sql_value.h"

#include <QString>
#include <QStringList>

class SqlConnection;

// The reimbursable bills' count and money per local month, kept beside
// bill_record by triggers in the transaction of every write, as the month
// sums are (and paused with them by a batch insert, which adds its bills in
// grouped statements), so that the reimbursement tabs read their months'
// figures from a few rows instead of a pass over every reimbursable bill.
//
// A row is keyed by what the tabs filter the bills by: the account columns
// of the book filter, whether the bill is marked paid back (extend2) and
// whether its paid-back amount covers it. It holds the number of bills and
// their amounts and paid-back amounts in whole cents plus the rest below a
// cent, so adding and taking away the same bill leaves a row as it was.
//
// Only the plain reimbursable bills are kept: no combined payment, no
// project, a time between 1970 and 2037 (where the file's and the program's
// local time agree). The lists read the others one by one (outsideSql).
namespace BillReimburseSums {

// The figures as KeptSchema keeps them: the statements that make the tables,
// their key, triggers and index (`statements`), and what fills them again;
// KeptSchema::present and KeptSchema::create tell whether a file holds them
// and make and fill them.
const KeptSchema::KeptFigures &figures();

inline constexpr const char *kTable = "bill_reimburse_month_sum";
// The index of the reimbursable bills the sums leave out.
inline constexpr const char *kOutsideIndex = "index_bill_record_reimburse_outside";

// Empties the table and fills it again from every bill.
void rebuild(SqlConnection &connection);

// Adds (`sign` 1) or takes away (-1) the bills `from` names as "B" (a FROM
// clause with its joins, no WHERE, bound with `args`) in one grouped
// statement; an addition then removes the rows left without bills.
void addBills(SqlConnection &connection, const QString &from, const SqlArgs &args, int sign);

// The rows as a FROM item named A with bill_record's column names for what
// the tabs filter by (cid, toCid, income, payState, bnplPreCid,
// canReimbursement, settled, covered), NULL where the bill had none, and
// `month` (year × 100 + month), `bills`, `amount` and `back`.
//  - settled: 1 when extend2 holds a link, else 0;
//  - covered: 0 when the paid-back amount falls short of the amount, 1 when
//    it covers it, NULL for an amount of NULL.
QString sourceSql();

// True, for a bill_record row as `alias`, when the bill is reimbursable,
// outside any project and not in the sums: the term of kOutsideIndex.
QString outsideSql(const QString &alias = QStringLiteral("A"));

} // namespace BillReimburseSums
