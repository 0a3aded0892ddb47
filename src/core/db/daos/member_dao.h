/*
 * Gives one-time and watched reads of `member`, split by whether `del` and `sBid` are NULL, with
 * writes for single members and lists.
 */
#pragma once

#include "core/db/beans/member_bean.h"
#include "core/db/daos/dao_base.h"

// `member` rows as MemberBean, every column copied unchanged.
class MemberDao : public DaoBase
{
public:
    MemberDao(SqlConnection &connection, ChangeStream *changeListener);

    static MemberBean fromRow(const SqlRow &row);
    static SqlRecord toRow(const MemberBean &member);

    QList<MemberBean> members() const;
    std::unique_ptr<WatchedQuery<QList<MemberBean>>> membersStream() const;
    // Rows whose `del` holds any value, 0 included.
    std::unique_ptr<WatchedQuery<QList<MemberBean>>> delMembersStream() const;
    // Rows where both `del` and `sBid` are NULL.
    std::unique_ptr<WatchedQuery<QList<MemberBean>>> localMembersStream() const;
    // Rows with NULL `del` and exactly this `sBid`.
    std::unique_ptr<WatchedQuery<QList<MemberBean>>> bookMembersStream(const QString &sBid) const;

    qint64 insertFn(const MemberBean &member) const;
    QList<qint64> insertsFn(const QList<MemberBean> &members) const;
    void updateFn(const MemberBean &member) const;
    void updatesFn(const QList<MemberBean> &members) const;

private:
    EntityAdapter<MemberBean> adapter_;
};
