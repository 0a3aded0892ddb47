/*
 * Stores recurring bills and fixed deposits in one table and tells them apart by `type` in the
 * SQL. Each row carries a whole bill as text in its `bill` column, which fromRow unpacks and toRow
 * packs again. Reads run through queryAdapter(), either once or as streams tied to the table name,
 * and writes go through adapter_ by the key `rbid`.
 */
#include "core/db/daos/recycle_bill_dao.h"

#include "core/db/beans/ledger_json.h"
#include "core/db/structured_converters.h"
#include "core/db/type_converters.h"

namespace {

const QString kRecycleBillTable = QStringLiteral("recycle_bill");

} // namespace

RecycleBillDao::RecycleBillDao(SqlConnection &connection, ChangeStream *changeListener)
    : DaoBase(connection, changeListener)
    , adapter_(entityAdapter<RecycleBillBean>(kRecycleBillTable, {QStringLiteral("rbid")}, &RecycleBillDao::toRow))
{
}

// Looks the row up by `rbid`, the key column, and gives none when there is no such row.
std::unique_ptr<WatchedQuery<std::optional<RecycleBillBean>>>
RecycleBillDao::findRecycleBillWithLidAsStream(qint64 rbid) const
{
    return queryAdapter().queryStream(QStringLiteral("SELECT * FROM recycle_bill WHERE rbid = ?1"), {rbid}, kRecycleBillTable,
                                      &fromRow);
}

// Has no condition on `state`, so deposits in every state are listed. Rows with NULL `sort` come
// first.
std::unique_ptr<WatchedQuery<QList<RecycleBillBean>>> RecycleBillDao::streamOfFixedDeposits() const
{
    return queryAdapter().queryListStream(QStringLiteral("SELECT * FROM recycle_bill WHERE type = 1 ORDER BY sort ASC"),
                                          {}, kRecycleBillTable, &fromRow);
}

std::unique_ptr<WatchedQuery<QList<RecycleBillBean>>> RecycleBillDao::streamOfState(qint64 state) const
{
    // NULL needs its own test, because `type = 0` is not true for it. The parentheses are needed
    // as well: AND binds tighter than OR, so without them a row with NULL `type` would be listed
    // whatever its state.
    return queryAdapter().queryListStream(QStringLiteral("SELECT * FROM recycle_bill WHERE (type is NULL OR type = "
                                                         "0) AND state = ?1 ORDER BY sort ASC"),
                                          {state}, kRecycleBillTable, &fromRow);
}

// Leaves `type` out on purpose of covering both kinds: a deposit with `type` 1 and a bill with
// NULL `type` are both returned while `state` is 0.
QList<RecycleBillBean> RecycleBillDao::findAvailableRecycles() const
{
    return queryAdapter().queryList(QStringLiteral("SELECT * FROM recycle_bill WHERE state=0 ORDER BY sort ASC"), {},
                                    &fromRow);
}

qint64 RecycleBillDao::insertFn(const RecycleBillBean &recycle) const
{
    return adapter_.insert(recycle);
}

void RecycleBillDao::updateFn(const RecycleBillBean &recycle) const
{
    adapter_.update(recycle);
}

// Gives the caller no count of the rows written.
void RecycleBillDao::updatesFn(const QList<RecycleBillBean> &recycles) const
{
    adapter_.updateList(recycles);
}

void RecycleBillDao::deleteFn(const RecycleBillBean &recycle) const
{
    adapter_.remove(recycle);
}

// Runs once for each row of a list, and queryList catches nothing, so an exception from one of the
// converters ends the whole read.
RecycleBillBean RecycleBillDao::fromRow(const SqlRow &row)
{
    const DateTimeConverter &dates = DateTimeConverter::instance();
    RecycleBillBean recycle;
    recycle.rbid = row.optInteger(QStringLiteral("rbid"));
    recycle.type = row.optInteger(QStringLiteral("type"));
    recycle.name = row.optText(QStringLiteral("name"));
    // Must stay paired with storedBillText in toRow, since each reads or writes the same stored
    // form.
    recycle.bill = LedgerJson::storedBill(row.text(QStringLiteral("bill")));
    // Unlike the other dates here, this column is text and has its own converter;
    // DateTimeConverter, used for the three below, works on integers.
    recycle.date = RecycleDateConverter::instance().decode(row.text(QStringLiteral("date")));
    recycle.startDate = dates.decode(row.optInteger(QStringLiteral("startDate")));
    recycle.endDate = dates.decode(row.optInteger(QStringLiteral("endDate")));
    recycle.state = row.integer(QStringLiteral("state"));
    recycle.sort = row.optInteger(QStringLiteral("sort"));
    // The spelling is that of the column, and toRow uses it too, so it cannot be changed in the
    // code alone.
    recycle.lastExcuteDate = dates.decode(row.optInteger(QStringLiteral("lastExcuteDate")));
    recycle.extra = row.optText(QStringLiteral("extra"));
    return recycle;
}

// Names the same eleven columns as fromRow; a field left out here would not be carried back to the
// table.
SqlRecord RecycleBillDao::toRow(const RecycleBillBean &recycle)
{
    const DateTimeConverter &dates = DateTimeConverter::instance();
    return {
        {QStringLiteral("rbid"), recycle.rbid},
        {QStringLiteral("type"), recycle.type},
        {QStringLiteral("name"), recycle.name},
        {QStringLiteral("bill"), LedgerJson::storedBillText(recycle.bill)},
        {QStringLiteral("date"), RecycleDateConverter::instance().encode(recycle.date)},
        {QStringLiteral("startDate"), dates.encode(recycle.startDate)},
        {QStringLiteral("endDate"), dates.encode(recycle.endDate)},
        {QStringLiteral("state"), recycle.state},
        {QStringLiteral("sort"), recycle.sort},
        {QStringLiteral("lastExcuteDate"), dates.encode(recycle.lastExcuteDate)},
        {QStringLiteral("extra"), recycle.extra},
    };
}
