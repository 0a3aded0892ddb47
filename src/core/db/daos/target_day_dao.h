/*
 * Declares access to target days as a one-time list, a watched list or a single watched day, plus
 * the writes.
 */
#pragma once

#include "core/db/beans/target_day_bean.h"
#include "core/db/daos/dao_base.h"

// Table `target_day`; both lists hold every row, highest `sort` first.
class TargetDayDao : public DaoBase
{
public:
    TargetDayDao(SqlConnection &connection, ChangeStream *changeListener);

    QList<TargetDayBean> findAll() const;
    std::unique_ptr<WatchedQuery<QList<TargetDayBean>>> findAllStream() const;
    // Yields an optional, so callers have to handle a day that does not exist, for example after
    // deleteFn removed it.
    std::unique_ptr<WatchedQuery<std::optional<TargetDayBean>>> findAsStream(qint64 targetId) const;

    qint64 insertFn(const TargetDayBean &day) const;
    void updateFn(const TargetDayBean &day) const;
    void updatesFn(const QList<TargetDayBean> &days) const;
    void deleteFn(const TargetDayBean &day) const;

    static TargetDayBean fromRow(const SqlRow &row);
    static SqlRecord toRow(const TargetDayBean &day);

private:
    // Carries the key column and toRow for the four write methods.
    EntityAdapter<TargetDayBean> adapter_;
};
