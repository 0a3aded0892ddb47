/*
 * Reads and writes account groups: writes turn a bean into columns with toRow and hand them to
 * adapter_, reads run one shared SQL text and rebuild beans with fromRow. Writes announce
 * `cash_group`, the same table name that all() gives to its watched query. A field has to appear
 * in both mappings to survive a round trip.
 */
#include "core/db/daos/cash_group_dao.h"

CashGroupDao::CashGroupDao(SqlConnection &connection, ChangeStream *changeListener)
    : DaoBase(connection, changeListener)
    , adapter_(
          entityAdapter<CashGroupBean>(QStringLiteral("cash_group"), {QStringLiteral("cgid")}, &CashGroupDao::toRow))
{
}

CashGroupBean CashGroupDao::fromRow(const SqlRow &row)
{
    CashGroupBean group;
    group.cgid = row.optInteger(QStringLiteral("cgid"));
    group.sort = row.optInteger(QStringLiteral("sort"));
    group.name = row.text(QStringLiteral("name"));
    group.icon = row.optText(QStringLiteral("icon"));
    group.sCgid = row.optText(QStringLiteral("sCgid"));
    group.sBid = row.optText(QStringLiteral("sBid"));
    return group;
}

SqlRecord CashGroupDao::toRow(const CashGroupBean &group)
{
    return {
        {QStringLiteral("cgid"), group.cgid},   {QStringLiteral("sort"), group.sort},
        {QStringLiteral("name"), group.name},   {QStringLiteral("icon"), group.icon},
        {QStringLiteral("sCgid"), group.sCgid}, {QStringLiteral("sBid"), group.sBid},
    };
}

namespace {
// Shared by all() and allNow(), so both list in the same order. SQLite puts a NULL sort before
// every number.
const QString kAllGroups = QStringLiteral("SELECT * FROM cash_group ORDER BY sort");
} // namespace

std::unique_ptr<WatchedQuery<QList<CashGroupBean>>> CashGroupDao::all() const
{
    return queryAdapter().queryListStream(kAllGroups, {}, QStringLiteral("cash_group"), &CashGroupDao::fromRow);
}

QList<CashGroupBean> CashGroupDao::allNow() const
{
    return queryAdapter().queryList(kAllGroups, {}, &CashGroupDao::fromRow);
}

qint64 CashGroupDao::insertFn(const CashGroupBean &group) const
{
    return adapter_.insert(group);
}

// The count is dropped: a group with an unset or unknown cgid matches no row, and nothing is
// written or announced.
void CashGroupDao::updateFn(const CashGroupBean &group) const
{
    adapter_.update(group);
}

void CashGroupDao::updatesFn(const QList<CashGroupBean> &groups) const
{
    adapter_.updateList(groups);
}

void CashGroupDao::deleteFn(const CashGroupBean &group) const
{
    adapter_.remove(group);
}
