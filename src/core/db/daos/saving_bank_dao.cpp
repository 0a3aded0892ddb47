#include "core/db/daos/saving_bank_dao.h"

#include "core/db/structured_converters.h"
#include "core/db/type_converters.h"

namespace {

const QString kSavingBankTable = QStringLiteral("saving_bank");

} // namespace

SavingBankDao::SavingBankDao(SqlConnection &connection, ChangeStream *changeListener)
    : DaoBase(connection, changeListener)
    , adapter_(entityAdapter<SavingBankBean>(kSavingBankTable, {QStringLiteral("savingId")}, &SavingBankDao::toRow))
{
}

std::unique_ptr<WatchedQuery<std::optional<SavingBankBean>>> SavingBankDao::savingBankOfAsStream(qint64 savingId) const
{
    return queryAdapter().queryStream(QStringLiteral("SELECT * FROM saving_bank WHERE savingId = ?1"), {savingId},
                                      kSavingBankTable, &fromRow);
}

std::unique_ptr<WatchedQuery<QList<SavingBankBean>>> SavingBankDao::allSavingBanks() const
{
    return queryAdapter().queryListStream(QStringLiteral("SELECT * FROM saving_bank ORDER BY sort"), {}, kSavingBankTable,
                                          &fromRow);
}

std::unique_ptr<WatchedQuery<QList<SavingBankBean>>> SavingBankDao::archiveSavingBanksStream() const
{
    return queryAdapter().queryListStream(
        QStringLiteral("SELECT * FROM saving_bank WHERE del is not NULL ORDER BY sort"), {}, kSavingBankTable, &fromRow);
}

qint64 SavingBankDao::insertFn(const SavingBankBean &plan) const
{
    return adapter_.insert(plan);
}

void SavingBankDao::updateFn(const SavingBankBean &plan) const
{
    adapter_.update(plan);
}

void SavingBankDao::updatesFn(const QList<SavingBankBean> &plans) const
{
    adapter_.updateList(plans);
}

void SavingBankDao::deleteFn(const SavingBankBean &plan) const
{
    adapter_.remove(plan);
}

SavingBankBean SavingBankDao::fromRow(const SqlRow &row)
{
    SavingBankBean plan;
    plan.savingId = row.optInteger(QStringLiteral("savingId"));
    plan.name = row.text(QStringLiteral("name"));
    plan.image = row.optText(QStringLiteral("image"));
    plan.startDate = DateTimeConverter::instance().decode(row.optInteger(QStringLiteral("startDate")));
    plan.type = row.integer(QStringLiteral("type"));
    plan.time = row.optInteger(QStringLiteral("time"));
    plan.times = row.optInteger(QStringLiteral("times"));
    plan.intervalMoney = row.optReal(QStringLiteral("intervalMoney"));
    plan.startMoney = row.real(QStringLiteral("startMoney"));
    plan.increase = row.optFlag(QStringLiteral("increase"));
    plan.del = row.optInteger(QStringLiteral("del"));
    plan.sort = row.optInteger(QStringLiteral("sort"));
    plan.records = SavingReocrdCoverter::instance().decode(row.text(QStringLiteral("records")));
    return plan;
}

SqlRecord SavingBankDao::toRow(const SavingBankBean &plan)
{
    return {
        {QStringLiteral("savingId"), plan.savingId},
        {QStringLiteral("name"), plan.name},
        {QStringLiteral("image"), plan.image},
        {QStringLiteral("startDate"), DateTimeConverter::instance().encode(plan.startDate)},
        {QStringLiteral("type"), plan.type},
        {QStringLiteral("time"), plan.time},
        {QStringLiteral("times"), plan.times},
        {QStringLiteral("intervalMoney"), plan.intervalMoney},
        {QStringLiteral("startMoney"), plan.startMoney},
        {QStringLiteral("increase"), plan.increase},
        {QStringLiteral("del"), plan.del},
        {QStringLiteral("sort"), plan.sort},
        {QStringLiteral("records"), SavingReocrdCoverter::instance().encode(plan.records)},
    };
}
