/*
 * Writes one batch edit to the bill rows and their member and tag links. save works with two id
 * lists: the selected bills, and the wider list that adds the parts of combined payments. Column
 * changes, link removals and new tags use the wider list, while new member links use only the
 * selected bills. The statements are collected in a batch first and run inside one transaction,
 * with listeners told after the commit.
 */
#include "core/managers/bill_multi_edit_writes.h"

#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "core/db/app_database.h"
#include "core/db/change_stream.h"
#include "core/db/daos/placeholders.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"

#include <QSet>
#include <QStringList>

namespace BillMultiEditWrites {

namespace {

const QString kBillTable = QStringLiteral("bill_record");
// The ids travel as one JSON array in a single bound value, so the statement stays the same for
// any number of bills and does not run into SQLite's limit on bound values.
const QString kByRids = QStringLiteral("rid IN (SELECT value FROM json_each(?))");

// An id list in first-seen order without repeats or zeros. A batch edit
// holds tens of thousands of bills, so the ids already taken are looked up
// in a set, not in the list.
class OrderedIds
{
public:
    // 0 stands for "no id" here: callers pass it for a bill without one and for text that is no
    // number.
    void add(qint64 id)
    {
        if (id != 0 && !seen_.contains(id)) {
            seen_.insert(id);
            ids_.append(id);
        }
    }
    const QList<qint64> &ids() const { return ids_; }

private:
    QSet<qint64> seen_;
    QList<qint64> ids_;
};

// None means the edit does not set the column at all.
std::optional<SqlValue> columnValue(const SqlRecord &columns, const QString &column)
{
    for (const SqlField &field : columns) {
        if (field.column == column)
            return field.value;
    }
    return std::nullopt;
}

} // namespace

QList<qint64> billIds(const QList<BillBean> &bills)
{
    OrderedIds ids;
    for (const BillBean &bill : bills) {
        ids.add(bill.rid.value_or(0));
        if (!bill.combine || bill.combine->isEmpty())
            continue;
        // A bill with rid 7 and combine "7, 8,x" adds 7 and 8: the second 7 is a repeat, and "x"
        // turns into 0, which add drops.
        for (const QString &piece : bill.combine->split(QLatin1Char(','))) {
            bool isNumber = false;
            const qint64 id = piece.trimmed().toLongLong(&isNumber);
            ids.add(isNumber ? id : 0);
        }
    }
    return ids.ids();
}

void save(const QList<BillBean> &bills, const BillMultiEditValues &values)
{
    const QList<qint64> ids = billIds(bills);
    OrderedIds selectedIds;
    for (const BillBean &bill : bills)
        selectedIds.add(bill.rid.value_or(0));
    const QList<qint64> &selected = selectedIds.ids();
    const SqlArgs allIds {idListJson(ids)};
    AppDatabase &database = dbInstance();
    SqlConnection &sql = database.database();
    SqlBatch batch = sql.batch();
    // An edit of only members or tags has no columns, and an UPDATE without any would not be valid
    // SQL.
    if (!values.columns.isEmpty())
        batch.update(kBillTable, values.columns, kByRids, allIds);
    // A transfer's fee bill keeps its transfer's day, or it would count on
    // another day than the money it was paid for.
    if (const std::optional<SqlValue> time = columnValue(values.columns, QStringLiteral("billTime"))) {
        // extend1 is compared as text, so the ids are cast first: bill 42 is looked up as '42'.
        batch.execute(QStringLiteral("UPDATE bill_record SET billTime = ?1 WHERE tid = 505 AND extend1 IN "
                                     "(SELECT CAST(value AS TEXT) FROM json_each(?2))"),
                      {*time, idListJson(ids)});
    }
    if (values.setsMembers) {
        // The old links go first, for the wider list, so choosing no member leaves the bills with
        // none.
        batch.execute(QStringLiteral("DELETE FROM bill_member_rel WHERE billId IN (SELECT value FROM json_each(?))"),
                      allIds);
        // One link per selected bill (not the other parts of its combined
        // payment), holding that bill's own amount.
        if (values.memberId && *values.memberId > 0) {
            // The amount comes from the table row and not from the beans passed in; a missing one
            // is stored as 0.
            batch.execute(QStringLiteral("INSERT OR IGNORE INTO bill_member_rel (billId, memberId, amount) "
                                         "SELECT rid, ?1, IFNULL(amount, 0) FROM bill_record "
                                         "WHERE rid IN (SELECT value FROM json_each(?2))"),
                          {*values.memberId, idListJson(selected)});
        }
    }
    if (values.setsTags) {
        batch.execute(QStringLiteral("DELETE FROM bill_tag_rel WHERE billId IN (SELECT value FROM json_each(?))"),
                      allIds);
        if (!values.tagIds.isEmpty()) {
            // The two lists are joined without a condition, which pairs every bill with every tag:
            // bills 7 and 8 with tags 1 and 2 give four rows.
            batch.execute(QStringLiteral("INSERT OR IGNORE INTO bill_tag_rel (billId, tagId) "
                                         "SELECT bills.value, tags.value FROM json_each(?1) AS bills, "
                                         "json_each(?2) AS tags"),
                          {idListJson(ids), idListJson(values.tagIds)});
        }
    }
    sql.transaction([&] {
        batch.commit();
        QList<qint64> rids;
        for (const BillBean &bill : bills)
            rids.append(bill.rid.value_or(0));
        // The callback runs later than this block, so it holds its own copy of `rids`. The event
        // names the selected bills, not the other parts of combined payments.
        sql.afterCommit([&database, rids] {
            database.changeListener().announce(kBillTable);
            AppEventBus::instance().post(EventBill {BillChange::broad, rids});
        });
    });
}

} // namespace BillMultiEditWrites
