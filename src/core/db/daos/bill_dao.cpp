#include "core/db/daos/bill_dao.h"

#include "common/errors.h"
#include "core/db/change_stream.h"
#include "core/db/sql_connection.h"
#include "core/db/type_converters.h"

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
    , adapter_(entityAdapter<BillBean>(QStringLiteral("bill_record"), {QStringLiteral("rid")}, &BillDao::toRow))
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
    bill.amount = row.optReal(QStringLiteral("amount"));
    bill.refundAmount = row.optReal(QStringLiteral("refundAmount"));
    bill.baseCode = row.optText(QStringLiteral("baseCode"));
    bill.currencyCode = row.optText(QStringLiteral("currencyCode"));
    bill.currencyAmount = row.optReal(QStringLiteral("currencyAmount"));
    bill.payCode = row.optText(QStringLiteral("payCode"));
    bill.payAmount = row.optReal(QStringLiteral("payAmount"));
    bill.exchangerate = row.optReal(QStringLiteral("exchangerate"));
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
    bill.discount = row.optReal(QStringLiteral("discount"));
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
    bill.normalizeMembers();
    return bill;
}

SqlRecord BillDao::toRow(const BillBean &bill)
{
    return {
        {QStringLiteral("rid"), bill.rid},
        {QStringLiteral("bid"), bill.bid},
        {QStringLiteral("cid"), bill.cid},
        {QStringLiteral("toCid"), bill.toCid},
        {QStringLiteral("tid"), bill.tid},
        {QStringLiteral("income"), bill.income},
        {QStringLiteral("billTime"), encodeTime(bill.billTime)},
        {QStringLiteral("amount"), finite(bill.amount, "amount")},
        {QStringLiteral("refundAmount"), finite(bill.refundAmount, "refundAmount")},
        {QStringLiteral("baseCode"), bill.baseCode},
        {QStringLiteral("currencyCode"), bill.currencyCode},
        {QStringLiteral("currencyAmount"), finite(bill.currencyAmount, "currencyAmount")},
        {QStringLiteral("payCode"), bill.payCode},
        {QStringLiteral("payAmount"), finite(bill.payAmount, "payAmount")},
        {QStringLiteral("exchangerate"), bill.exchangerate},
        {QStringLiteral("remark"), bill.remark},
        {QStringLiteral("photos"), bill.photos},
        {QStringLiteral("createTime"), encodeTime(bill.createTime)},
        {QStringLiteral("modifyTime"), encodeTime(bill.modifyTime)},
        {QStringLiteral("extend1"), bill.extend1},
        {QStringLiteral("extend2"), bill.extend2},
        {QStringLiteral("extend3"), bill.extend3},
        {QStringLiteral("extra"), bill.extra},
        {QStringLiteral("payState"), bill.payState},
        {QStringLiteral("bnplPreCid"), bill.bnplPreCid},
        {QStringLiteral("bnplPaidTime"), encodeTime(bill.bnplPaidTime)},
        {QStringLiteral("merchantId"), bill.merchantId},
        {QStringLiteral("canReimbursement"), bill.canReimbursement},
        {QStringLiteral("rbid"), bill.rbid},
        {QStringLiteral("excludeBudget"), bill.excludeBudget},
        {QStringLiteral("noStatistics"), bill.noStatistics},
        {QStringLiteral("tags"), bill.tags},
        {QStringLiteral("members"), BillMembersConverter::instance().encode(bill.members)},
        {QStringLiteral("payer"), bill.payer},
        {QStringLiteral("discount"), finite(bill.discount, "discount")},
        {QStringLiteral("combine"), bill.combine},
        {QStringLiteral("insId"), bill.insId},
        {QStringLiteral("contact"), bill.contact},
        {QStringLiteral("sBid"), bill.sBid},
        {QStringLiteral("sRid"), bill.sRid},
        {QStringLiteral("cRid"), bill.cRid},
        {QStringLiteral("creator"), bill.creator},
        {QStringLiteral("updator"), bill.updator},
        {QStringLiteral("unsync"), bill.unsync},
        {QStringLiteral("isAuto"), bill.isAuto},
        {QStringLiteral("reimburseGroup"), bill.reimburseGroup},
        {QStringLiteral("splitFrom"), bill.splitFrom},
        {QStringLiteral("splitted"), bill.splitted},
        {QStringLiteral("relationId"), bill.relationId},
    };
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

QList<qint64> BillDao::insertRecords(const QList<BillBean> &bills) const
{
    if (bills.isEmpty())
        return {};
    // Bulk imports write tens of thousands of bills: the statement text is
    // built once for the batch instead of once per row.
    static const QString sql
        = insertStatement(QStringLiteral("INSERT OR ABORT INTO"), QStringLiteral("bill_record"), toRow(BillBean()));
    QList<qint64> ids;
    ids.reserve(bills.size());
    SqlConnection &database = connection();
    database.transaction([&] {
        for (const BillBean &bill : bills)
            ids.append(database.rawInsert(sql, recordValues(toRow(bill))));
    });
    if (changeListener())
        changeListener()->announce(QStringLiteral("bill_record"));
    return ids;
}

qint64 BillDao::updateRecord(const BillBean &bill) const
{
    return adapter_.update(bill);
}

qint64 BillDao::updateRecords(const QList<BillBean> &bills) const
{
    if (bills.isEmpty())
        return 0;
    return adapter_.updateList(bills);
}

void BillDao::deleteRecord(const BillBean &bill) const
{
    adapter_.remove(bill);
}
