#pragma once

#include "core/db/beans/template_bill_bean.h"
#include "core/db/daos/dao_base.h"

// Table `template_bill`: the bill templates.
class TemplateBillDao : public DaoBase
{
public:
    TemplateBillDao(SqlConnection &connection, ChangeStream *changeListener);

    // By `sort`, ties by `tbid`; a row whose bill cannot be read is logged
    // and left out.
    std::unique_ptr<WatchedQuery<QList<TemplateBillBean>>> all() const;

    qint64 insertFn(const TemplateBillBean &bill) const;
    void updateFn(const TemplateBillBean &bill) const;
    void updatesFn(const QList<TemplateBillBean> &bills) const;
    void deleteFn(const TemplateBillBean &bill) const;

    static TemplateBillBean fromRow(const SqlRow &row);
    static SqlRecord toRow(const TemplateBillBean &bill);

private:
    EntityAdapter<TemplateBillBean> adapter_;
};
