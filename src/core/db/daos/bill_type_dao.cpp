/*
 * Reads and writes the rows of `bill_type`. Reads run one shared query and build beans through
 * fromRow, either once or as a watched stream; writes go through the adapter, which calls toRow
 * for the columns and uses `tid` as the key. The two mappings have to stay in step.
 */
#include "core/db/daos/bill_type_dao.h"

#include "core/db/type_converters.h"

namespace {
// Shared by the one-time read and the stream so that both give the same order. SQLite sorts NULL
// first, so rows without a count lead the list. There is no WHERE, so rows come back whatever
// their `del` holds.
const QString kBillTypeAll = QStringLiteral("SELECT * FROM bill_type ORDER BY count ASC");
}

BillTypeDao::BillTypeDao(SqlConnection &connection, ChangeStream *changeListener)
    : DaoBase(connection, changeListener)
    , adapter_(entityAdapter<BillTypeBean>(QStringLiteral("bill_type"), {QStringLiteral("tid")}, &BillTypeDao::toRow))
{
}

// Columns are looked up by name, so their order in the table does not matter to SELECT *. The opt
// readers are used throughout because each column may be NULL.
BillTypeBean BillTypeDao::fromRow(const SqlRow &row)
{
    BillTypeBean type;
    type.tid = row.optInteger(QStringLiteral("tid"));
    type.fatherTid = row.optInteger(QStringLiteral("fatherTid"));
    type.name = row.optText(QStringLiteral("name"));
    type.icon = row.optText(QStringLiteral("icon"));
    type.income = row.optInteger(QStringLiteral("income"));
    type.del = row.optInteger(QStringLiteral("del"));
    type.count = row.optInteger(QStringLiteral("count"));
    type.createTime = DateTimeConverter::instance().decode(row.optInteger(QStringLiteral("createTime")));
    type.extend1 = row.optText(QStringLiteral("extend1"));
    type.extend2 = row.optText(QStringLiteral("extend2"));
    type.sTid = row.optText(QStringLiteral("sTid"));
    type.spTid = row.optText(QStringLiteral("spTid"));
    type.sBid = row.optText(QStringLiteral("sBid"));
    return type;
}

// Mirrors fromRow column by column: a field added there but not here would be read but never
// handed to the adapter for writing.
SqlRecord BillTypeDao::toRow(const BillTypeBean &type)
{
    return {
        {QStringLiteral("tid"), type.tid},
        {QStringLiteral("fatherTid"), type.fatherTid},
        {QStringLiteral("name"), type.name},
        {QStringLiteral("icon"), type.icon},
        {QStringLiteral("income"), type.income},
        {QStringLiteral("del"), type.del},
        {QStringLiteral("count"), type.count},
        {QStringLiteral("createTime"), DateTimeConverter::instance().encode(type.createTime)},
        {QStringLiteral("extend1"), type.extend1},
        {QStringLiteral("extend2"), type.extend2},
        {QStringLiteral("sTid"), type.sTid},
        {QStringLiteral("spTid"), type.spTid},
        {QStringLiteral("sBid"), type.sBid},
    };
}

QList<BillTypeBean> BillTypeDao::findAllBillType() const
{
    return queryAdapter().queryList(kBillTypeAll, {}, &BillTypeDao::fromRow);
}

std::unique_ptr<WatchedQuery<QList<BillTypeBean>>> BillTypeDao::findAllBillTypeAsStream() const
{
    // The table name beside the SQL is what ties the stream to changes, so it has to be the table
    // the query reads.
    return queryAdapter().queryListStream(kBillTypeAll, {}, QStringLiteral("bill_type"), &BillTypeDao::fromRow);
}

qint64 BillTypeDao::insertFn(const BillTypeBean &type) const
{
    return adapter_.insert(type);
}

void BillTypeDao::insertsFn(const QList<BillTypeBean> &types) const
{
    adapter_.insertList(types);
}

qint64 BillTypeDao::updatesFn(const QList<BillTypeBean> &types) const
{
    return adapter_.updateList(types);
}

void BillTypeDao::deleteFn(const BillTypeBean &type) const
{
    adapter_.remove(type);
}
