#pragma once

#include "core/db/beans/member_bean.h"
#include "features/functions/ledger_frame/archive_page.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

template<class T> class WatchedQuery;

// The archived members of the personal books, each brought back or deleted
// for good from its row's actions.
class ArchiveMembersPage : public LedgerFrame::ArchivePage
{
    Q_OBJECT
public:
    ArchiveMembersPage(bool isDialog, std::function<void()> close, QWidget *parent = nullptr);
    ~ArchiveMembersPage() override;

    // Beside the opener when the width allows, else as a dialog; completes
    // when the page closes.
    static QCoro::Task<> show(QWidget *context);
    using QWidget::show;

    // Only members of no shared book: those belong to their book's server.
    static QList<MemberBean> archivedLocals(const QList<MemberBean> &archived);
    // The `sort` that puts a member back after every active local member.
    static qint64 unarchiveSort(const QList<MemberBean> &members);

    QCoro::Task<> unarchive(MemberBean member);
    // The typed code when bills carry the member, else a yes/no question;
    // true once deleted.
    QCoro::Task<bool> deleteArchived(MemberBean member);

    const QList<MemberBean> &shownMembers() const { return members_; }
    QList<SwipeActionCell *> rows() const { return cells(); }
    QWidget *emptyCard() const { return emptyView(); }

private:
    void rebuild();

    QList<MemberBean> members_;
    std::unique_ptr<WatchedQuery<QList<MemberBean>>> query_;
};
