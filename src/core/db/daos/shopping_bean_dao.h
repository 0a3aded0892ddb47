#pragma once

#include "core/db/beans/shopping_bean.h"
#include "core/db/daos/dao_base.h"

// Table `shopping`: the shopping-list entries, unordered (the lists order
// them themselves). Entries are never deleted through here.
class ShoppingBeanDao : public DaoBase
{
public:
    ShoppingBeanDao(SqlConnection &connection, ChangeStream *changeListener);

    std::unique_ptr<WatchedQuery<QList<ShoppingBean>>> allOfGroup(qint64 cmgid) const;
    std::unique_ptr<WatchedQuery<QList<ShoppingBean>>> allOfDefaultGroup() const;
    std::unique_ptr<WatchedQuery<QList<ShoppingBean>>> allStream() const;

    qint64 insertFn(const ShoppingBean &entry) const;
    void updateFn(const ShoppingBean &entry) const;
    void updatesFn(const QList<ShoppingBean> &entries) const;

    static ShoppingBean fromRow(const SqlRow &row);
    static SqlRecord toRow(const ShoppingBean &entry);

private:
    EntityAdapter<ShoppingBean> adapter_;
};
