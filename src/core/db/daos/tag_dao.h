/*
 * Declares the `tag` table's reads and writes, with the static row mappings they share.
 */
#pragma once

#include "core/db/beans/tag_bean.h"
#include "core/db/daos/dao_base.h"

// `tag` rows as TagBean.
class TagDao : public DaoBase
{
public:
    TagDao(SqlConnection &connection, ChangeStream *changeListener);

    static TagBean fromRow(const SqlRow &row);
    static SqlRecord toRow(const TagBean &tag);

    QList<TagBean> findAll() const;
    std::unique_ptr<WatchedQuery<QList<TagBean>>> findAllStream() const;

    qint64 insertFn(const TagBean &tag) const;
    QList<qint64> insertsFn(const QList<TagBean> &tags) const;
    void updateFn(const TagBean &tag) const;
    void updatesFn(const QList<TagBean> &tags) const;
    void deleteFn(const TagBean &tag) const;

private:
    // Built from toRow in the constructor; the insert, update and delete methods all go through
    // it.
    EntityAdapter<TagBean> adapter_;
};
