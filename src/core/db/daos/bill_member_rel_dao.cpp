/*
 * Turns each link between a bill and a member into a row of three columns and passes whole lists
 * to the insert adapter, returning the ids it gives back.
 */
#include "core/db/daos/bill_member_rel_dao.h"

// The stream argument stays unnamed and the base gets nullptr, so code whose watchers depend on
// this table has to announce the change itself.
BillMemberRelDao::BillMemberRelDao(SqlConnection &connection, ChangeStream *)
    : DaoBase(connection, nullptr)
    , adapter_(entityAdapter<BillMemberRel>(QStringLiteral("bill_member_rel"),
                                            {QStringLiteral("billId"), QStringLiteral("memberId")},
                                            [](const BillMemberRel &link) -> SqlRecord {
                                                return {{QStringLiteral("billId"), link.billId},
                                                        {QStringLiteral("memberId"), link.memberId},
                                                        {QStringLiteral("amount"), link.amount}};
                                            }))
{
}

QList<qint64> BillMemberRelDao::insertsFn(const QList<BillMemberRel> &links) const
{
    return adapter_.insertListAndReturnIds(links);
}
