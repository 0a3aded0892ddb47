#pragma once

#include "core/db/beans/bill_book_bean.h"
#include "core/db/beans/member_bean.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class PullToRefreshArea;
class QVBoxLayout;
template<class T> class WatchedQuery;

// The members of one shared book: a remark for this device, the shared
// name and picture, binding and unbinding a user, removing, inviting and
// adding. Every change of the book goes to the server first; the page
// follows the local rows that its answer replaces.
class ShareBookMembersPage : public QWidget
{
    Q_OBJECT
public:
    explicit ShareBookMembersPage(BillBookBean book, std::function<void()> close = {}, QWidget *parent = nullptr);
    ~ShareBookMembersPage() override;

    // The book's members as listed: not deleted, of its server id, in the
    // cache's order.
    static QList<MemberBean> membersOf(const BillBookBean &book, const QList<MemberBean> &cached);
    static QString firstLine(const MemberBean &member);
    // The shared name behind a local rename, then who the member is bound to.
    static QString secondLine(const MemberBean &member, qint64 uid);
    // The member menu's entries for the signed-in user `uid`.
    static QStringList menuEntries(const BillBookBean &book, const MemberBean &member, qint64 uid);
    static bool canEdit(const BillBookBean &book, const MemberBean &member, qint64 uid);

    const BillBookBean &book() const { return book_; }
    const QList<MemberBean> &members() const { return members_; }
    QWidget *row(qint64 mid) const;

    QCoro::Task<> setRemark(MemberBean member);
    QCoro::Task<> bindOrUnbind(MemberBean member);
    QCoro::Task<> removeMember(MemberBean member);
    QCoro::Task<> editShared(MemberBean member);
    QCoro::Task<> invite();
    QCoro::Task<> addMember();
    QCoro::Task<> refresh();
    void openMenu(const MemberBean &member, QWidget *anchor);

private:
    void reload();
    void rebuild();
    bool ownsBook() const;

    BillBookBean book_;
    std::function<void()> close_;
    QList<MemberBean> members_;
    std::unique_ptr<WatchedQuery<std::optional<BillBookBean>>> bookQuery_;
    PullToRefreshArea *pull_ = nullptr;
    QWidget *listBox_ = nullptr;
    QVBoxLayout *listColumn_ = nullptr;
};
