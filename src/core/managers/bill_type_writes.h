#pragma once

#include "core/db/beans/bill_type_bean.h"

#include <QList>
#include <QString>

#include <optional>

class SqlConnection;

// The writes of the bill-type pages that touch several rows or tables: the
// deletion of one type with its bills handed over, and the batch operations
// on a selection of types. Each runs in one transaction, so a failure leaves
// nothing half-done (it raises); the tables are announced, and a bill change
// is posted, only after the commit.
//
// Budgets, templates, recurring bills and the default parameters keep the
// tids of deleted types. So that no new type inherits them, a tid is never
// given twice: every delete first records the highest tid ever given in
// app_kv, and BillTypeManager::getNextTid starts above it.
namespace BillTypeWrites {

// The app_kv key of the highest tid ever given.
inline constexpr const char *kHighestTidKey = "kv_bill_type_highest_tid";

// A type without parent: fatherTid unset, below 1, or its own tid.
bool isTopLevel(const BillTypeBean &type);

// The highest tid that the table holds now or ever gave, 0 for none.
qint64 highestGivenTid(SqlConnection &sql);
// Keeps highestGivenTid in app_kv; for callers inside their transaction.
void rememberHighestTid(SqlConnection &sql);

// Takes every id of `tids` out of each book's type list (dropping entries
// that are not numbers there); true when a book changed. For callers inside
// their transaction; announces "bill_book" after the commit.
bool removeTypesFromBooks(SqlConnection &sql, const QList<qint64> &tids);

struct DeleteOutcome
{
    qint64 movedBills = 0;
    bool booksChanged = false;
};
// Deletes one type: its bills first go to `target` (all books), a top type's
// sub types become top types, and the type leaves every book's list.
// Raises AppException "请选择转入分类" when `target` is the type itself.
DeleteOutcome deleteType(const BillTypeBean &type, std::optional<qint64> target);

// Whether a bill uses any of `tids`.
bool hasBills(const QList<qint64> &tids);
// Books every bill of the selected types onto `target`; the number of bills
// the statement changed.
qint64 moveBills(const QList<qint64> &selection, qint64 target);
// Deletes the selected types; sub types of deleted ones become top types.
// True when a book list changed.
bool deleteTypes(const QList<qint64> &selection);
// Disables the selected types and the sub types of selected ones.
void disableTypes(const QList<qint64> &selection);
// Puts the selected top types under `target`; their sub types become top
// types. Raises AppException "操作失败" when `target` is selected.
void makeSubTypes(const QList<qint64> &selection, qint64 target);
// The selected sub types become top types.
void makeTopTypes(const QList<qint64> &selection);
// Puts the selected sub types under `target`.
// Raises AppException "操作失败" when `target` is selected.
void moveToParent(const QList<qint64> &selection, qint64 target);
// Deletes every local, non-system type (of both sides, enabled or not) that
// no bill uses and no other type names as its parent; sub types first, so a
// top type whose unused sub types went goes too. The deleted ids.
QList<qint64> deleteUnused();

} // namespace BillTypeWrites
