#include "core/managers/bill_controller.h"

#include "core/db/countable_amount.h"
#include "core/managers/cash_bills_migration.h"

#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/clock.h"
#include "common/file_logger.h"
#include "common/optional_text.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/app_database.h"
#include "core/db/beans/json_kinds.h"
#include "core/db/change_stream.h"
#include "core/db/daos/bill_dao.h"
#include "core/db/daos/placeholders.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/db/type_converters.h"
#include "core/managers/bill_image_mixin.h"
#include "core/managers/book_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/tag_manager.h"

#include <QStringList>

namespace {

void appendPhotos(QStringList &images, const std::optional<QString> &photos)
{
    if (!photos)
        return;
    for (const QString &reference : photos->split(QLatin1Char(','), Qt::SkipEmptyParts))
        images.append(reference);
}

// Listeners hear of a write, and pictures its rows named are released, only
// once the transaction it runs in has committed: a save that rolls back must
// leave no trace outside the database either.
void afterCommit(std::function<void()> work)
{
    DB::instance().sql().afterCommit(std::move(work));
}

void post(EventBill event)
{
    afterCommit([event = std::move(event)] { AppEventBus::instance().post(event); });
}

void post(BillChange kind, QList<qint64> rids)
{
    post(EventBill {kind, std::move(rids)});
}

// The announcements of bill_record so far. An event that says which of them
// its write made (from here to the count when it is posted) tells the account
// balances that no other write came between, so that they need not go
// through every bill again when the table's notice reaches them first.
quint64 billWritesSoFar()
{
    return dbInstance().changeListener().announcements(QStringLiteral("bill_record"));
}

void post(BillChange kind, QList<qint64> rids, quint64 writesFrom)
{
    EventBill event {kind, std::move(rids)};
    event.writesFrom = writesFrom;
    event.writesTo = billWritesSoFar();
    post(std::move(event));
}

void releaseImages(const QStringList &images)
{
    if (images.isEmpty())
        return;
    afterCommit([images] {
        const auto &deleteImages = BillImageMixin::defaultServices().deleteImages;
        if (deleteImages)
            deleteImages(images);
    });
}

// The head of the combined payment a stored row belongs to: itself for a
// head (its combine lists the parts), the named bill for a part.
std::optional<qint64> combineHeadOf(const SqlRow &row)
{
    const QString combine = row.optText(QStringLiteral("combine")).value_or(QString()).trimmed();
    if (combine.isEmpty())
        return std::nullopt;
    if (combine.contains(QLatin1Char(',')))
        return row.optInteger(QStringLiteral("rid"));
    bool isNumber = false;
    const qint64 head = combine.toLongLong(&isNumber);
    return isNumber && head > 0 ? std::optional<qint64>(head) : std::nullopt;
}

// `rids` and every bill of each combined payment one of them belongs to:
// its head, the parts the head lists and the parts that name the head. One
// step from the heads reaches every part, so links that loop or name
// themselves end the same way. `images` takes the pictures the added rows
// store.
QList<qint64> withCombinedGroups(SqlConnection &sql, QList<qint64> rids, QStringList *images = nullptr)
{
    QList<qint64> heads;
    for (const SqlRow &row : sql.rawQuery(
             QStringLiteral("SELECT rid, combine FROM bill_record WHERE rid IN (SELECT value FROM json_each(?1)) "
                            "AND IFNULL(combine, '') != ''"),
             {idListJson(rids)})) {
        if (const std::optional<qint64> head = combineHeadOf(row); head && !heads.contains(*head))
            heads.append(*head);
    }
    if (heads.isEmpty())
        return rids;
    for (const SqlRow &row : sql.rawQuery(
             QStringLiteral("SELECT rid, combine, photos FROM bill_record WHERE rid IN (SELECT value FROM json_each(?1)) "
                            "OR combine IN (SELECT CAST(value AS TEXT) FROM json_each(?1))"),
             {idListJson(heads)})) {
        const qint64 rid = row.integer(QStringLiteral("rid"));
        QList<qint64> found {rid};
        if (heads.contains(rid))
            found += JsonKinds::idList(row.optText(QStringLiteral("combine")));
        for (qint64 id : found) {
            if (id > 0 && !rids.contains(id)) {
                rids.append(id);
                if (images && id == rid)
                    appendPhotos(*images, row.optText(QStringLiteral("photos")));
            }
        }
    }
    return rids;
}

} // namespace

BillController &BillController::instance()
{
    static BillController controller;
    return controller;
}

void BillController::init()
{
    // The bill table's DAO holds the query adapter of the open database;
    // every read takes the one of the database open at the call, so a
    // replaced file never leaves the engine on a closed connection.
    dbInstance().dao<BillDao>();
}

std::optional<BillBean> BillController::billOf(qint64 rid) const
{
    return dbInstance().dao<BillDao>().findBillWithRid(rid);
}

namespace {

const QueryAdapter &adapter()
{
    return dbInstance().dao<BillDao>().queryAdapter();
}

bool isClosing()
{
    return dbInstance().changeListener().isClosed();
}

// " AND (" + search + ")" behind the condition, or the search alone.
void appendSearch(SqlCondition &condition, const SqlCondition &search)
{
    if (search.isEmpty())
        return;
    appendCondition(condition, SqlCondition {QLatin1Char('(') + search.text + QLatin1Char(')'), search.args},
                    QStringLiteral(" AND "));
}

} // namespace

SqlCondition BillController::billsCondition(const BillQuery &query)
{
    BillWhereFilter where = query.where;
    where.prefix = BillAlias::a;
    where.includeBnplPreCidInCids = true;
    if (query.excludeRefund.value_or(false)) {
        where.extCondition.append(SqlFragment("tid != 506"));
        where.extCondition.append(SqlFragment("tid != 507"));
    }
    if (query.excludeShouxufei.value_or(false))
        where.extCondition.append(SqlFragment("tid != 505"));
    SqlCondition condition = generateWhereSql(where);
    if (query.keyword && !query.keyword->trimmed().isEmpty())
        appendSearch(condition, generateSearchWhereSql(query.keyword->trimmed()));
    return condition;
}

SqlCondition BillController::billsStatement(const BillQuery &query)
{
    return billsStatement(query, QStringLiteral("*"));
}

SqlCondition BillController::billsStatement(const BillQuery &query, const QString &columns)
{
    const SqlCondition condition = billsCondition(query);
    static const SqlFragment newestFirst("billTime DESC, rid DESC");
    const SqlFragment &order = query.orderBy ? *query.orderBy : newestFirst;
    SqlCondition statement;
    statement.text = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM bill_record as A ")
        + condition.whereClause() + QStringLiteral(" ORDER BY ") + order.text() + QLatin1Char(' ');
    statement.args = condition.args + order.args();
    if (query.offset)
        statement.text += QStringLiteral("LIMIT %1 OFFSET %2").arg(query.pageSize.value_or(-1)).arg(*query.offset);
    return statement;
}

QList<BillBean> BillController::queryBills(const BillQuery &query) const
{
    AppDatabase &database = dbInstance();
    // A closed database (during a restore) answers lists with nothing: its
    // connection is gone, and the reopen reloads every list anyway.
    if (database.changeListener().isClosed())
        return {};
    const SqlCondition statement = billsStatement(query);
    // A bill's row maps without a statement of its own: each bill is made as
    // its row is read, so a list of tens of thousands is not held twice.
    QList<BillBean> bills
        = database.dao<BillDao>().queryAdapter().queryListAsRead(statement.text, statement.args, &BillDao::fromRow);
    if (query.loadAll) {
        const std::optional<QHash<qint64, BillBean>> refunds = refundsOfBills(bills);
        const BillLoadOptions options {.refunds = refunds ? &*refunds : nullptr};
        for (BillBean &bill : bills)
            bill.loadAll(options);
    }
    return bills;
}

std::optional<QHash<qint64, BillBean>> BillController::refundsOfBills(const QList<BillBean> &bills) const
{
    // The refunds of the whole list in one reading rather than one per bill.
    QList<qint64> refundIds;
    for (const BillBean &bill : bills)
        refundIds += bill.refundRids();
    if (refundIds.isEmpty())
        return std::nullopt;
    QHash<qint64, BillBean> refunds;
    for (BillBean &refund : queryBills(BillQuery {.where = {.rids = refundIds}}))
        refunds.insert(refund.rid.value_or(0), std::move(refund));
    return refunds;
}

QList<BillBean> BillController::queryBnplBills() const
{
    return queryBills(BillQuery {.where = {.payStates = {1}}, .loadAll = true});
}

std::optional<BillBean> BillController::lastBill(qint64 bid, int income) const
{
    return dbInstance().dao<BillDao>().findLastBill(income, bid);
}

bool BillController::isBillExistByRid(qint64 rid) const
{
    return !adapter().queryRows(QStringLiteral("SELECT 1 FROM bill_record WHERE rid = ?1"), {rid}).isEmpty();
}

bool BillController::isBillExist(const QDateTime &billTime, double amount) const
{
    const qint64 t = billTime.toMSecsSinceEpoch();
    return !adapter()
                .queryRows(QStringLiteral("SELECT 1 FROM bill_record WHERE billTime > ?1 AND billTime <= ?2 AND "
                                          "ABS(amount - ?3) < ?4 LIMIT 1"),
                           {t - 60000, t + 60000, amount, 0.00001})
                .isEmpty();
}

namespace {

qint64 countOf(const QString &sql)
{
    const std::optional<SqlRow> row = adapter().queryRow(sql);
    return row ? row->optInteger(QStringLiteral("count")).value_or(0) : 0;
}

} // namespace

qint64 BillController::totalBillCount() const
{
    return countOf(QStringLiteral("SELECT COUNT(*) as count FROM bill_record"));
}

qint64 BillController::autoBillCount() const
{
    return countOf(QStringLiteral("SELECT COUNT(*) as count FROM bill_record WHERE isAuto=1"));
}

QList<BillBean> BillController::billsOfTid(const QList<qint64> &tids) const
{
    if (tids.isEmpty())
        return {};
    return adapter().queryList(
        QStringLiteral("SELECT * FROM bill_record WHERE tid in (%1)").arg(JsonKinds::idListText(tids)), {},
        &BillDao::fromRow);
}

bool BillController::hasBillOfTid(const QList<qint64> &tids) const
{
    if (tids.isEmpty())
        return false;
    return !adapter()
                .queryRows(QStringLiteral("SELECT 1 FROM bill_record WHERE tid in (%1) LIMIT 1")
                               .arg(JsonKinds::idListText(tids)))
                .isEmpty();
}

QList<BillBean> BillController::cashBills(qint64 cid) const
{
    return dbInstance().dao<BillDao>().findCashRecords(cid);
}

std::optional<QDateTime> BillController::lastSettleTime(qint64 bid, const std::optional<QDateTime> &before) const
{
    if (isClosing())
        return std::nullopt;
    QString sql = QStringLiteral("SELECT createTime FROM bill_record WHERE bid=?1 and income=?2 and tid=?3");
    SqlArgs args {bid, 5, 499};
    if (before) {
        sql += QStringLiteral(" and createTime<?4");
        args.append(before->toMSecsSinceEpoch());
    }
    sql += QStringLiteral(" ORDER BY createTime DESC LIMIT 1");
    const std::optional<SqlRow> row = adapter().queryRow(sql, args);
    if (!row)
        return std::nullopt;
    return DateTimeConverter::instance().decode(row->optInteger(QStringLiteral("createTime")));
}

QList<BillRealAmount> BillController::queryRealBaseAmounts(const BillQuery &query) const
{
    AppDatabase &database = dbInstance();
    if (database.changeListener().isClosed())
        return {};
    // The check as a CASE: SQLite then runs it as a chain of jumps that stops
    // at the first failing column, where the bare condition as a value
    // computes every column's test and joins them (at a year of bills the
    // check alone took longer than reading the index).
    const SqlCondition statement = billsStatement(
        query,
        QStringLiteral("A.rid, A.tid, A.income, A.amount, A.combine, A.extend2, (CASE WHEN ")
            + CountableAmount::billRowSql(QStringLiteral("A")) + QStringLiteral(" THEN 1 ELSE 0 END) AS countable"));
    const QList<SqlRow> rows = database.database().rawQuery(statement.text, statement.args);
    // The parts of combined payments and the refunds, each read once: a part
    // counts with its own amount (loadAll reads it without its relations), a
    // refund as its realBaseAmount, both as loadAll finds them.
    QList<qint64> partIds;
    QList<qint64> refundIds;
    for (const SqlRow &row : rows) {
        const std::optional<QString> combine = row.optText(QStringLiteral("combine"));
        if (combine && combine->contains(QLatin1Char(',')))
            partIds += JsonKinds::idList(combine);
        const std::optional<QString> refunds = row.optText(QStringLiteral("extend2"));
        if (hasText(refunds))
            refundIds += JsonKinds::idList(refunds);
    }
    QHash<qint64, double> partAmounts;
    if (!partIds.isEmpty()) {
        for (const SqlRow &part :
             database.database().rawQuery(QStringLiteral("SELECT rid, amount, (") + CountableAmount::billRowSql()
                                              + QStringLiteral(") AS countable FROM bill_record WHERE rid IN "
                                                               "(SELECT value FROM json_each(?1))"),
                                          {idListJson(partIds)})) {
            // A part whose money cannot be read adds nothing to its head.
            if (part.optInteger(QStringLiteral("countable")).value_or(0) != 0)
                partAmounts.insert(part.integer(QStringLiteral("rid")),
                                   part.optReal(QStringLiteral("amount")).value_or(0.0));
        }
    }
    QHash<qint64, double> refundAmounts;
    if (!refundIds.isEmpty()) {
        for (const BillBean &refund : queryBills(BillQuery {.where = {.rids = refundIds}}))
            refundAmounts.insert(refund.rid.value_or(0), refund.realBaseAmount());
    }

    QList<BillRealAmount> amounts;
    amounts.reserve(rows.size());
    for (const SqlRow &row : rows) {
        BillRealAmount bill;
        bill.rid = row.optInteger(QStringLiteral("rid")).value_or(0);
        bill.tid = row.optInteger(QStringLiteral("tid"));
        bill.income = int(row.integer(QStringLiteral("income")));
        bill.amountCountable = row.optInteger(QStringLiteral("countable")).value_or(0) != 0;
        if (!bill.amountCountable) {
            amounts.append(bill);
            continue;
        }
        bill.amount = row.optReal(QStringLiteral("amount")).value_or(0.0);
        if (bill.tid != SystemTid::refund && bill.tid != SystemTid::reimbursement) {
            const std::optional<QString> combine = row.optText(QStringLiteral("combine"));
            if (combine && combine->contains(QLatin1Char(','))) {
                for (const qint64 id : JsonKinds::idList(combine)) {
                    if (id != 0 && id != bill.rid)
                        bill.amount += partAmounts.value(id, 0.0);
                }
            }
            const std::optional<QString> refunds = row.optText(QStringLiteral("extend2"));
            if (hasText(refunds)) {
                QList<qint64> distinct = JsonKinds::idList(refunds);
                std::sort(distinct.begin(), distinct.end());
                distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
                for (const qint64 id : std::as_const(distinct))
                    bill.amount -= refundAmounts.value(id, 0.0);
            }
        }
        amounts.append(bill);
    }
    return amounts;
}

double BillController::queryRealBaseAmount(const QList<qint64> &rids) const
{
    if (rids.isEmpty())
        return 0;
    double total = 0;
    for (const BillBean &bill : queryBills(BillQuery {.where = {.rids = rids}, .loadAll = true}))
        total += bill.realBaseAmount();
    return total;
}

namespace {

// "SELECT <select> FROM bill_record as A <where>" with its arguments.
SqlCondition firstBillRowStatement(const QString &select, const SqlArgs &selectArgs, const SqlCondition &condition)
{
    return {QStringLiteral("SELECT ") + select + QStringLiteral(" FROM bill_record as A ") + condition.whereClause(),
            selectArgs + condition.args};
}

std::optional<SqlRow> firstRow(const QueryAdapter &queries, const SqlCondition &statement)
{
    QList<SqlRow> rows = queries.queryRows(statement.text, statement.args);
    if (rows.isEmpty())
        return std::nullopt;
    return std::move(rows.first());
}

// The first row of `statement` through `map`, watched on bill_record; none
// when there is no row.
template<class T, class Map>
std::unique_ptr<WatchedQuery<std::optional<T>>> watchFirstBillRow(const SqlCondition &statement, Map map)
{
    AppDatabase &database = dbInstance();
    const QueryAdapter *queries = &database.dao<BillDao>().queryAdapter();
    return std::make_unique<WatchedQuery<std::optional<T>>>(
        &database.changeListener(), QStringLiteral("bill_record"), [queries, statement, map]() -> std::optional<T> {
            std::optional<SqlRow> row = firstRow(*queries, statement);
            if (!row)
                return std::nullopt;
            return map(std::move(*row));
        });
}

} // namespace

std::unique_ptr<WatchedQuery<std::optional<double>>> BillController::queryAmount(const BillWhereFilter &filter,
                                                                                 const SqlFragment &expression) const
{
    BillWhereFilter where;
    where.excludeBudget = filter.excludeBudget;
    where.noStatistics = filter.noStatistics;
    where.bids = filter.bids;
    where.begin = filter.begin;
    where.end = filter.end;
    where.tids = filter.tids;
    where.income = filter.income;
    where.rbid = filter.rbid;
    where.prefix = BillAlias::a;
    where.countable = true;
    return watchFirstBillRow<double>(firstBillRowStatement(expression.text() + QStringLiteral(" as total"),
                                                           expression.args(), generateWhereSql(where)),
                                     [](const SqlRow &row) { return row.optReal(QStringLiteral("total")); });
}

BillWhereFilter BillController::amountsWhere(const BillWhereFilter &filter)
{
    BillWhereFilter where;
    where.excludeBudget = filter.excludeBudget;
    where.cids = filter.cids;
    where.begin = filter.begin;
    where.end = filter.end;
    where.bids = filter.bids;
    where.contactIds = filter.contactIds;
    where.extCondition = filter.extCondition;
    where.includeSubType = filter.includeSubType;
    where.memberIds = filter.memberIds;
    where.merchantIds = filter.merchantIds;
    where.payerMids = filter.payerMids;
    where.tagIds = filter.tagIds;
    where.tids = filter.tids;
    where.prefix = BillAlias::a;
    return where;
}

SqlCondition BillController::amountsStatement(const BillWhereFilter &filter, const SqlFragment &select)
{
    BillWhereFilter where = amountsWhere(filter);
    where.countable = true;
    return firstBillRowStatement(select.text(), select.args(), generateWhereSql(where));
}

std::unique_ptr<WatchedQuery<std::optional<SqlRow>>> BillController::queryAmounts(const BillWhereFilter &filter,
                                                                                  const SqlFragment &select) const
{
    return watchFirstBillRow<SqlRow>(amountsStatement(filter, select),
                                     [](SqlRow row) { return std::optional<SqlRow>(std::move(row)); });
}

std::optional<SqlRow> BillController::queryAmountsNow(const BillWhereFilter &filter, const SqlFragment &select) const
{
    return firstRow(adapter(), amountsStatement(filter, select));
}

void BillController::updateBills(QList<BillBean> bills) const
{
    if (bills.isEmpty())
        return;
    const quint64 writesFrom = billWritesSoFar();
    QList<qint64> rids;
    for (BillBean &bill : bills) {
        if (bill.isShare())
            bill.unsync = 1;
        rids.append(bill.rid.value_or(0));
    }
    dbInstance().dao<BillDao>().updateRecords(bills);
    post(BillChange::updatedMany, rids, writesFrom);
}

BillBean BillController::createOrUpdateBill(BillBean bill, bool fire) const
{
    const BillDao &dao = dbInstance().dao<BillDao>();
    const quint64 writesFrom = billWritesSoFar();
    if (!bill.createTime)
        bill.createTime = Clock::now();
    if (bill.isShare())
        bill.unsync = 1;
    if (!bill.rid) {
        if (!bill.tid || !bill.amount) {
            logError(QStringLiteral("createOrUpdateBill"), QStringLiteral("a new bill needs a type and an amount"));
            return BillBean();
        }
        bill.rid = dao.insertRecord(bill);
        if (fire)
            post(BillChange::created, {*bill.rid}, writesFrom);
        return bill;
    }
    bill.modifyTime = Clock::now();
    dao.updateRecord(bill);
    if (fire)
        post(BillChange::updatedOne, {*bill.rid}, writesFrom);
    return bill;
}

void BillController::deleteBill(const BillBean &target) const
{
    if (!target.rid)
        return;
    BillBean bill = target;
    const qint64 rid = *bill.rid;
    const BillDao &dao = dbInstance().dao<BillDao>();
    const quint64 writesFrom = billWritesSoFar();
    SqlConnection &sql = DB::instance().sql();
    QList<qint64> deleted {rid};
    QStringList images;
    QList<EventBill> changed;

    const auto deleteRow = [&](const BillBean &row) {
        appendPhotos(images, row.photos);
        dao.deleteRecord(row);
        if (row.rid && !deleted.contains(*row.rid))
            deleted.append(*row.rid);
    };

    sql.transaction([&] {
        // The pictures are those the stored row names: in memory a part of a
        // combined payment carries its head's photos, and those are not its
        // own to delete.
        if (const std::optional<BillBean> stored = dao.findBillWithRid(rid))
            appendPhotos(images, stored->photos);
        dao.deleteRecord(bill);

        if (SystemTid::isChild(bill.tid)) {
            if (std::optional<BillBean> origin = bill.originBill()) {
                if (bill.tid == SystemTid::fee) {
                    // Only a transfer that still names this fee bill loses the link.
                    if (origin->extend1 == QString::number(rid)) {
                        origin->extend1.reset();
                        createOrUpdateBill(*origin, false);
                        changed.append(EventBill {BillChange::updatedOne, {origin->rid.value_or(0)}});
                    }
                } else {
                    origin->removeRefundOrBaoxiao(rid);
                }
            }
        } else {
            // An origin takes its fee bill and its refund and reimbursement
            // bills with it; a link that names anything but such a child
            // (an origin, through a damaged link) deletes nothing.
            bill.loadRelateBills();
            if (bill.relateBill && bill.relateBill->tid == SystemTid::fee)
                deleteRow(*bill.relateBill);
            for (const BillBean &refund : bill.refundBills) {
                if (refund.tid == SystemTid::refund || refund.tid == SystemTid::reimbursement)
                    deleteRow(refund);
            }
        }

        if (bill.combine && !bill.combine->isEmpty()) {
            // The head and every part go together, from whichever bill of
            // the payment; the stored links decide, the row is already gone.
            const std::optional<qint64> head = bill.combine->contains(QLatin1Char(','))
                ? std::optional<qint64>(rid)
                : JsonKinds::idList(bill.combine).value(0) > 0
                ? std::optional<qint64>(JsonKinds::idList(bill.combine).value(0))
                : std::nullopt;
            QList<qint64> group = head ? withCombinedGroups(sql, {*head}, &images) : QList<qint64>();
            group += JsonKinds::idList(bill.combine);
            QList<qint64> parts;
            for (const qint64 id : group) {
                if (id > 0 && !deleted.contains(id)) {
                    parts.append(id);
                    deleted.append(id);
                }
            }
            if (!parts.isEmpty())
                dao.queryAdapter().execute(
                    QStringLiteral("DELETE FROM bill_record WHERE rid IN (SELECT value FROM json_each(?1))"),
                    {idListJson(parts)});
        }

        if (bill.relationId && !bill.relationId->isEmpty()) {
            const QList<BillBean> group = queryBills(BillQuery {.where = {.relationId = bill.relationId}});
            if (group.size() == 1) {
                dao.queryAdapter().execute(
                    QStringLiteral("UPDATE bill_record SET relationId = NULL WHERE relationId = ?1"),
                    {*bill.relationId});
                changed.append(EventBill {BillChange::updatedOne, {group.first().rid.value_or(0)}});
            }
        }

        const SqlArgs ids {idListJson(deleted)};
        sql.execute(QStringLiteral("DELETE FROM bill_tag_rel WHERE billId IN (SELECT value FROM json_each(?1))"), ids);
        sql.execute(QStringLiteral("DELETE FROM bill_member_rel WHERE billId IN (SELECT value FROM json_each(?1))"),
                    ids);
    });

    for (EventBill &event : changed)
        post(std::move(event));
    post(BillChange::deleted, deleted, writesFrom);
    releaseImages(images);
}

QCoro::Task<bool> BillController::deleteShareBillOrLocal(BillBean bill) const
{
    const bool viaServer = bill.isShare() && bill.sRid && !bill.sRid->isEmpty();
    bool deleted = false;
    try {
        if (bill.isShare() && shareBillDeleter_) {
            // The shared-book manager tells the user itself why the server refused.
            deleted = co_await shareBillDeleter_(bill);
            co_return deleted;
        }
        if (viaServer) {
            // Deleting only here would bring the bill back with the next
            // synchronisation, so nothing is deleted.
            logInfo(QStringLiteral("no shared-book manager to delete bill %1 on the server").arg(bill.rid.value_or(0)),
                    QStringLiteral("deleteShareBillOrLocal"));
        } else {
            deleteBill(bill);
            deleted = true;
        }
    } catch (const std::exception &error) {
        logError(QStringLiteral("deleteShareBillOrLocal"), error);
    }
    if (!deleted)
        showToast(translate(QStringLiteral("删除失败")));
    co_return deleted;
}

QList<qint64> BillController::insertBills(QList<BillBean> &bills, bool removeShare) const
{
    if (removeShare) {
        const BookManager &books = BookManager::instance();
        bills.removeIf([&](const BillBean &bill) { return books.bookOf(bill.bid.value_or(1)).isShare(); });
    }
    if (bills.isEmpty())
        return {};
    const quint64 writesFrom = billWritesSoFar();
    const QList<qint64> rids = dbInstance().dao<BillDao>().insertRecords(bills);
    post(BillChange::insertedBulk, rids, writesFrom);
    return rids;
}

namespace {

void addIds(QList<qint64> &ids, const QList<qint64> &more)
{
    for (const qint64 id : more) {
        if (!ids.contains(id))
            ids.append(id);
    }
}

// The bills' ids with those of their fee and refund bills and the bills
// their combine links name, as the bills in memory tell them.
QList<qint64> ownAndLinkedRids(const QList<BillBean> &bills)
{
    QList<qint64> rids;
    for (const BillBean &bill : bills) {
        addIds(rids, {bill.rid.value_or(0)});
        if (!SystemTid::isChild(bill.tid)) {
            if (bill.extend2 && !bill.extend2->isEmpty())
                addIds(rids, bill.refundRids());
            if (bill.extend1 && !bill.extend1->isEmpty()) {
                bool isNumber = false;
                const qint64 fee = bill.extend1->trimmed().toLongLong(&isNumber);
                addIds(rids, {isNumber ? fee : 0});
            }
        }
        if (bill.combine && !bill.combine->isEmpty())
            addIds(rids, JsonKinds::idList(bill.combine));
    }
    rids.removeAll(0);
    return rids;
}

// Deletes the bill rows and the tag and member links of `rids` in the
// running transaction.
void deleteRowsAndLinks(SqlConnection &sql, const QList<qint64> &rids)
{
    const SqlArgs ids {idListJson(rids)};
    sql.execute(QStringLiteral("DELETE FROM bill_record WHERE rid IN (SELECT value FROM json_each(?1))"), ids);
    sql.execute(QStringLiteral("DELETE FROM bill_tag_rel WHERE billId IN (SELECT value FROM json_each(?1))"), ids);
    sql.execute(QStringLiteral("DELETE FROM bill_member_rel WHERE billId IN (SELECT value FROM json_each(?1))"), ids);
}

} // namespace

bool BillController::deleteBills(QList<BillBean> bills, bool fire) const
{
    QList<qint64> rids = ownAndLinkedRids(bills);
    QStringList images;
    for (BillBean &bill : bills) {
        if (bill.photos && !bill.photos->isEmpty()) {
            images += bill.photoUrls();
            bill.photos.reset();
        }
    }
    if (rids.isEmpty())
        return false;
    AppDatabase &database = dbInstance();
    try {
        SqlConnection &sql = database.database();
        sql.transaction([&] {
            // A combined payment goes whole, whichever of its bills was
            // chosen: no part may be left naming a head that is gone.
            rids = withCombinedGroups(sql, rids, &images);
            deleteRowsAndLinks(sql, rids);
        });
    } catch (const std::exception &error) {
        logError(QStringLiteral("deleteBills"), error);
        return false;
    }
    // A batch is not seen by the change stream, so the table is announced here.
    database.changeListener().announce(QStringLiteral("bill_record"));
    if (fire)
        post(BillChange::deleted, rids);
    // Pictures go only once the rows that named them are gone.
    releaseImages(images);
    return true;
}

QList<qint64> BillController::ridsToDelete(const QList<BillBean> &bills) const
{
    const QList<qint64> rids = ownAndLinkedRids(bills);
    if (rids.isEmpty())
        return rids;
    return withCombinedGroups(dbInstance().database(), rids);
}

void BillController::deleteBillsDB(const QList<qint64> &rids) const
{
    if (rids.isEmpty())
        return;
    AppDatabase &database = dbInstance();
    SqlConnection &sql = database.database();
    QList<qint64> deleted;
    sql.transaction([&] {
        // The bills, and the fee, refund and reimbursement bills whose link
        // names one of them; never the origin that a deleted child names.
        const QString ids = JsonKinds::idListText(rids);
        const QList<SqlRow> rows = sql.rawQuery(
            QStringLiteral("SELECT rid FROM bill_record WHERE rid in (%1) OR (tid = 505 AND extend1 in (%1)) OR "
                           "(tid in (506, 507) AND extend2 in (%1))")
                .arg(ids));
        for (const SqlRow &row : rows)
            deleted.append(row.integer(QStringLiteral("rid")));
        addIds(deleted, rids);
        deleteRowsAndLinks(sql, deleted);
    });
    database.changeListener().announce(QStringLiteral("bill_record"));
    post(BillChange::deleted, deleted);
}

bool BillController::replaceBillsTid(qint64 source, qint64 target) const
{
    AppDatabase &database = dbInstance();
    const qint64 changed = database.database().execute(QStringLiteral("UPDATE bill_record SET tid = ?1 WHERE tid = ?2"),
                                                       {target, source});
    database.changeListener().announce(QStringLiteral("bill_record"));
    post(BillChange::broad, {});
    return changed > 0;
}

bool BillController::replaceBillsCid(qint64 source, std::optional<qint64> target) const
{
    AppDatabase &database = dbInstance();
    const qint64 changed = CashBillsMigration::replaceCashReferences(database.database(), source, target);
    database.changeListener().announce(QStringLiteral("bill_record"));
    post(BillChange::broad, {});
    return changed > 0;
}

void BillController::resetMemberAndTag(const BillBean &source) const
{
    if (!source.rid)
        return;
    try {
        AppDatabase &database = dbInstance();
        BillBean bill = source;
        bill.loadTags();
        QList<TagBean> tags;
        for (const TagBean &tag : bill.tagList.value_or(QList<TagBean>())) {
            if (tag.tagId)
                tags.append(tag);
        }
        SqlBatch batch = database.database().batch();
        TagManager::instance().recreateBillTagRel(tags, *bill.rid, batch);
        MemberManager::instance().recreateBillMemberRel(bill, &batch);
        batch.commit();
        database.changeListener().announce(QStringLiteral("bill_tag_rel"));
        database.changeListener().announce(QStringLiteral("bill_member_rel"));
    } catch (const std::exception &error) {
        logError(QStringLiteral("resetMemberAndTag"), error);
    }
}
