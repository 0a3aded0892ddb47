#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class SqlConnection;

// The bills' money per book, type, kind and local month, kept beside
// bill_record by triggers in the transaction of every write (saves, imports,
// sync, restores that migrate, batch edits, deletes), so that no writer can
// forget it. The bills table reads a month panel from these few rows instead
// of a pass over every bill of its filter.
//
// A row holds the number of bills, those of them whose money cannot be
// counted, and their income and expense as the table counts them, in whole
// cents plus the rest below a cent: adding and taking away the same bill
// leaves the sums exactly as they were, however many edits a month sees.
//
// The bills whose weight depends on other bills (a combined payment's head,
// a refunded bill) and those whose time is not a plain instant between 1970
// and 2037 (where the file's and the program's local time may disagree) are
// not in the sums: readers take them one by one (`outsideSql`).
namespace BillMonthSums {

inline constexpr const char *kTable = "bill_month_sum";
// The index of the bills the sums leave out.
inline constexpr const char *kOutsideIndex = "index_bill_record_month_sum_outside";

// The index of the bills that others' weights are worked out from (refund
// bills and the parts of combined payments), read by id.
inline constexpr const char *kNamedIndex = "index_bill_record_month_sum_named";

// Stands for NULL in the key columns, which a key cannot hold.
inline constexpr std::int64_t kNullKey = -4611686018427387904LL;

// Within these instants SQLite's local time is the C library's, as the
// program's is: the bills of other times are read, not kept in figures.
inline constexpr std::int64_t kFirstSummedMs = 86400000LL; // 2 January 1970
inline constexpr std::int64_t kLastSummedMs = 2145744000000LL; // 30 December 2037

// The batch insert's pause, the month sums' own table: one row in it holds
// every trigger of the kept figures that adds a new bill.
inline QString pauseTable()
{
    return QStringLiteral("bill_month_sum_pause");
}

// Makes the table, its triggers and the index of the bills left out where
// the file lacks them, and fills the table when it was made or when the
// local time zone differs from the one its months were worked out in; then
// the account and loan totals as BillAccountSums::ensure does. A
// file without bill_record is left alone. With `deferredIndexes`, an index
// that only speeds reading and is missing is handed there to be made later
// instead of now.
void ensure(SqlConnection &connection, QStringList *deferredIndexes = nullptr);

// Runs `insert`, which writes new bills and gives back their ids, with the
// per-bill insert trigger paused, then adds those bills to the sums and to
// their months' write counts in two grouped statements: the same rows,
// counts and cents the trigger gives, for a fraction of its cost a bill.
// One transaction (a savepoint inside a running one) holds the pause, the
// bills and their sums, so a failure or a crash takes back all of them.
// Only for writers that insert and nothing else while it runs.
QList<qint64> insertPaused(SqlConnection &connection, const std::function<QList<qint64>()> &insert);

// Gives every bill of the types `tids` the type `target` in one statement
// run without the per-bill triggers, moving their sums from row to row in
// grouped statements instead (the bills' weight does not change with their
// category): the same rows, cents and write counts as the triggers give,
// without their cost a bill. A move into or out of a type that decides
// whether a bill is in the sums (a refund) or what it counts for its account
// or loan goes through the triggers. One transaction (a savepoint inside a
// running one). Returns the bills moved.
qint64 moveToType(SqlConnection &connection, const QList<qint64> &tids, qint64 target);

// Runs `write`, which updates every one of the bills `rids` and no other
// bill, with the connection's triggers off, taking those bills out of the
// month sums, the account and loan totals and their months' write counts
// before it and adding them back after it in grouped statements: what the
// update triggers do a bill, without their conditions a bill and without
// each statement copying every page it changes for its own undo. For writes
// of many bills whose followed columns (book, type, accounts, amounts) may
// all change. One transaction (a savepoint inside a running one).
//
// With `moved`, the write changes, of what the month sums read, only the
// book (to `moved->bid`) and the type (each to its entry in `moved->tids`,
// none when it has no entry), and never into or out of a refund type: the
// bills' month rows then follow from one grouped reading before the write,
// re-keyed, instead of one before and one after it.
struct MovedKeys
{
    qint64 bid = 0;
    QHash<qint64, qint64> tids;
};
void rewriteWithoutTriggers(SqlConnection &connection, const QList<qint64> &rids, const std::function<void()> &write,
                            const MovedKeys *moved = nullptr);

// The statements that make the table, its triggers and indexes, and those
// of the account and loan totals kept beside it (BillAccountSums).
QStringList definitions();

// Makes the table, its triggers and index (kept when present) and fills it
// from bill_record in one statement; the account and loan totals with it.
void create(SqlConnection &connection);

// Empties the table and fills it again from bill_record in one statement.
void rebuild(SqlConnection &connection);

// True, for a bill_record row as `alias` ("A" or empty), when the bill has a
// time and is not in the sums.
QString outsideSql(const QString &alias = QStringLiteral("A"));

// True, for a bill_record row as `alias`, when kNamedIndex holds it: a query
// through that index repeats this term.
QString namedSql(const QString &alias = QStringLiteral("A"));

// The sums as a FROM item named A with bill_record's key column names (bid,
// tid, income) and `month` (year × 100 + month), so that conditions written
// for bill_record as A apply to them. A key the bill had none of holds
// kNullKey, which no condition on an id or a kind matches, as none matches
// NULL; only "tid != n" would, so a filter that has such a term takes
// knownTypeSql as well.
QString sourceSql();
// True for the rows of bills that have a type.
QString knownTypeSql();

// The number of writes each month's sums have seen, as rows of the stored
// month and the count: the months whose count moved between two readings
// are the ones the writes in between touched.
QString writeStampsSql();

// year × 12 + month − 1 of a stored `month`.
int monthKeyOfStored(std::int64_t yearMonth);
// The stored `month` of year × 12 + month − 1.
std::int64_t storedOfMonthKey(int monthKey);

} // namespace BillMonthSums
