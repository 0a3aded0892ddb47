/*
 * Maps rows of `cash` to beans and back, and offers them as a list or a watched stream. Both reads
 * share one query and fromRow; inserts, updates and deletes go through the adapter, which builds
 * its columns with toRow and identifies a row by `cid`. toRow in turn takes six of its columns
 * from cardRow.
 */
#include "core/db/daos/cash_dao.h"

#include "core/db/type_converters.h"

CashDao::CashDao(SqlConnection &connection, ChangeStream *changeListener)
    : DaoBase(connection, changeListener)
    , adapter_(entityAdapter<CashBean>(QStringLiteral("cash"), {QStringLiteral("cid")}, &CashDao::toRow))
{
}

// Reads the same 24 columns that toRow writes. Plain readers are used for `name`, `ctid`,
// `amount`, `isCredit` and `reckon`, which are expected to hold a value; the rest may be NULL.
CashBean CashDao::fromRow(const SqlRow &row)
{
    CashBean cash;
    cash.cid = row.optInteger(QStringLiteral("cid"));
    cash.name = row.text(QStringLiteral("name"));
    cash.ctid = row.integer(QStringLiteral("ctid"));
    cash.amount = row.real(QStringLiteral("amount"));
    cash.isCredit = row.flag(QStringLiteral("isCredit"));
    cash.def = row.optInteger(QStringLiteral("def"));
    cash.reckon = row.flag(QStringLiteral("reckon"));
    cash.cardNo = row.optText(QStringLiteral("cardNo"));
    cash.remark = row.optText(QStringLiteral("remark"));
    cash.currency = row.optText(QStringLiteral("currency"));
    cash.outDay = row.optInteger(QStringLiteral("outDay"));
    cash.repayDay = row.optInteger(QStringLiteral("repayDay"));
    cash.creditLimit = row.optReal(QStringLiteral("creditLimit"));
    cash.bankInfo = row.optText(QStringLiteral("bankInfo"));
    cash.sort = row.optInteger(QStringLiteral("sort"));
    // Read as an optional flag, so an unset value stays distinct from false, unlike `isCredit` and
    // `reckon`.
    cash.excludeBudget = row.optFlag(QStringLiteral("excludeBudget"));
    cash.createTime = DateTimeConverter::instance().decode(row.optInteger(QStringLiteral("createTime")));
    cash.state = row.optInteger(QStringLiteral("state"));
    cash.bid = row.optInteger(QStringLiteral("bid"));
    cash.sCid = row.optText(QStringLiteral("sCid"));
    cash.sBid = row.optText(QStringLiteral("sBid"));
    cash.sCgid = row.optText(QStringLiteral("sCgid"));
    cash.customIcon = row.optText(QStringLiteral("customIcon"));
    cash.customColor = row.optInteger(QStringLiteral("customColor"));
    return cash;
}

// Holds six columns as a partial row without `cid`, so on its own it does not say which row it
// belongs to.
SqlRecord CashDao::cardRow(const CashBean &cash)
{
    return {
        {QStringLiteral("cardNo"), cash.cardNo},     {QStringLiteral("remark"), cash.remark},
        {QStringLiteral("currency"), cash.currency}, {QStringLiteral("outDay"), cash.outDay},
        {QStringLiteral("repayDay"), cash.repayDay}, {QStringLiteral("creditLimit"), cash.creditLimit},
    };
}

// Every column is listed even when its field is empty, so a bean passed for an update should start
// from the stored row with its changes applied.
SqlRecord CashDao::toRow(const CashBean &cash)
{
    SqlRecord row {
        {QStringLiteral("cid"), cash.cid},           {QStringLiteral("name"), cash.name},
        {QStringLiteral("ctid"), cash.ctid},         {QStringLiteral("amount"), cash.amount},
        {QStringLiteral("isCredit"), cash.isCredit}, {QStringLiteral("def"), cash.def},
        {QStringLiteral("reckon"), cash.reckon},
    };
    // Appended between the first seven columns and the last eleven, which keeps the same column
    // order as fromRow. A column of cardRow must not be listed again here, or the row would name
    // it twice.
    row += cardRow(cash);
    row += {
        {QStringLiteral("bankInfo"), cash.bankInfo},
        {QStringLiteral("sort"), cash.sort},
        {QStringLiteral("excludeBudget"), cash.excludeBudget},
        {QStringLiteral("createTime"), DateTimeConverter::instance().encode(cash.createTime)},
        {QStringLiteral("state"), cash.state},
        {QStringLiteral("bid"), cash.bid},
        {QStringLiteral("sCid"), cash.sCid},
        {QStringLiteral("sBid"), cash.sBid},
        {QStringLiteral("sCgid"), cash.sCgid},
        {QStringLiteral("customIcon"), cash.customIcon},
        {QStringLiteral("customColor"), cash.customColor},
    };
    return row;
}

namespace {
// `sort` comes first and `cid` breaks ties. SQLite places NULL before numbers, so (sort NULL, cid
// 9) precedes (1, 3), which precedes (1, 5).
const QString kAllCash = QStringLiteral("SELECT * FROM cash ORDER BY sort,cid ASC");
} // namespace

std::unique_ptr<WatchedQuery<QList<CashBean>>> CashDao::findAllCashAsStream() const
{
    // Watches `cash` alone, the one table the query reads.
    return queryAdapter().queryListStream(kAllCash, {}, QStringLiteral("cash"), &CashDao::fromRow);
}

QList<CashBean> CashDao::findAllCash() const
{
    return queryAdapter().queryList(kAllCash, {}, &CashDao::fromRow);
}

qint64 CashDao::insertCash(const CashBean &cash) const
{
    return adapter_.insert(cash);
}

qint64 CashDao::updateFn(const CashBean &cash) const
{
    return adapter_.update(cash);
}

qint64 CashDao::updatesFn(const QList<CashBean> &cashes) const
{
    return adapter_.updateList(cashes);
}

void CashDao::deleteFn(const CashBean &cash) const
{
    adapter_.remove(cash);
}
