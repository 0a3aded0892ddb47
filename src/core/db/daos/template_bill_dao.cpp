/*
 * Stores bill templates in `template_bill`, with the whole bill kept as text in one column. Writes
 * go through adapter_ and toRow, as the key is `tbid`. The list query decodes its rows itself, one
 * at a time, so that a template that fails to decode costs only its own entry.
 */
#include "core/db/daos/template_bill_dao.h"

#include "common/file_logger.h"
#include "core/db/beans/ledger_json.h"

namespace {

const QString kTemplateBillTable = QStringLiteral("template_bill");

} // namespace

TemplateBillDao::TemplateBillDao(SqlConnection &connection, ChangeStream *changeListener)
    : DaoBase(connection, changeListener)
    , adapter_(entityAdapter<TemplateBillBean>(kTemplateBillTable, {QStringLiteral("tbid")}, &TemplateBillDao::toRow))
{
}

std::unique_ptr<WatchedQuery<QList<TemplateBillBean>>> TemplateBillDao::all() const
{
    // The watched query's function keeps this raw pointer and uses it on every run, so the query
    // adapter has to outlive the returned query.
    const QueryAdapter *adapter = &queryAdapter();
    return std::make_unique<WatchedQuery<QList<TemplateBillBean>>>(changeListener(), kTemplateBillTable, [adapter] {
        // Raw rows are fetched first, because a row mapper that throws inside one list query would
        // give no place to skip a single row. Ordering by `tbid` as well keeps templates with
        // equal `sort` in a stable order.
        const QList<SqlRow> rows
            = adapter->queryRows(QStringLiteral("SELECT * FROM template_bill ORDER BY sort, tbid"));
        QList<TemplateBillBean> templates;
        templates.reserve(rows.size());
        for (const SqlRow &row : rows) {
            // A restored backup may carry a template this version cannot
            // read; it is left out rather than hide every other one.
            try {
                templates.append(fromRow(row));
            } catch (const std::exception &error) {
                // The id is read from the raw row, since fromRow returned no bean. A row without
                // an id is logged as template 0.
                logError(
                    QStringLiteral("template %1 unreadable").arg(row.optInteger(QStringLiteral("tbid")).value_or(0)),
                    error);
            }
        }
        return templates;
    });
}

qint64 TemplateBillDao::insertFn(const TemplateBillBean &bill) const
{
    return adapter_.insert(bill);
}

void TemplateBillDao::updateFn(const TemplateBillBean &bill) const
{
    adapter_.update(bill);
}

void TemplateBillDao::updatesFn(const QList<TemplateBillBean> &bills) const
{
    adapter_.updateList(bills);
}

void TemplateBillDao::deleteFn(const TemplateBillBean &bill) const
{
    adapter_.remove(bill);
}

TemplateBillBean TemplateBillDao::fromRow(const SqlRow &row)
{
    TemplateBillBean bill;
    bill.tbid = row.optInteger(QStringLiteral("tbid"));
    bill.name = row.optText(QStringLiteral("name"));
    // Decodes the embedded bill from its text. An exception from here leaves fromRow, and all()
    // catches it for that row; any other caller has to handle it.
    bill.bill = LedgerJson::storedBill(row.text(QStringLiteral("bill")));
    bill.state = row.integer(QStringLiteral("state"));
    bill.sort = row.optInteger(QStringLiteral("sort"));
    bill.immediately = row.flag(QStringLiteral("immediately"));
    return bill;
}

SqlRecord TemplateBillDao::toRow(const TemplateBillBean &bill)
{
    return {
        {QStringLiteral("tbid"), bill.tbid},
        {QStringLiteral("name"), bill.name},
        {QStringLiteral("bill"), LedgerJson::storedBillText(bill.bill)},
        {QStringLiteral("state"), bill.state},
        {QStringLiteral("sort"), bill.sort},
        {QStringLiteral("immediately"), bill.immediately},
    };
}
