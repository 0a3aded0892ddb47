#include "core/db/daos/bill_dao.h"

#include "common/errors.h"
#include "core/db/bill_month_sums.h"
#include "core/db/change_stream.h"
#include "core/db/countable_amount.h"
#include "core/db/daos/changed_fields.h"
#include "core/db/daos/placeholders.h"
#include "core/db/sql_connection.h"
#include "core/db/type_converters.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

const QString kSelectByRid = QStringLiteral("SELECT * FROM bill_record WHERE rid = ?1");

std::optional<qint64> encodeTime(const std::optional<QDateTime> &time)
{
    return DateTimeConverter::instance().encode(time);
}

std::optional<QDateTime> decodeTime(const SqlRow &row, const QString &column)
{
    return DateTimeConverter::instance().decode(row.optInteger(column));
}

std::optional<double> finite(const std::optional<double> &value, const char *column)
{
    if (value && !std::isfinite(*value))
        throw ArgumentError(QStringLiteral("'%1' must be a finite number").arg(QLatin1String(column)));
    return value;
}

} // namespace

BillDao::BillDao(SqlConnection &connection, ChangeStream *changeListener)
    : DaoBase(connection, changeListener)
    , adapter_(entityAdapter<BillBean>(QStringLiteral("bill_record"), {QStringLiteral("rid")}, &BillDao::writtenRow))
{
}

BillBean BillDao::fromRow(const SqlRow &row)
{
    BillBean bill;
    bill.rid = row.optInteger(QStringLiteral("rid"));
    bill.bid = row.optInteger(QStringLiteral("bid"));
    bill.cid = row.optInteger(QStringLiteral("cid"));
    bill.toCid = row.optInteger(QStringLiteral("toCid"));
    bill.tid = row.optInteger(QStringLiteral("tid"));
    bill.income = int(row.integer(QStringLiteral("income")));
    bill.billTime = decodeTime(row, QStringLiteral("billTime"));
    bill.amount = CountableAmount::read(row, QStringLiteral("amount"), bill.amountCountable);
    bill.refundAmount = CountableAmount::read(row, QStringLiteral("refundAmount"), bill.amountCountable);
    bill.baseCode = row.optText(QStringLiteral("baseCode"));
    bill.currencyCode = row.optText(QStringLiteral("currencyCode"));
    bill.currencyAmount = CountableAmount::read(row, QStringLiteral("currencyAmount"), bill.amountCountable);
    bill.payCode = row.optText(QStringLiteral("payCode"));
    bill.payAmount = CountableAmount::read(row, QStringLiteral("payAmount"), bill.amountCountable);
    bill.exchangerate = CountableAmount::read(row, QStringLiteral("exchangerate"), bill.amountCountable);
    bill.remark = row.optText(QStringLiteral("remark"));
    bill.photos = row.optText(QStringLiteral("photos"));
    bill.createTime = decodeTime(row, QStringLiteral("createTime"));
    bill.modifyTime = decodeTime(row, QStringLiteral("modifyTime"));
    bill.extend1 = row.optText(QStringLiteral("extend1"));
    bill.extend2 = row.optText(QStringLiteral("extend2"));
    bill.extend3 = row.optText(QStringLiteral("extend3"));
    bill.extra = row.optText(QStringLiteral("extra"));
    bill.payState = row.optInteger(QStringLiteral("payState"));
    bill.bnplPreCid = row.optInteger(QStringLiteral("bnplPreCid"));
    bill.bnplPaidTime = decodeTime(row, QStringLiteral("bnplPaidTime"));
    bill.merchantId = row.optInteger(QStringLiteral("merchantId"));
    bill.canReimbursement = row.optFlag(QStringLiteral("canReimbursement"));
    bill.rbid = row.optInteger(QStringLiteral("rbid"));
    bill.excludeBudget = row.optFlag(QStringLiteral("excludeBudget"));
    bill.noStatistics = row.optFlag(QStringLiteral("noStatistics"));
    bill.tags = row.optText(QStringLiteral("tags"));
    bill.members = BillMembersConverter::instance().decode(row.optText(QStringLiteral("members")));
    bill.payer = row.optText(QStringLiteral("payer"));
    bill.discount = CountableAmount::read(row, QStringLiteral("discount"), bill.amountCountable);
    bill.combine = row.optText(QStringLiteral("combine"));
    bill.insId = row.optInteger(QStringLiteral("insId"));
    bill.contact = row.optInteger(QStringLiteral("contact"));
    bill.sBid = row.optText(QStringLiteral("sBid"));
    bill.sRid = row.optText(QStringLiteral("sRid"));
    bill.cRid = row.optText(QStringLiteral("cRid"));
    bill.creator = row.optInteger(QStringLiteral("creator"));
    bill.updator = row.optInteger(QStringLiteral("updator"));
    bill.unsync = row.optInteger(QStringLiteral("unsync"));
    bill.isAuto = row.optInteger(QStringLiteral("isAuto"));
    bill.reimburseGroup = row.optInteger(QStringLiteral("reimburseGroup"));
    bill.splitFrom = row.optInteger(QStringLiteral("splitFrom"));
    bill.splitted = row.optFlag(QStringLiteral("splitted"));
    bill.relationId = row.optText(QStringLiteral("relationId"));
    // Every bill has an amount; without one there is nothing to count.
    if (!bill.amount)
        bill.amountCountable = false;
    bill.normalizeMembers();
    return bill;
}

const QStringList &BillDao::columns()
{
    static const QStringList names {
        QStringLiteral("rid"),          QStringLiteral("bid"),
        QStringLiteral("cid"),          QStringLiteral("toCid"),
        QStringLiteral("tid"),          QStringLiteral("income"),
        QStringLiteral("billTime"),     QStringLiteral("amount"),
        QStringLiteral("refundAmount"), QStringLiteral("baseCode"),
        QStringLiteral("currencyCode"), QStringLiteral("currencyAmount"),
        QStringLiteral("payCode"),      QStringLiteral("payAmount"),
        QStringLiteral("exchangerate"), QStringLiteral("remark"),
        QStringLiteral("photos"),       QStringLiteral("createTime"),
        QStringLiteral("modifyTime"),   QStringLiteral("extend1"),
        QStringLiteral("extend2"),      QStringLiteral("extend3"),
        QStringLiteral("extra"),        QStringLiteral("payState"),
        QStringLiteral("bnplPreCid"),   QStringLiteral("bnplPaidTime"),
        QStringLiteral("merchantId"),   QStringLiteral("canReimbursement"),
        QStringLiteral("rbid"),         QStringLiteral("excludeBudget"),
        QStringLiteral("noStatistics"), QStringLiteral("tags"),
        QStringLiteral("members"),      QStringLiteral("payer"),
        QStringLiteral("discount"),     QStringLiteral("combine"),
        QStringLiteral("insId"),        QStringLiteral("contact"),
        QStringLiteral("sBid"),         QStringLiteral("sRid"),
        QStringLiteral("cRid"),         QStringLiteral("creator"),
        QStringLiteral("updator"),      QStringLiteral("unsync"),
        QStringLiteral("isAuto"),       QStringLiteral("reimburseGroup"),
        QStringLiteral("splitFrom"),    QStringLiteral("splitted"),
        QStringLiteral("relationId"),
    };
    return names;
}

SqlArgs BillDao::toValues(const BillBean &bill)
{
    SqlArgs values;
    values.reserve(49);
    values.emplaceBack(bill.rid);
    values.emplaceBack(bill.bid);
    values.emplaceBack(bill.cid);
    values.emplaceBack(bill.toCid);
    values.emplaceBack(bill.tid);
    values.emplaceBack(bill.income);
    values.emplaceBack(encodeTime(bill.billTime));
    values.emplaceBack(finite(bill.amount, "amount"));
    values.emplaceBack(finite(bill.refundAmount, "refundAmount"));
    values.emplaceBack(bill.baseCode);
    values.emplaceBack(bill.currencyCode);
    values.emplaceBack(finite(bill.currencyAmount, "currencyAmount"));
    values.emplaceBack(bill.payCode);
    values.emplaceBack(finite(bill.payAmount, "payAmount"));
    values.emplaceBack(bill.exchangerate);
    values.emplaceBack(bill.remark);
    values.emplaceBack(bill.photos);
    values.emplaceBack(encodeTime(bill.createTime));
    values.emplaceBack(encodeTime(bill.modifyTime));
    values.emplaceBack(bill.extend1);
    values.emplaceBack(bill.extend2);
    values.emplaceBack(bill.extend3);
    values.emplaceBack(bill.extra);
    values.emplaceBack(bill.payState);
    values.emplaceBack(bill.bnplPreCid);
    values.emplaceBack(encodeTime(bill.bnplPaidTime));
    values.emplaceBack(bill.merchantId);
    values.emplaceBack(bill.canReimbursement);
    values.emplaceBack(bill.rbid);
    values.emplaceBack(bill.excludeBudget);
    values.emplaceBack(bill.noStatistics);
    values.emplaceBack(bill.tags);
    values.emplaceBack(BillMembersConverter::instance().encode(bill.members));
    values.emplaceBack(bill.payer);
    values.emplaceBack(finite(bill.discount, "discount"));
    values.emplaceBack(bill.combine);
    values.emplaceBack(bill.insId);
    values.emplaceBack(bill.contact);
    values.emplaceBack(bill.sBid);
    values.emplaceBack(bill.sRid);
    values.emplaceBack(bill.cRid);
    values.emplaceBack(bill.creator);
    values.emplaceBack(bill.updator);
    values.emplaceBack(bill.unsync);
    values.emplaceBack(bill.isAuto);
    values.emplaceBack(bill.reimburseGroup);
    values.emplaceBack(bill.splitFrom);
    values.emplaceBack(bill.splitted);
    values.emplaceBack(bill.relationId);
    return values;
}

SqlRecord BillDao::toRow(const BillBean &bill)
{
    const QStringList &names = columns();
    SqlArgs values = toValues(bill);
    SqlRecord row;
    row.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i)
        row.append({names.at(i), std::move(values[i])});
    return row;
}

SqlRecord BillDao::writtenRow(const BillBean &bill)
{
    SqlRecord row = toRow(bill);
    if (bill.amountCountable)
        return row;
    // A money column read as none may hold what could not be read: writing
    // the bill back leaves such columns as they are, so that editing its
    // remark or type never turns an unreadable amount into NULL. A column
    // the bill now holds a number for is written.
    const QStringList &money = CountableAmount::billMoneyColumns();
    row.removeIf([&money](const SqlField &field) { return field.value.isNull() && money.contains(field.column); });
    return row;
}

std::optional<BillBean> BillDao::findBillWithRid(qint64 rid) const
{
    return queryAdapter().query(kSelectByRid, {rid}, &BillDao::fromRow);
}

std::optional<BillBean> BillDao::findLastBill(int income, qint64 bid) const
{
    return queryAdapter().query(
        QStringLiteral("SELECT * FROM bill_record WHERE income = ?1 and bid = ?2 ORDER BY rid DESC LIMIT 1"),
        {income, bid}, &BillDao::fromRow);
}

std::unique_ptr<WatchedQuery<std::optional<BillBean>>> BillDao::findWithRidAsStream(qint64 rid) const
{
    return queryAdapter().queryStream(kSelectByRid, {rid}, QStringLiteral("bill_record"), &BillDao::fromRow);
}

std::unique_ptr<WatchedQuery<QList<BillBean>>> BillDao::findWithRelationIdAsStream(const QString &relationId) const
{
    return queryAdapter().queryListStream(QStringLiteral("SELECT * FROM bill_record WHERE relationId = ?1"),
                                          {relationId}, QStringLiteral("bill_record"), &BillDao::fromRow);
}

QList<BillBean> BillDao::findCashRecords(qint64 cid) const
{
    return queryAdapter().queryList(QStringLiteral("SELECT * FROM bill_record WHERE cid = ?1 OR toCid = ?1"), {cid},
                                    &BillDao::fromRow);
}

qint64 BillDao::insertRecord(const BillBean &bill) const
{
    return adapter_.insert(bill);
}

namespace {

// Bills of a batch written by one statement. Every statement into bill_record
// copies the pages it changes for its own undo (to a temporary file once
// they pass 64 KiB), whether the month sums' trigger runs or is paused: its
// functions, and those of the index of the bills left out of the sums, could
// fail halfway through. The pages a batch's statements share (the ends of
// the table and of its indexes) are copied once a statement, so the fewer
// statements the better: 600 bills bind 29,400 values, below SQLite's
// smallest limit of 32,766.
constexpr qsizetype kBillsPerStatement = 600;

// From this many bills on, the month sums take the batch's bills in two
// grouped statements after them rather than one trigger run a bill. A run
// costs about 4,500 instructions; the pause and the two statements cost
// about what twenty runs do.
constexpr qsizetype kGroupedSumsFrom = 32;

// "INSERT OR ABORT INTO `bill_record` (...) VALUES (?, ...), (?, ...)" for
// `rows` bills.
QString multiRowBillInsert(const SqlRecord &shape, qsizetype rows)
{
    QString sql = insertStatement(QStringLiteral("INSERT OR ABORT INTO"), QStringLiteral("bill_record"), shape);
    const QString marks = sql.mid(sql.lastIndexOf(QLatin1String(" VALUES ")) + 8);
    sql.reserve(sql.size() + (marks.size() + 2) * rows);
    for (qsizetype row = 1; row < rows; ++row)
        sql += QStringLiteral(", ") + marks;
    return sql;
}

} // namespace

QList<qint64> BillDao::insertRecords(const QList<BillBean> &bills) const
{
    if (bills.isEmpty())
        return {};
    // Bulk imports write tens of thousands of bills: the statement texts are
    // built once for every batch instead of once per row.
    static const SqlRecord shape = toRow(BillBean());
    static const QString single = multiRowBillInsert(shape, 1);
    static const QString full = multiRowBillInsert(shape, kBillsPerStatement);
    // The values are bound straight from each bill, with no column map between.
    SqlConnection &database = connection();
    const auto insertAll = [&] {
        QList<qint64> ids;
        ids.reserve(bills.size());
        qsizetype next = 0;
        while (next < bills.size()) {
            // A bill that brings its id goes alone; a run of bills without one
            // is given the ids after the highest so far, one after the other,
            // so the last id of their statement names them all.
            qsizetype end = next;
            while (end < bills.size() && end - next < kBillsPerStatement && !bills.at(end).rid)
                ++end;
            const qsizetype rows = end - next;
            if (rows < 2) {
                ids.append(database.rawInsert(single, toValues(bills.at(next))));
                ++next;
                continue;
            }
            SqlArgs values;
            values.reserve(rows * shape.size());
            for (qsizetype i = next; i < end; ++i)
                values.append(toValues(bills.at(i)));
            const qint64 last
                = database.rawInsert(rows == kBillsPerStatement ? full : multiRowBillInsert(shape, rows), values);
            for (qint64 id = last - rows + 1; id <= last; ++id)
                ids.append(id);
            next = end;
        }
        return ids;
    };
    QList<qint64> ids;
    database.transaction([&] {
        ids = bills.size() >= kGroupedSumsFrom ? BillMonthSums::insertPaused(database, insertAll) : insertAll();
    });
    if (changeListener())
        changeListener()->announce(QStringLiteral("bill_record"));
    return ids;
}

qint64 BillDao::updateRecord(const BillBean &bill) const
{
    return adapter_.update(bill);
}

namespace {

// How many changed bills one UPDATE … FROM (VALUES …) writes: enough to copy
// the pages the batch shares once every hundred bills, few enough that a
// read-ahead holds several statements.
constexpr qsizetype kBillUpdatesPerStatement = 100;

// The bills of a batch whose changed columns are the same, written by one
// statement (see kBillUpdatesPerStatement): each bill's rid, then its new values.
struct BillUpdateRun
{
    QStringList columns;
    SqlArgs values;
    qsizetype bills = 0;
};

// The stored rows of `rids`, by rid, read by one statement.
QHash<qint64, SqlRow> storedBills(SqlConnection &database, const QList<qint64> &rids)
{
    QHash<qint64, SqlRow> rows;
    if (rids.isEmpty())
        return rows;
    rows.reserve(rids.size());
    for (SqlRow &row :
         database.rawQuery(QStringLiteral("SELECT * FROM bill_record WHERE rid IN (SELECT value FROM json_each(?1))"),
                           {idListJson(rids)}))
        rows.insert(row.integer(QStringLiteral("rid")), std::move(row));
    return rows;
}

// How many bills are read ahead at once: their rows are held in memory until
// their changes are queued.
constexpr qsizetype kBillsReadAhead = 500;

} // namespace

QString BillDao::groupedUpdateSql(const QStringList &columns, qsizetype rows)
{
    QStringList sets;
    QStringList marks {QStringLiteral("?")};
    for (qsizetype i = 0; i < columns.size(); ++i) {
        sets.append(QStringLiteral("%1 = v.column%2").arg(quotedIdentifier(columns.at(i))).arg(i + 2));
        marks.append(QStringLiteral("?"));
    }
    const QString row = QStringLiteral("(") + marks.join(QStringLiteral(", ")) + QStringLiteral(")");
    QStringList valueRows;
    valueRows.reserve(rows);
    for (qsizetype i = 0; i < rows; ++i)
        valueRows.append(row);
    return QStringLiteral(
               "UPDATE OR ABORT `bill_record` SET %1 FROM (VALUES %2) AS v WHERE bill_record.rid = v.column1")
        .arg(sets.join(QStringLiteral(", ")), valueRows.join(QStringLiteral(", ")));
}

qint64 BillDao::updateRecords(const QList<BillBean> &bills) const
{
    if (bills.isEmpty())
        return 0;
    // Every row is mapped (and checked) before anything is written.
    QList<SqlRecord> rows;
    rows.reserve(bills.size());
    for (const BillBean &bill : bills)
        rows.append(writtenRow(bill));
    // As one bill at a time would: each bill is compared with its stored row
    // and only its changed columns are written; a bill without a row counts
    // 0, one that holds its values already counts 1 and is not written. The
    // writes go a hundred bills to a statement, grouped by their changed
    // columns, because each statement that fires the month sums' triggers
    // copies every page it changes for its own undo.
    qint64 counted = 0;
    SqlConnection &database = connection();
    database.transaction([&] {
        QHash<QString, BillUpdateRun> runs;
        // Rids with a write queued or run in this batch: their rows read
        // ahead are no longer what is stored.
        QSet<qint64> written;
        const auto flush = [&](BillUpdateRun &run) {
            if (run.bills == 0)
                return;
            counted += database.execute(groupedUpdateSql(run.columns, run.bills), run.values);
            run.values.clear();
            run.bills = 0;
        };
        const auto flushAll = [&] {
            for (BillUpdateRun &run : runs)
                flush(run);
        };
        for (qsizetype start = 0; start < bills.size(); start += kBillsReadAhead) {
            const qsizetype end = std::min(bills.size(), start + kBillsReadAhead);
            QList<qint64> toRead;
            for (qsizetype i = start; i < end; ++i) {
                const std::optional<qint64> rid = bills.at(i).rid;
                if (rid && !written.contains(*rid))
                    toRead.append(*rid);
            }
            QHash<qint64, SqlRow> stored = storedBills(database, toRead);
            for (qsizetype i = start; i < end; ++i) {
                const std::optional<qint64> rid = bills.at(i).rid;
                if (!rid)
                    continue;
                if (written.contains(*rid)) {
                    // A bill given twice is compared with what its earlier
                    // write left, as it would be one bill after the other.
                    flushAll();
                    stored.remove(*rid);
                    stored.insert(storedBills(database, {*rid}));
                }
                const auto found = stored.constFind(*rid);
                if (found == stored.cend())
                    continue;
                const SqlRecord changed = changedFields(*found, rows.at(i));
                if (changed.isEmpty()) {
                    ++counted;
                    continue;
                }
                QStringList columns;
                columns.reserve(changed.size());
                for (const SqlField &field : changed)
                    columns.append(field.column);
                BillUpdateRun &run = runs[columns.join(QLatin1Char(','))];
                if (run.columns.isEmpty())
                    run.columns = columns;
                run.values.append(*rid);
                for (const SqlField &field : changed)
                    run.values.append(field.value);
                ++run.bills;
                written.insert(*rid);
                if (run.bills == kBillUpdatesPerStatement)
                    flush(run);
            }
        }
        flushAll();
    });
    // As before: announced once for a list, even when no row changed.
    if (changeListener())
        changeListener()->announce(QStringLiteral("bill_record"));
    return counted;
}

void BillDao::deleteRecord(const BillBean &bill) const
{
    adapter_.remove(bill);
}
