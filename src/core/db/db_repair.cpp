/*
 * Repairs the stored bills in place, or empties the tables and seeds them again, in both cases
 * inside one immediate transaction. fixDatabase wraps repair, whose steps pass their results on
 * through the database: types, tags and budgets come first, then tag links, refund links and
 * combined payments, and last the kept sums, which have to follow the corrected bills. The
 * exception is the list of bills that repairRefundLinks returns for the caller's recalculation
 * callback. Steps that work with amounts append the condition from CountableAmount::billRowSql, so
 * they pass over bills whose money cannot be counted.
 */
#include "core/db/db_repair.h"

#include "common/errors.h"
#include "common/file_logger.h"
#include "core/db/bill_account_sums.h"
#include "core/db/bill_month_sums.h"
#include "core/db/change_stream.h"
#include "core/db/countable_amount.h"
#include "core/db/daos/placeholders.h"
#include "core/db/migrations/migration_support.h"
#include "core/db/schema.h"
#include "core/db/sql_connection.h"
#include "core/db/type_converters.h"

#include <QHash>
#include <QSet>

#include <cmath>
#include <map>

using MigrationSupport::piecesOrZero;

namespace DBRepair {

namespace {

// Takes the tags column of the bills as the source and bill_tag_rel as derived from it: all links
// are deleted and inserted again, so a link that no bill's list names disappears.
void rebuildTagLinks(SqlConnection &db)
{
    const QList<SqlRow> bills = db.rawQuery(QStringLiteral("SELECT rid, tags FROM bill_record WHERE tags is not null"));
    // With no tags value on any bill the function ends before the delete, and the links already
    // stored stay.
    if (bills.isEmpty())
        return;
    db.execute(QStringLiteral("DELETE FROM bill_tag_rel"));
    for (const SqlRow &bill : bills) {
        const qint64 rid = bill.optInteger(QStringLiteral("rid")).value_or(0);
        const QString tags = bill.optText(QStringLiteral("tags")).value_or(QString());
        if (rid == 0 || tags.isEmpty())
            continue;
        // A tag listed twice in one bill gives one link.
        for (qint64 tag : piecesOrZero(tags)) {
            // A piece of 0 names no tag: pieces 3, 0 and 5 give two links.
            if (tag != 0)
                db.execute(QStringLiteral("INSERT OR IGNORE INTO bill_tag_rel (billId, tagId) VALUES (?, ?)"),
                           {rid, tag});
        }
    }
}

// Drops the refund links that the other side does not confirm, gives refund
// bills the type their paid-back bill expects, and returns the paid-back
// bills whose refunded amounts are to be worked out again.
QList<qint64> repairRefundLinks(SqlConnection &db)
{
    // Bills of type 505, 506 and 507 are left out here, so a refund is reached through the bill it
    // pays back and not on its own. A NULL tid makes NOT IN yield NULL, so such a bill is not
    // selected either.
    const QList<SqlRow> paidBack = db.rawQuery(
        QStringLiteral("SELECT rid, extend2, refundAmount, combine, canReimbursement FROM bill_record WHERE "
                       "IFNULL(extend2, '') != '' AND tid NOT IN (506, 507, 505) AND ")
        + CountableAmount::billRowSql() + QStringLiteral(" ORDER BY rid"));
    if (paidBack.isEmpty())
        return {};
    // The ids of all paid-back bills are gathered first so that one query loads every linked row;
    // json_each takes them as a single bound value, whatever their number.
    QList<qint64> linkedIds;
    for (const SqlRow &bill : paidBack) {
        for (qint64 id : piecesOrZero(bill.optText(QStringLiteral("extend2")).value_or(QString()))) {
            if (id > 0)
                linkedIds.append(id);
        }
    }
    // A linked bill that does not exist or cannot be counted is absent from this hash, and its id
    // therefore drops out of extend2 below.
    QHash<qint64, SqlRow> linked;
    if (!linkedIds.isEmpty()) {
        for (const SqlRow &row :
             db.rawQuery(QStringLiteral("SELECT rid, tid, extend2, amount, refundAmount FROM bill_record WHERE rid IN "
                                        "(SELECT value FROM json_each(?)) AND ")
                             + CountableAmount::billRowSql(),
                         {idListJson(linkedIds)}))
            linked.insert(row.integer(QStringLiteral("rid")), row);
    }
    QList<qint64> recalculate;
    for (const SqlRow &bill : paidBack) {
        const qint64 rid = bill.optInteger(QStringLiteral("rid")).value_or(0);
        const QString extend2 = bill.optText(QStringLiteral("extend2")).value_or(QString());
        if (rid == 0 || extend2.isEmpty())
            continue;
        // A canReimbursement that is set and not 0 asks for refunds of type 507; NULL and 0 ask
        // for 506.
        const qint64 expected = bill.value(QStringLiteral("canReimbursement")).integer()
                && *bill.value(QStringLiteral("canReimbursement")).integer() != 0
            ? 507
            : 506;
        const QList<qint64> pieces = piecesOrZero(extend2);
        QStringList retained;
        double linkedSum = 0.0;
        bool changed = false;
        for (qint64 piece : pieces) {
            const auto found = linked.constFind(piece);
            if (piece == 0 || found == linked.constEnd())
                continue;
            const SqlRow &refund = *found;
            const std::optional<qint64> tid = refund.optInteger(QStringLiteral("tid"));
            // An empty optional differs from both numbers, so a linked bill without a type is
            // dropped as well.
            if (tid != 506 && tid != 507)
                continue;
            // The link has to hold from both sides. If bill 10 lists 21 and 22, but 22 lists just
            // 11, then 21 stays and bill 10 is rewritten to "21".
            if (!piecesOrZero(refund.optText(QStringLiteral("extend2")).value_or(QString())).contains(rid))
                continue;
            retained.append(QString::number(piece));
            linkedSum += refund.optReal(QStringLiteral("amount")).value_or(0.0);
            if (tid != expected)
                db.execute(QStringLiteral("UPDATE bill_record SET tid = ? WHERE rid = ?"), {expected, piece});
            // A refund with no refundAmount of its own puts the paid-back bill up for
            // recalculation even when the sums already agree.
            if (!refund.optReal(QStringLiteral("refundAmount")))
                changed = true;
        }
        // Pieces of 0 count in pieces but are not retained, so they too cause a rewrite. When
        // nothing is retained the column becomes NULL rather than an empty string, because the
        // later clearing of refundAmount in repair tests extend2 IS NULL.
        if (!pieces.isEmpty() && retained.size() < pieces.size()) {
            db.execute(QStringLiteral("UPDATE bill_record SET extend2 = ? WHERE rid = ?"),
                       {retained.isEmpty() ? SqlValue() : SqlValue(retained.join(u',')), rid});
            changed = true;
        }
        // A comma in combine marks the head of a combined payment; a head found here is
        // recalculated without regard to its stored sum.
        const bool heads = bill.optText(QStringLiteral("combine")).value_or(QString()).contains(u',');
        const double stored = bill.optReal(QStringLiteral("refundAmount")).value_or(0.0);
        // The sums are doubles, so they are compared with a tolerance: a stored 30.0 against
        // refunds of 10.0 and 20.0 counts as equal, while a stored 25.0 sends the bill to
        // recalculation.
        if ((heads || std::abs(stored - linkedSum) >= 0.000001 || changed) && !recalculate.contains(rid))
            recalculate.append(rid);
    }
    return recalculate;
}

// Divides the total of a combined payment among its members. The head's own split is preferred;
// without one, the bill_member_rel rows of the head and its parts are added up by member. An empty
// result means that no split can be worked out, and the caller then clears the members.
std::optional<BillMembers> splitOfCombination(SqlConnection &db, const SqlRow &head, qint64 rid,
                                              const QList<qint64> &subIds, double total)
{
    const BillMembersConverter &converter = BillMembersConverter::instance();
    if (const std::optional<BillMembers> split = converter.decode(head.optText(QStringLiteral("members")));
        split && !split->members.isEmpty()) {
        if (split->members.size() == 1)
            return BillMembers::fromMember(split->members.first().mid, total);
        // The decoded split is const, so the new total is set on a second object made from its
        // JSON.
        BillMembers spread = BillMembers::fromJson(split->toJson());
        spread.resetWithAmount(total);
        return spread;
    }
    std::map<qint64, double> amountOf;
    for (const SqlRow &row :
         db.rawQuery(QStringLiteral("SELECT memberId, amount FROM bill_member_rel WHERE billId in (SELECT value FROM "
                                    "json_each(?))"),
                     {idListJson(QList<qint64> {rid} + subIds)})) {
        const qint64 member = row.optInteger(QStringLiteral("memberId")).value_or(0);
        bool countable = true;
        const double amount = CountableAmount::read(row, QStringLiteral("amount"), countable).value_or(0.0);
        // One uncountable amount gives up the whole split, since a sum over the other rows would
        // misstate the shares.
        if (!countable)
            return std::nullopt;
        if (member >= 1)
            amountOf[member] += amount;
    }
    if (amountOf.empty())
        return std::nullopt;
    if (amountOf.size() == 1)
        return BillMembers::fromMember(amountOf.begin()->first, total);
    BillMembers split;
    split.calcType = 2;
    split.total = total;
    double others = 0.0;
    // The map runs by ascending member id, and the last member takes what the others leave, so the
    // shares add up to the total. With a total of 100.00 and stored amounts of 20.00, 30.00 and
    // 50.01, the last one gets 50.00.
    for (auto it = amountOf.begin(); it != amountOf.end(); ++it) {
        const bool last = std::next(it) == amountOf.end();
        const double amount = last ? centRound(total - others) : centRound(it->second);
        others += amount;
        split.members.append(BillMember {it->first, std::nullopt, amount, 0.0, false});
    }
    return split;
}

// Moves the member split of a combined payment onto its head: the parts lose theirs, and the
// head's members column and its bill_member_rel rows are written from the same split so that the
// two agree.
void repairCombinedMembers(SqlConnection &db)
{
    const BillMembersConverter &converter = BillMembersConverter::instance();
    for (const SqlRow &head : db.rawQuery(
             QStringLiteral("SELECT rid, amount, members, combine FROM bill_record WHERE combine LIKE '%,%' AND ")
             + CountableAmount::billRowSql())) {
        const qint64 rid = head.optInteger(QStringLiteral("rid")).value_or(0);
        const QString combine = head.optText(QStringLiteral("combine")).value_or(QString());
        if (rid <= 0 || combine.isEmpty())
            continue;
        QList<qint64> subIds;
        // The head's own id is left out because the total already starts with its amount. For head
        // 7, the pieces 7, 8, 8 and 9 give the parts 8 and 9.
        for (qint64 id : piecesOrZero(combine)) {
            if (id >= 1 && id != rid && !subIds.contains(id))
                subIds.append(id);
        }
        if (subIds.isEmpty())
            continue;
        // Head and parts are added together: 12.50 on the head with parts of 7.25 and 0.25 gives
        // 20.00.
        double total = head.optReal(QStringLiteral("amount")).value_or(0.0);
        bool partsCountable = true;
        for (const SqlRow &sub :
             db.rawQuery(QStringLiteral("SELECT amount, refundAmount, currencyAmount, payAmount, exchangerate, "
                                        "discount FROM bill_record WHERE rid in (SELECT value FROM json_each(?))"),
                         {idListJson(subIds)})) {
            bool countable = true;
            // The values read here are discarded; the loop runs for the countable flag, so that a
            // bad value in any money column holds the payment back, not just one in amount.
            for (const QString &column : CountableAmount::billMoneyColumns())
                CountableAmount::read(sub, column, countable);
            total += CountableAmount::read(sub, QStringLiteral("amount"), countable).value_or(0.0);
            partsCountable = partsCountable && countable;
        }
        // A payment with a part that cannot be counted keeps its splits as
        // they are: the repair only names such bills.
        if (!partsCountable)
            continue;
        total = centRound(total);
        // Has to come before the delete below, as it may read the very bill_member_rel rows that
        // are removed there.
        const std::optional<BillMembers> split = splitOfCombination(db, head, rid, subIds, total);

        db.execute(QStringLiteral("DELETE FROM bill_member_rel WHERE billId in (SELECT value FROM json_each(?))"),
                   {idListJson(QList<qint64> {rid} + subIds)});
        db.execute(
            QStringLiteral("UPDATE bill_record SET members = NULL WHERE rid in (SELECT value FROM json_each(?))"),
            {idListJson(subIds)});
        // Without a split the head ends with no members, matching its links, which are already
        // gone.
        if (!split || split->members.isEmpty()) {
            db.execute(QStringLiteral("UPDATE bill_record SET members = NULL WHERE rid = ?"), {rid});
            continue;
        }
        db.execute(QStringLiteral("UPDATE bill_record SET members = ? WHERE rid = ?"), {converter.encode(split), rid});
        for (const BillMember &member : split->members)
            db.execute(
                QStringLiteral("INSERT OR IGNORE INTO bill_member_rel (billId, memberId, amount) VALUES (?, ?, ?)"),
                {rid, member.mid, centRound(member.amount)});
    }
}

// Throws before a transaction is begun. fixDatabase turns the error into its returned text;
// cleanDatabase lets it through.
void requireOpen(const SqlConnection &connection)
{
    if (!connection.isOpen())
        throw StateError(
            QStringLiteral("Database has not been initialized. Call DB.instance.ensureInitialized() first."));
}

// Runs inside the transaction of fixDatabase, so an exception from any step abandons all of them.
// The order matters, because later steps read what earlier ones wrote.
void repair(SqlConnection &db, const FixOptions &options)
{
    const QList<qint64> uncountable = uncountableBills(db);
    if (!uncountable.isEmpty()) {
        QStringList rids;
        for (qint64 rid : uncountable)
            rids.append(QString::number(rid));
        logInfo(QStringLiteral("Bills whose money cannot be counted, left as they are: %1")
                    .arg(rids.join(QStringLiteral(", "))),
                QStringLiteral("FIXDB"));
    }
    // Detaches a type whose father does not exist, is 510 or 511, or is the type itself.
    db.execute(QStringLiteral("UPDATE bill_type SET fatherTid = NULL, spTid = NULL WHERE fatherTid IS NOT NULL AND "
                              "(fatherTid NOT IN (SELECT tid FROM bill_type) OR fatherTid IN (510,511) OR "
                              "fatherTid=tid)"));
    // Runs once missing fathers are cleared. A NULL income on either side makes the comparison
    // NULL, and the type then keeps its father.
    db.execute(QStringLiteral("update bill_type set fatherTid=null where fatherTid is not null and income != (select "
                              "income from bill_type as B where B.tid = bill_type.fatherTid)"));
    db.execute(QStringLiteral("DELETE FROM tag WHERE sBid IS NULL AND sTagId IS NOT NULL"));
    // The inner IS NOT NULL is needed: a single NULL in the list would keep NOT IN from ever being
    // true, and no tag would be deleted.
    db.execute(QStringLiteral("DELETE FROM tag WHERE sBid IS NOT NULL AND sBid NOT IN (SELECT sBid FROM bill_book "
                              "WHERE sBid IS NOT NULL)"));
    db.execute(QStringLiteral("DELETE FROM budget WHERE type != 0 AND date is NULL"));
    // Has to precede the refund and combined steps, which add up amount. A bill with
    // currencyAmount 25 and no currencyCode gets amount 25.
    if (options.currencyEnable)
        db.execute(QStringLiteral("UPDATE bill_record SET amount=currencyAmount WHERE IFNULL(currencyAmount, 0) > 0 "
                                  "AND currencyCode IS NULL AND ")
                   + CountableAmount::billRowSql());
    db.execute(QStringLiteral("UPDATE bill_type SET fatherTid=NULL, spTid=NULL WHERE spTid IS NOT NULL AND spTid = "
                              "sTid"));
    // The parent has to be in the same book; an equal sTid in another book does not count. A type
    // whose own sBid is NULL matches no parent and is detached.
    db.execute(QStringLiteral("UPDATE bill_type\n    SET fatherTid=NULL, spTid=NULL\n    WHERE spTid IS NOT NULL\n"
                              "    AND NOT EXISTS (\n        SELECT 1 FROM bill_type AS P\n"
                              "        WHERE P.sTid = bill_type.spTid\n        AND P.sBid = bill_type.sBid\n    )"));
    rebuildTagLinks(db);
    // Bills without a book are kept, in the default book.
    db.execute(QStringLiteral("UPDATE bill_record SET bid = 1 WHERE bid is null or bid=0"));
    // The callback runs after the links are trimmed and on the same connection, so it sees the
    // corrected extend2 lists and types.
    const QList<qint64> recalculate = repairRefundLinks(db);
    if (!recalculate.isEmpty() && options.recalculateRefundAmounts)
        options.recalculateRefundAmounts(db, recalculate);
    // Comes after the link repair so that bills which have just lost their last refund are
    // included. A bill whose combine is set but has no comma keeps its refundAmount.
    db.execute(QStringLiteral("UPDATE bill_record SET refundAmount = NULL WHERE IFNULL(refundAmount, 0)>0 AND "
                              "extend2 IS NULL AND (combine IS NULL OR combine LIKE '%,%') AND ")
               + CountableAmount::billRowSql());
    repairCombinedMembers(db);
    // The month sums follow every write through their triggers; a file
    // repaired here may have been written by something that bypassed them.
    BillMonthSums::ensure(db);
    // The rebuild does not depend on what ensure found, and both sums wait until the last step
    // that changes bills is done.
    BillMonthSums::rebuild(db);
    BillAccountSums::rebuild(db);
}

} // namespace

// Selects the complement of the condition that the repair steps add with AND. That condition has
// to be one closed term, since NOT would otherwise reach just as far as its first AND or OR.
QList<qint64> uncountableBills(SqlConnection &connection)
{
    QList<qint64> rids;
    for (const SqlRow &row : connection.rawQuery(QStringLiteral("SELECT rid FROM bill_record WHERE NOT ")
                                                 + CountableAmount::billRowSql() + QStringLiteral(" ORDER BY rid")))
        rids.append(row.optInteger(QStringLiteral("rid")).value_or(0));
    return rids;
}

std::optional<QString> fixDatabase(SqlConnection &connection, ChangeStream &changes, const FixOptions &options)
{
    try {
        requireOpen(connection);
        // An immediate transaction takes SQLite's write lock at the start, so no other connection
        // can write between the reads of the repair and the updates based on them.
        connection.transaction([&] { repair(connection, options); }, SqlConnection::TransactionKind::immediate);
    } catch (const std::exception &error) {
        logError(QStringLiteral("FIXDB"), error);
        return errorText(error);
    }
    // Announced after the transaction has ended, so listeners that read again find the repaired
    // rows; a failed repair has returned above and announces nothing.
    for (const char *table : {"bill_type", "bill_record", "bill_member_rel", "tag", "cash"})
        changes.announce(QString::fromLatin1(table));
    return std::nullopt;
}

void cleanDatabase(SqlConnection &connection, const std::function<void(SqlConnection &)> &seed)
{
    requireOpen(connection);
    connection.transaction(
        [&] {
            // Rows are deleted and the tables themselves stay, so the seed finds the schema in
            // place.
            for (const TableDefinition &table : tableDefinitions())
                connection.execute(QStringLiteral("DELETE FROM ") + quotedIdentifier(table.name));
            if (seed)
                seed(connection);
        },
        SqlConnection::TransactionKind::immediate);
}

} // namespace DBRepair
