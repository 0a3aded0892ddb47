/*
 * Keeps saving plans, each with its deposit list encoded as text in the `records` column. The two
 * list streams go through readablePlans, which drops a row it cannot map, while the stream of a
 * single plan uses fromRow directly and lets the error through. Writes pass the bean to adapter_,
 * which gets its columns from toRow and its key from `savingId`.
 */
#include "core/db/daos/saving_bank_dao.h"

#include "core/db/structured_converters.h"
#include "core/db/type_converters.h"
#include "common/file_logger.h"

namespace {

const QString kSavingBankTable = QStringLiteral("saving_bank");

// Plans come back from restored backups; one whose deposit list does not
// decode is left out (and logged) instead of failing every plan with it.
QList<SavingBankBean> readablePlans(const QueryAdapter &adapter, const QString &sql)
{
    QList<SavingBankBean> plans;
    // The rows are fetched outside the try block, so a failing statement still reaches the caller;
    // only the mapping of a single row is forgiven.
    for (const SqlRow &row : adapter.queryRows(sql)) {
        try {
            plans.append(SavingBankDao::fromRow(row));
        } catch (const std::exception &error) {
            // The id is read from the row, not from a bean, because fromRow threw before giving
            // one. A NULL id is logged as 0.
            logError(QStringLiteral("saving plan skipped: ") + QString::number(row.optInteger(QStringLiteral("savingId")).value_or(0)),
                     error);
        }
    }
    return plans;
}

// Builds the watched query by hand because queryListStream makes one record per row and gives its
// mapper no way to leave a row out.
std::unique_ptr<WatchedQuery<QList<SavingBankBean>>> readablePlansStream(const SavingBankDao &dao, const QString &sql)
{
    // The closure runs again long after this call, so it holds a pointer to the adapter and its
    // own copy of the SQL. The DAO has to outlive the returned stream.
    const QueryAdapter *adapter = &dao.queryAdapter();
    return std::make_unique<WatchedQuery<QList<SavingBankBean>>>(dao.changeListener(), kSavingBankTable,
                                                                 [adapter, sql] { return readablePlans(*adapter, sql); });
}

} // namespace

SavingBankDao::SavingBankDao(SqlConnection &connection, ChangeStream *changeListener)
    : DaoBase(connection, changeListener)
    , adapter_(entityAdapter<SavingBankBean>(kSavingBankTable, {QStringLiteral("savingId")}, &SavingBankDao::toRow))
{
}

// Here a plan whose records do not decode raises the error, since there is no list to protect.
std::unique_ptr<WatchedQuery<std::optional<SavingBankBean>>> SavingBankDao::savingBankOfAsStream(qint64 savingId) const
{
    return queryAdapter().queryStream(QStringLiteral("SELECT * FROM saving_bank WHERE savingId = ?1"), {savingId},
                                      kSavingBankTable, &fromRow);
}

// Plans with `del` set are included; a caller that wants only the others has to filter them.
std::unique_ptr<WatchedQuery<QList<SavingBankBean>>> SavingBankDao::allSavingBanks() const
{
    return readablePlansStream(*this, QStringLiteral("SELECT * FROM saving_bank ORDER BY sort"));
}

// Any value in `del` counts as archived, 0 included, as the test is for NULL.
std::unique_ptr<WatchedQuery<QList<SavingBankBean>>> SavingBankDao::archiveSavingBanksStream() const
{
    return readablePlansStream(*this, QStringLiteral("SELECT * FROM saving_bank WHERE del is not NULL ORDER BY sort"));
}

qint64 SavingBankDao::insertFn(const SavingBankBean &plan) const
{
    return adapter_.insert(plan);
}

void SavingBankDao::updateFn(const SavingBankBean &plan) const
{
    adapter_.update(plan);
}

// A list taken from allSavingBanks lacks the plans that were skipped, so writing it back does not
// pass those on to the adapter.
void SavingBankDao::updatesFn(const QList<SavingBankBean> &plans) const
{
    adapter_.updateList(plans);
}

// LIMIT 1 is required, as queryRow throws when two plans share an image. The row is never mapped,
// so archived plans and plans with unreadable records count as users of the image too.
bool SavingBankDao::namesImage(const QString &image) const
{
    return queryAdapter().queryRow(QStringLiteral("SELECT 1 FROM saving_bank WHERE image = ?1 LIMIT 1"), {image}).has_value();
}

void SavingBankDao::deleteFn(const SavingBankBean &plan) const
{
    adapter_.remove(plan);
}

// Throws when a converter does, which readablePlans relies on to tell a bad row from a good one.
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
    // Read as a required text, unlike `image` or `del`; toRow encodes it with the same converter.
    plan.records = SavingReocrdCoverter::instance().decode(row.text(QStringLiteral("records")));
    return plan;
}

// Has to list the same thirteen columns as fromRow, so that saving a plan that was read keeps all
// its values.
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
