/*
 * Bill types are rewritten, moved and deleted here with SQL run inside transactions. The writes
 * that change the type table go through inTransaction, which hands the work the connection, a list
 * of changed tables and a flag for changed bills, and then queues the announcements for after the
 * commit; moveBills opens its own transaction because it leaves that table alone. A selection of
 * ids is bound as one JSON text that json_each unfolds, so the statement text stays the same for
 * one id or a thousand. The deletes call rememberHighestTid before their first DELETE, because the
 * number is worked out from the rows still present.
 */
#include "core/managers/bill_type_writes.h"

#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/errors.h"
#include "common/integer_list.h"
#include "core/db/app_database.h"
#include "core/db/bill_month_sums.h"
#include "core/db/change_stream.h"
#include "core/db/daos/placeholders.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"

#include <QStringList>

#include <algorithm>

namespace BillTypeWrites {

namespace {

const QString kTypeTable = QStringLiteral("bill_type");
const QString kBillTable = QStringLiteral("bill_record");
const QString kBookTable = QStringLiteral("bill_book");

// A row no other row names as its parent (a row naming itself is a top type,
// not a parent of itself).
const QString kNoChild = QStringLiteral(
    "NOT EXISTS (SELECT 1 FROM bill_type c WHERE c.fatherTid = bill_type.tid AND c.tid <> bill_type.tid)");
// The bills' tids are read once for the whole statement (not once per type,
// which walks every bill for each type); NULL tids are left out, as NOT IN
// over a NULL matches nothing.
const QString kUnusedLocal = QStringLiteral("(sTid IS NULL OR sTid = '') AND (tid < 495 OR tid > 512) "
                                            "AND tid NOT IN (SELECT tid FROM bill_record WHERE tid IS NOT NULL) AND ");

// The table names are taken by value and moved into the callback, because it runs after the
// caller's own list has gone out of scope.
void announceAfterCommit(SqlConnection &sql, QStringList tables, bool billsChanged)
{
    sql.afterCommit([tables = std::move(tables), billsChanged] {
        // The callback runs later than the write, so it asks again whether a database is open;
        // with none, neither the tables nor the bill event go out.
        if (!DB::instance().isOpen())
            return;
        ChangeStream &stream = dbInstance().changeListener();
        for (const QString &table : tables)
            stream.announce(table);
        if (billsChanged)
            AppEventBus::instance().post(EventBill {BillChange::broad, {}});
    });
}

// Runs `work` in one transaction over the open database and announces the
// type table (and whatever `work` adds to `tables`) after the commit.
template<class Work> void inTransaction(Work &&work)
{
    SqlConnection &sql = DB::instance().sql();
    sql.transaction([&] {
        QStringList tables {kTypeTable};
        bool billsChanged = false;
        // The work runs before the announcement is queued, so the tables and the flag it sets are
        // seen. If it throws, control leaves here and no announcement of this helper is queued.
        work(sql, tables, billsChanged);
        announceAfterCommit(sql, tables, billsChanged);
    });
}

// A value that is not an integer becomes 0, so the result keeps one entry for each row.
QList<qint64> firstColumn(SqlConnection &sql, const QString &query, const SqlArgs &args = {})
{
    QList<qint64> ids;
    for (const SqlRow &row : sql.rawQuery(query, args))
        ids.append(row.at(0).integer() ? *row.at(0).integer() : 0);
    return ids;
}

} // namespace

// Both sides of the last comparison are optionals. By then fatherTid is set, so a type without tid
// does not count as its own parent. With tid 1005, a fatherTid of 1005 or 0 means top level and
// 1001 means sub type.
bool isTopLevel(const BillTypeBean &type)
{
    return !type.fatherTid || *type.fatherTid < 1 || type.fatherTid == type.tid;
}

// Takes the larger of the remembered number and the table's present maximum. With 1040 remembered
// and 1032 as the highest row the answer is 1040; a remembered text that is not a number is
// ignored and gives 1032.
qint64 highestGivenTid(SqlConnection &sql)
{
    qint64 highest = 0;
    const QList<SqlRow> stored = sql.rawQuery(QStringLiteral("SELECT value FROM app_kv WHERE key = ?1"),
                                              {QString::fromLatin1(kHighestTidKey)});
    if (!stored.isEmpty()) {
        bool ok = false;
        const qint64 value = stored.first().optText(QStringLiteral("value")).value_or(QString()).toLongLong(&ok);
        if (ok)
            highest = value;
    }
    const QList<SqlRow> rows = sql.rawQuery(QStringLiteral("SELECT MAX(tid) AS tid FROM bill_type"));
    // MAX over an empty table still returns one row, holding NULL, so the value needs its own
    // fallback to 0.
    if (!rows.isEmpty())
        highest = std::max(highest, rows.first().optInteger(QStringLiteral("tid")).value_or(0));
    return highest;
}

// The remembered number is itself an input of highestGivenTid, so writing the result back cannot
// lower it. Called after a DELETE it would miss the tids just removed, if they were the highest.
void rememberHighestTid(SqlConnection &sql)
{
    sql.execute(QStringLiteral("INSERT INTO app_kv (key, value) VALUES (?1, ?2) "
                               "ON CONFLICT(key) DO UPDATE SET value = excluded.value"),
                {QString::fromLatin1(kHighestTidKey), QString::number(highestGivenTid(sql))});
}

bool removeTypesFromBooks(SqlConnection &sql, const QList<qint64> &tids)
{
    if (tids.isEmpty())
        return false;
    bool changed = false;
    const QList<SqlRow> books
        = sql.rawQuery(QStringLiteral("SELECT bid, types FROM bill_book WHERE types IS NOT NULL AND types <> ''"));
    for (const SqlRow &book : books) {
        bool hadOthers = false;
        QList<qint64> ids = integersOf(book.text(QStringLiteral("types")), &hadOthers);
        const qsizetype before = ids.size();
        ids.removeIf([&](qint64 id) { return tids.contains(id); });
        // A book that lists none of the tids is skipped and keeps its text exactly as it was,
        // entries that are not numbers included. Otherwise the list is written anew:
        // "1001,1005,1007" without 1005 becomes "1001,1007", and a list losing its last id becomes
        // an empty text.
        if (ids.size() == before)
            continue;
        QStringList parts;
        for (const qint64 id : std::as_const(ids))
            parts.append(QString::number(id));
        sql.execute(QStringLiteral("UPDATE bill_book SET types = ?1 WHERE bid = ?2"),
                    {parts.join(QLatin1Char(',')), book.integer(QStringLiteral("bid"))});
        changed = true;
    }
    if (changed)
        announceAfterCommit(sql, {kBookTable}, false);
    return changed;
}

// A type without tid was never stored, so the outcome stays at its defaults and no transaction
// starts. An unset target differs from every tid and passes the check below.
DeleteOutcome deleteType(const BillTypeBean &type, std::optional<qint64> target)
{
    DeleteOutcome outcome;
    if (!type.tid)
        return outcome;
    const qint64 tid = *type.tid;
    if (target == tid)
        throw AppException(QStringLiteral("请选择转入分类"));
    inTransaction([&](SqlConnection &sql, QStringList &tables, bool &billsChanged) {
        rememberHighestTid(sql);
        // Without a target the bills keep the deleted tid, and neither the bill table nor a bill
        // change is announced.
        if (target) {
            outcome.movedBills = BillMonthSums::moveToType(sql, {tid}, *target);
            tables.append(kBillTable);
            billsChanged = true;
        }
        // The bean passed in decides whether this is a top type, not the stored row. The row
        // itself is left out of the update, as it is deleted next.
        if (isTopLevel(type))
            sql.execute(QStringLiteral("UPDATE bill_type SET fatherTid = NULL WHERE fatherTid = ?1 AND tid <> ?1"),
                        {tid});
        sql.execute(QStringLiteral("DELETE FROM bill_type WHERE tid = ?1"), {tid});
        outcome.booksChanged = removeTypesFromBooks(sql, {tid});
    });
    return outcome;
}

bool hasBills(const QList<qint64> &tids)
{
    if (tids.isEmpty())
        return false;
    // LIMIT 1 ends the search at the first bill found, since only its existence matters.
    return !DB::instance()
                .sql()
                .rawQuery(QStringLiteral("SELECT 1 FROM bill_record WHERE tid IN (SELECT value FROM json_each(?1)) "
                                         "LIMIT 1"),
                          {idListJson(tids)})
                .isEmpty();
}

qint64 moveBills(const QList<qint64> &selection, qint64 target)
{
    qint64 moved = 0;
    SqlConnection &sql = DB::instance().sql();
    sql.transaction([&] {
        moved = BillMonthSums::moveToType(sql, selection, target);
        // Announced even when the statement moved no bill.
        announceAfterCommit(sql, {kBillTable}, true);
    });
    return moved;
}

bool deleteTypes(const QList<qint64> &selection)
{
    bool booksChanged = false;
    inTransaction([&](SqlConnection &sql, QStringList &, bool &) {
        rememberHighestTid(sql);
        const QString ids = idListJson(selection);
        sql.execute(QStringLiteral("DELETE FROM bill_type WHERE tid IN (SELECT value FROM json_each(?1))"), {ids});
        // Runs after the DELETE, so it meets only surviving rows. Deleting 1001 with the sub types
        // 1005 and 1006, of which 1006 is selected too, leaves 1005 alone to be released.
        sql.execute(QStringLiteral(
                        "UPDATE bill_type SET fatherTid = NULL WHERE fatherTid IN (SELECT value FROM json_each(?1))"),
                    {ids});
        booksChanged = removeTypesFromBooks(sql, selection);
    });
    return booksChanged;
}

void disableTypes(const QList<qint64> &selection)
{
    inTransaction([&](SqlConnection &sql, QStringList &, bool &) {
        // The one bound list serves both tests: selecting 1001 also disables 1005 when its
        // fatherTid is 1001. The sub types of 1005, if there were some, would not be reached.
        sql.execute(QStringLiteral("UPDATE bill_type SET del = 2 WHERE tid IN (SELECT value FROM json_each(?1)) "
                                   "OR fatherTid IN (SELECT value FROM json_each(?1))"),
                    {idListJson(selection)});
    });
}

void makeSubTypes(const QList<qint64> &selection, qint64 target)
{
    // A selected target would end up with itself as parent and its sub types
    // detached: nothing the user asked for.
    if (selection.contains(target))
        throw AppException(QStringLiteral("操作失败"));
    inTransaction([&](SqlConnection &sql, QStringList &, bool &) {
        const QString ids = idListJson(selection);
        sql.execute(
            QStringLiteral("UPDATE bill_type SET fatherTid = ?1 WHERE tid IN (SELECT value FROM json_each(?2))"),
            {target, ids});
        // The selected types now name the target, which is not selected, so this reaches the types
        // that hung below them. Putting 1001 under 1010 would otherwise leave its sub type 1005 on
        // a third level.
        sql.execute(QStringLiteral(
                        "UPDATE bill_type SET fatherTid = NULL WHERE fatherTid IN (SELECT value FROM json_each(?1))"),
                    {ids});
    });
}

void makeTopTypes(const QList<qint64> &selection)
{
    inTransaction([&](SqlConnection &sql, QStringList &, bool &) {
        sql.execute(
            QStringLiteral("UPDATE bill_type SET fatherTid = NULL WHERE tid IN (SELECT value FROM json_each(?1))"),
            {idListJson(selection)});
    });
}

void moveToParent(const QList<qint64> &selection, qint64 target)
{
    // A selected target would become its own parent, which isTopLevel reads as a top type.
    if (selection.contains(target))
        throw AppException(QStringLiteral("操作失败"));
    inTransaction([&](SqlConnection &sql, QStringList &, bool &) {
        sql.execute(
            QStringLiteral("UPDATE bill_type SET fatherTid = ?1 WHERE tid IN (SELECT value FROM json_each(?2))"),
            {target, idListJson(selection)});
    });
}

QList<qint64> deleteUnused()
{
    QList<qint64> deleted;
    inTransaction([&](SqlConnection &sql, QStringList &, bool &) {
        rememberHighestTid(sql);
        const QString subTypes = kUnusedLocal + kNoChild + QStringLiteral(" AND fatherTid >= 1 AND fatherTid <> tid");
        const QString topTypes
            = kUnusedLocal + kNoChild + QStringLiteral(" AND (fatherTid IS NULL OR fatherTid < 1 OR fatherTid = tid)");
        // The second query runs after the first DELETE, and that order matters: if 1020 has the
        // single sub type 1021 and no bill uses either, 1020 passes the no-child test only once
        // 1021 is gone.
        for (const QString &where : {subTypes, topTypes}) {
            // The ids are read before the rows go, because the book lists and the caller need them
            // afterwards.
            const QList<qint64> ids = firstColumn(sql, QStringLiteral("SELECT tid FROM bill_type WHERE ") + where);
            if (ids.isEmpty())
                continue;
            sql.execute(QStringLiteral("DELETE FROM bill_type WHERE tid IN (SELECT value FROM json_each(?1))"),
                        {idListJson(ids)});
            deleted.append(ids);
        }
        removeTypesFromBooks(sql, deleted);
    });
    return deleted;
}

} // namespace BillTypeWrites
