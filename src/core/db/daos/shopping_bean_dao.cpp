/*
 * Maps the `shopping` table to ShoppingBean values and back. The list queries hand their SQL, the
 * table name and fromRow to the query adapter, which returns a watched query. Writes go through
 * adapter_, built once with toRow and the key column `sid`. Both mappings name the same twelve
 * columns, so a new column has to be added to each of them.
 */
#include "core/db/daos/shopping_bean_dao.h"

namespace {

// Names the table for writes and for the watched queries. The SELECT texts spell the name out
// themselves, so a rename has to reach them too.
const QString kShoppingBeanTable = QStringLiteral("shopping");

} // namespace

ShoppingBeanDao::ShoppingBeanDao(SqlConnection &connection, ChangeStream *changeListener)
    : DaoBase(connection, changeListener)
    , adapter_(entityAdapter<ShoppingBean>(kShoppingBeanTable, {QStringLiteral("sid")}, &ShoppingBeanDao::toRow))
{
}

std::unique_ptr<WatchedQuery<QList<ShoppingBean>>> ShoppingBeanDao::allOfGroup(qint64 cmgid) const
{
    return queryAdapter().queryListStream(QStringLiteral("SELECT * FROM shopping WHERE cmgid=?1"), {cmgid}, kShoppingBeanTable,
                                          &fromRow);
}

std::unique_ptr<WatchedQuery<QList<ShoppingBean>>> ShoppingBeanDao::allOfDefaultGroup() const
{
    // Entries without a group need their own query: in SQL `cmgid = NULL` is never true, so
    // allOfGroup cannot return them for any argument.
    return queryAdapter().queryListStream(QStringLiteral("SELECT * FROM shopping WHERE cmgid is null"), {}, kShoppingBeanTable,
                                          &fromRow);
}

std::unique_ptr<WatchedQuery<QList<ShoppingBean>>> ShoppingBeanDao::allStream() const
{
    return queryAdapter().queryListStream(QStringLiteral("SELECT * FROM shopping"), {}, kShoppingBeanTable, &fromRow);
}

qint64 ShoppingBeanDao::insertFn(const ShoppingBean &entry) const
{
    return adapter_.insert(entry);
}

void ShoppingBeanDao::updateFn(const ShoppingBean &entry) const
{
    adapter_.update(entry);
}

void ShoppingBeanDao::updatesFn(const QList<ShoppingBean> &entries) const
{
    adapter_.updateList(entries);
}

ShoppingBean ShoppingBeanDao::fromRow(const SqlRow &row)
{
    ShoppingBean entry;
    entry.sid = row.optInteger(QStringLiteral("sid"));
    // The one column read through a non-optional accessor; the others can stay unset in the entry.
    entry.name = row.text(QStringLiteral("name"));
    entry.cmgid = row.optInteger(QStringLiteral("cmgid"));
    entry.tid = row.optInteger(QStringLiteral("tid"));
    entry.rid = row.optInteger(QStringLiteral("rid"));
    entry.quantity = row.optReal(QStringLiteral("quantity"));
    entry.price = row.optReal(QStringLiteral("price"));
    entry.unit = row.optText(QStringLiteral("unit"));
    entry.high = row.optInteger(QStringLiteral("high"));
    entry.sort = row.optInteger(QStringLiteral("sort"));
    entry.state = row.optInteger(QStringLiteral("state"));
    entry.info = row.optText(QStringLiteral("info"));
    return entry;
}

SqlRecord ShoppingBeanDao::toRow(const ShoppingBean &entry)
{
    // `sid` is passed on as it stands, so an entry that has no id yet hands the adapter an empty
    // one.
    return {
        {QStringLiteral("sid"), entry.sid},     {QStringLiteral("name"), entry.name},
        {QStringLiteral("cmgid"), entry.cmgid}, {QStringLiteral("tid"), entry.tid},
        {QStringLiteral("rid"), entry.rid},     {QStringLiteral("quantity"), entry.quantity},
        {QStringLiteral("price"), entry.price}, {QStringLiteral("unit"), entry.unit},
        {QStringLiteral("high"), entry.high},   {QStringLiteral("sort"), entry.sort},
        {QStringLiteral("state"), entry.state}, {QStringLiteral("info"), entry.info},
    };
}
