/*
 * Turns links between bills and tags into two-column rows, where both columns together form the
 * key, and inserts them as a list.
 */
#include "core/db/daos/bill_tag_rel_dao.h"

// The stream argument is dropped here, so inserting links notifies no watcher.
BillTagRelDao::BillTagRelDao(SqlConnection &connection, ChangeStream *)
    : DaoBase(connection, nullptr)
    , adapter_(entityAdapter<BillTagRelBean>(
          QStringLiteral("bill_tag_rel"), {QStringLiteral("billId"), QStringLiteral("tagId")},
          [](const BillTagRelBean &link) -> SqlRecord {
              return {{QStringLiteral("billId"), link.billId}, {QStringLiteral("tagId"), link.tagId}};
          }))
{
}

QList<qint64> BillTagRelDao::insertsFn(const QList<BillTagRelBean> &links) const
{
    return adapter_.insertListAndReturnIds(links);
}
