#pragma once

#include "core/db/kept_schema.h"
#include "core/db/sql_value.h"

#include <QString>
#include <QStringList>

class SqlConnection;

// Each merchant's bills and money per kind, kept beside bill_record by
// triggers in the transaction of every write (and by the batches' grouped
// statements where a batch pauses or switches off the triggers), so that a
// merchant's page reads a few rows instead of every bill of the merchant.
//
// The rows hold the bills a merchant's page lists (of every book, without
// refunds and reimbursements): their number per kind, and the amounts of
// those whose money can be counted, in whole cents plus the rest below a
// cent, so that adding and taking away the same bill leaves a row as it was.
// No local time enters them: a change of time zone leaves them as they are.
//
// A bill whose amount on the page depends on other bills (the head of a
// combined payment, a bill with refunds or a reimbursement in extend2) is not
// in the rows: kOutsideIndex lists such bills by merchant, and a reader takes
// them one by one (outsideSql).
namespace BillMerchantSums {

// The figures as KeptSchema keeps them: the statements that make the tables,
// their key, triggers and index (`statements`), and what fills them again;
// KeptSchema::present and KeptSchema::create tell whether a file holds them
// and make and fill them.
const KeptSchema::KeptFigures &figures();

inline constexpr const char *kTable = "bill_merchant_sum";
// The bills the rows leave out, by merchant.
inline constexpr const char *kOutsideIndex = "index_bill_record_merchant_outside";

// Empties the table and fills it again from every bill.
void rebuild(SqlConnection &connection);

// Makes what is missing and remakes a trigger or index of another
// definition; fills the table again when it was made, a trigger was missing
// or changed, the stored key is not this build's, or `rebuildAnyway`.
void ensure(SqlConnection &connection, bool rebuildAnyway);

// Adds (`sign` 1) or takes away (-1) the bills `from` names as "B" (a FROM
// clause with its joins, no WHERE, bound with `args`) in one grouped
// statement, as the triggers would one by one.
void addBills(SqlConnection &connection, const QString &from, const SqlArgs &args, int sign);

// True, for a bill_record row as `alias` ("A" or empty), when the bill is
// one of kOutsideIndex's: a query through that index repeats this term.
QString outsideSql(const QString &alias = QStringLiteral("A"));

// The ids of the merchant's bills (bound as ?1) that its page lists and the
// rows leave out, read through kOutsideIndex alone.
QString outsideBillsSql();

// The rows of the merchant bound as ?1: income (NULL where the bill had
// none), bills and amount.
QString figuresSql();

} // namespace BillMerchantSums
