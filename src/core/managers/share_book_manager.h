#pragma once

#include "core/beans/home/home_card_bean.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/beans/bill_book_bean.h"
#include "core/db/beans/member_bean.h"
#include "core/db/beans/tag_bean.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

// The shared-book operations. Until the shared books reach this desktop the
// operations that change the server refuse (false), and the syncs are only
// logged.
class ShareBookManager
{
public:
    static ShareBookManager &instance();

    // Pushes the shared-book bills marked unsynced, a moment after the last call.
    void throttleSyncBill();
    // Brings every shared book in step with the server. Not available yet:
    // logs and answers false, so a caller never takes it for a sync.
    QCoro::Task<bool> syncAll();
    // Sends a shared book's dashboard layout to the server (uploading its
    // local backgrounds and deleting the ones it no longer uses). Not
    // available yet: says so in a toast and answers false, so that the
    // layout editor stays open with the edits.
    QCoro::Task<bool> updateLayout(QString sBid, QList<HomeCardBean> cards);

    // Copies the bills of a shared book into a personal book and deletes
    // them from the shared book on the server. Not available yet: logs,
    // says so and answers false, so nothing is moved.
    QCoro::Task<bool> moveBookBills(BillBookBean from, BillBookBean to);
    // Deletes shared-book bills on the server, then locally. Not available
    // yet: logs, says so and answers false, so nothing is deleted.
    QCoro::Task<bool> deleteBills(QList<BillBean> bills);
    QCoro::Task<bool> deleteBill(BillBean bill);

    // The membership of a shared book, changed on the server, whose answer
    // then replaces the local rows; nothing changes here before it answered.
    // Not available yet: each checks what it was given, says so and answers
    // false.
    QCoro::Task<bool> queryBook(QString sBid);
    QCoro::Task<bool> addMembers(BillBookBean book, QList<MemberBean> members);
    QCoro::Task<bool> modifyMember(MemberBean member, QString sBid);
    QCoro::Task<bool> unlinkMember(MemberBean member, QString sBid);
    QCoro::Task<bool> removeMember(BillBookBean book, MemberBean member);

    // The whole bill-type list and the whole tag list of the shared book
    // `sBid`, sent to the server; only its "ok" changes anything here, and
    // then its answer replaces the book's local types or tags. A type icon
    // held inline is uploaded first; a local file is never read.
    QCoro::Task<bool> updateTypes(QString sBid, QList<BillTypeBean> types);
    QCoro::Task<bool> setTags(QString sBid, QList<TagBean> tags);

private:
    ShareBookManager() = default;
};
