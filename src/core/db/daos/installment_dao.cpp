/*
 * Stores installment plans and reads them back by state or by id. Each of the two SELECT texts
 * serves a pair of methods, one watched and one read at once, so that both run the same query.
 * Plain columns pass straight between bean and row, while the dates, the template bill and the
 * components go through converters, whose decoding in fromRow has to mirror the encoding in toRow.
 * Writes go through adapter_, which finds a plan by insId.
 */
#include "core/db/daos/installment_dao.h"

#include "core/db/beans/ledger_json.h"
#include "core/db/structured_converters.h"
#include "core/db/type_converters.h"

namespace {

// The adapter announces this name and the streams watch it, so both have to use the same one.
const QString kInstallmentTable = QStringLiteral("installment");

} // namespace

InstallmentDao::InstallmentDao(SqlConnection &connection, ChangeStream *changeListener)
    : DaoBase(connection, changeListener)
    , adapter_(entityAdapter<InstallmentBean>(kInstallmentTable, {QStringLiteral("insId")}, &InstallmentDao::toRow))
{
}

namespace {
// Plans with an equal sort come in no fixed order, as nothing breaks the tie.
const QString kOfState = QStringLiteral("SELECT * FROM installment WHERE state = ?1 ORDER BY sort ASC");
} // namespace

std::unique_ptr<WatchedQuery<QList<InstallmentBean>>> InstallmentDao::allOf(qint64 state) const
{
    return queryAdapter().queryListStream(kOfState, {state}, kInstallmentTable, &fromRow);
}

QList<InstallmentBean> InstallmentDao::ofState(qint64 state) const
{
    return queryAdapter().queryList(kOfState, {state}, &fromRow);
}

namespace {
const QString kOfId = QStringLiteral("SELECT * FROM installment WHERE insId= ?1");
} // namespace

// The stream names the whole table, so a write to another plan is announced to it as well.
std::unique_ptr<WatchedQuery<std::optional<InstallmentBean>>> InstallmentDao::ofStream(qint64 insId) const
{
    return queryAdapter().queryStream(kOfId, {insId}, kInstallmentTable, &fromRow);
}

std::optional<InstallmentBean> InstallmentDao::of(qint64 insId) const
{
    return queryAdapter().query(kOfId, {insId}, &fromRow);
}

// With insId unset SQLite assigns the id, which is returned; the bean passed in is const and keeps
// its unset id.
qint64 InstallmentDao::insertFn(const InstallmentBean &plan) const
{
    return adapter_.insert(plan);
}

// Takes a complete plan: toRow lists every column, so an optional field left unset is written as
// NULL over a stored value. Load the plan and change that copy.
void InstallmentDao::updateFn(const InstallmentBean &plan) const
{
    adapter_.update(plan);
}

void InstallmentDao::updatesFn(const QList<InstallmentBean> &plans) const
{
    adapter_.updateList(plans);
}

// The row is found by insId alone, so the other fields may be out of date.
void InstallmentDao::deleteFn(const InstallmentBean &plan) const
{
    adapter_.remove(plan);
}

InstallmentBean InstallmentDao::fromRow(const SqlRow &row)
{
    const DateTimeConverter &dates = DateTimeConverter::instance();
    InstallmentBean plan;
    plan.insId = row.optInteger(QStringLiteral("insId"));
    plan.name = row.optText(QStringLiteral("name"));
    plan.photo = row.optText(QStringLiteral("photo"));
    plan.cid = row.optInteger(QStringLiteral("cid"));
    plan.type = row.integer(QStringLiteral("type"));
    plan.date = dates.decode(row.optInteger(QStringLiteral("date")));
    plan.amount = row.real(QStringLiteral("amount"));
    plan.interest = row.optReal(QStringLiteral("interest"));
    plan.currency = row.optText(QStringLiteral("currency"));
    plan.periods = int(row.integer(QStringLiteral("periods")));
    plan.paidAmount = row.real(QStringLiteral("paidAmount"));
    plan.paidInterest = row.real(QStringLiteral("paidInterest"));
    plan.lastExcuteDate = dates.decode(row.optInteger(QStringLiteral("lastExcuteDate")));
    plan.rids = row.optText(QStringLiteral("rids"));
    // The whole bill lies in one text column. The bean's field has a different name because
    // `template` is a C++ keyword.
    plan.templateBill = LedgerJson::storedBill(row.text(QStringLiteral("template")));
    plan.method = row.integer(QStringLiteral("method"));
    plan.remainMethod = row.integer(QStringLiteral("remainMethod"));
    // A NULL column reaches the converter as an empty optional; it is not handled here.
    plan.components = InstallmentComponentsConverter::instance().decode(row.optText(QStringLiteral("components")));
    plan.extra = row.optText(QStringLiteral("extra"));
    plan.reckon = row.flag(QStringLiteral("reckon"));
    plan.state = row.integer(QStringLiteral("state"));
    plan.reckonLimit = row.optInteger(QStringLiteral("reckonLimit"));
    plan.repayCid = row.optInteger(QStringLiteral("repayCid"));
    plan.sort = row.integer(QStringLiteral("sort"));
    return plan;
}

// The names must match those in fromRow and the table letter for letter, `lastExcuteDate`
// included.
SqlRecord InstallmentDao::toRow(const InstallmentBean &plan)
{
    const DateTimeConverter &dates = DateTimeConverter::instance();
    return {
        {QStringLiteral("insId"), plan.insId},
        {QStringLiteral("name"), plan.name},
        {QStringLiteral("photo"), plan.photo},
        {QStringLiteral("cid"), plan.cid},
        {QStringLiteral("type"), plan.type},
        {QStringLiteral("date"), dates.encode(plan.date)},
        {QStringLiteral("amount"), plan.amount},
        {QStringLiteral("interest"), plan.interest},
        {QStringLiteral("currency"), plan.currency},
        {QStringLiteral("periods"), plan.periods},
        {QStringLiteral("paidAmount"), plan.paidAmount},
        {QStringLiteral("paidInterest"), plan.paidInterest},
        {QStringLiteral("lastExcuteDate"), dates.encode(plan.lastExcuteDate)},
        {QStringLiteral("rids"), plan.rids},
        {QStringLiteral("template"), LedgerJson::storedBillText(plan.templateBill)},
        {QStringLiteral("method"), plan.method},
        {QStringLiteral("remainMethod"), plan.remainMethod},
        {QStringLiteral("components"), InstallmentComponentsConverter::instance().encode(plan.components)},
        {QStringLiteral("extra"), plan.extra},
        {QStringLiteral("reckon"), plan.reckon},
        {QStringLiteral("state"), plan.state},
        {QStringLiteral("reckonLimit"), plan.reckonLimit},
        {QStringLiteral("repayCid"), plan.repayCid},
        {QStringLiteral("sort"), plan.sort},
    };
}
