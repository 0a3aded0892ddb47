#pragma once

#include "common/observable.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/beans/member_bean.h"
#include "core/db/query_subscription.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QStringList>

#include <memory>
#include <optional>

class SqlBatch;

// The process-wide keeper of the members and owner of the bill-to-member
// links (`bill_member_rel`, an index of the bills' members text). The cache
// mirrors table `member` through a live query once `init` ran.
class MemberManager
{
public:
    static MemberManager &instance();

    // Drops the earlier subscription, loads every member and follows the
    // table from then on. Runs at start-up and again after the file was
    // replaced.
    QCoro::Task<> init();
    void reload();

    // Every member row in table order, archived and shared-book ones included.
    const QList<MemberBean> &members() const { return members_.get(); }
    Observable<QList<MemberBean>> &observableMembers() { return members_; }
    // Test only: replaces the cache without the database.
    void setMembers(const QList<MemberBean> &members) { members_.set(members); }

    std::optional<MemberBean> memberOf(qint64 mid) const;
    // A copy the caller may change freely.
    std::optional<MemberBean> memberWithSMid(const QString &sMid) const;
    std::optional<MemberBean> memberWithUserId(qint64 userId, const QString &sBid) const;
    // Not archived members of no shared book, and of shared books.
    QList<MemberBean> locals() const;
    QList<MemberBean> shares() const;

    // Live queries, by `sort`: active members of no shared book, archived
    // members, active members of one shared book.
    std::unique_ptr<WatchedQuery<QList<MemberBean>>> localMembers() const;
    std::unique_ptr<WatchedQuery<QList<MemberBean>>> archiveMembers() const;
    std::unique_ptr<WatchedQuery<QList<MemberBean>>> bookMembers(const QString &sBid) const;
    // Read from the table, in the order of `mids`; unknown ids are skipped.
    // Empty while the database is closing.
    QList<MemberBean> membersOf(const QList<qint64> &mids) const;

    // A member without key is inserted and gets its key.
    MemberBean updateMember(MemberBean member);
    // All inserted when the first has no key, else all updated.
    void updateMembers(const QList<MemberBean> &members);
    bool isMemberUsing(const MemberBean &member) const;

    // The links of one bill rebuilt from its split: queued in the caller's
    // batch, or run in a batch of its own (then announced). A failure is
    // logged and swallowed; in a batch of its own it leaves the old links.
    void recreateBillMemberRel(const BillBean &bill, SqlBatch *batch = nullptr) const;
    void deleteMemberRels(const QList<qint64> &rids, SqlBatch *batch = nullptr) const;
    // After bills arrived from a shared book: the links of those bills
    // rebuilt, and links of bills that no longer exist dropped, in one batch.
    void rebuildServerMemberRels(const QStringList &sRids) const;
    // Queues the links of a received shared bill `rid` in `batch`: one per
    // member of `split`, a lone member carrying the whole `billAmount`.
    static void addServerMemberRels(SqlBatch &batch, qint64 rid, const BillMembers &split, double billAmount);
    // Takes the member out of every bill's split (marking those bills for
    // upload again when `markUnsync`), then drops its links and its row, all
    // in one transaction; false, with nothing changed, when it failed.
    bool deleteMember(qint64 mid, bool markUnsync);

private:
    MemberManager() = default;

    Observable<QList<MemberBean>> members_;
    QuerySubscription subscription_;
};
