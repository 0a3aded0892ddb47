#pragma once

#include "core/beans/home/home_card_bean.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/beans/bill_book_bean.h"
#include "core/db/beans/member_bean.h"
#include "core/db/beans/tag_bean.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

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
    // Deletes shared-book bills: those with server ids on the server first
    // (in one call), then all of them locally. A refusal shows the server's
    // message, deletes nothing and answers false.
    QCoro::Task<bool> deleteBills(QList<BillBean> bills);
    QCoro::Task<bool> deleteBill(BillBean bill);

    // The membership of a shared book, changed on the server, whose answer
    // then replaces the local rows; nothing changes here before it answered.
    // Not available yet: each checks what it was given, says so and answers
    // false.
    // Fetches the book again and applies it; queryBook reaches the server.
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

    // The book itself. Nothing changes locally before the server answered
    // "ok"; then its answer replaces the local row and members. "denied"
    // (the user lost the book) deletes it here. Refusals show the server's
    // message and answer false. Asking the user first is the caller's.

    // Creates the book (no bid) with `members`, or sends its name, cover,
    // colour, start day and AA flag.
    QCoro::Task<bool> createOrUpdate(BillBookBean book, QList<MemberBean> members);
    // The creator dissolves the book: on the server, then here with its
    // bills.
    QCoro::Task<bool> deleteBook(BillBookBean book);
    // The signed-in member leaves the book; it and its bills go here.
    QCoro::Task<bool> exitBook(BillBookBean book);
    // The server's book record written into the local tables: the book row
    // (found by its server id, else inserted) and its members; none when the
    // record cannot be read.
    std::optional<BillBookBean> applyBook(const nlohmann::ordered_json &record);

private:
    ShareBookManager() = default;
};
