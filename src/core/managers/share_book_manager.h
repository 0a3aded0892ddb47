#pragma once

#include "core/beans/home/home_card_bean.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/beans/bill_book_bean.h"
#include "core/db/beans/member_bean.h"
#include "core/db/beans/tag_bean.h"

#include "common/async_mutex.h"

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>

class SqlBatch;
struct SBill;
struct SBook;

// The shared books kept in step with the server: the local changes pushed,
// the other members' bills and books pulled page by page and merged, bills
// deleted through the server; and the operations on a shared book. Some of
// those operations refuse (false) until they reach the server.
class ShareBookManager
{
public:
    static ShareBookManager &instance();

    // Starts syncAll at once unless one was started under "syncBill" within
    // the last 2 s; a call inside that window is dropped (the next trigger
    // pushes its change).
    void throttleSyncBill();
    // Pushes the marked bills and pulls what changed, page by page. A call
    // while one runs joins it; a busy lock (a book refresh) makes it give up.
    // Never fails: errors are logged. Does nothing while signed out.
    // `refreshBook` asks for the complete list of books.
    QCoro::Task<> syncAll(bool refreshBook = false);
    // After sign-in: the loading overlay while the first sync runs (no book
    // has been synchronised yet).
    QCoro::Task<> syncAllOnLogin();
    // The end of the running syncAll, for readers of the database that must
    // not overlap it; none while idle.
    std::optional<QFuture<void>> syncCompleter() const;
    // Serialises the sync loop and the book refresh, first come first served.
    AsyncMutex &syncLock() { return syncLock_; }

    // Asks for the changed books (all of them with `refresh`, and then the
    // local shared books the server no longer lists go) and merges them.
    QCoro::Task<bool> syncBooks(bool refresh = false);
    // Merges received books in one transaction; raises on a record or
    // database error, leaving nothing of it applied.
    void processSBooks(const QList<SBook> &books, bool refresh);
    // Merges one book into `batch`, or, without one, in its own transaction
    // followed by the reloads. `startTid` is the next free category id when
    // several books share one uncommitted batch; `tidAdded` hears the id
    // after each one given out.
    void processSBook(const SBook &book, SqlBatch *batch, std::optional<QString> preferSBid = std::nullopt,
                      std::optional<qint64> startTid = std::nullopt, std::function<void(qint64)> tidAdded = {});
    // Removes a shared book with its bills, members, categories, accounts,
    // groups, budgets and links (into `batch`, or committed at once).
    void processDelBook(const QString &sBid, SqlBatch *batch);
    // Applies one page of received bills in one transaction. Only the rows of
    // `pushedRids` (this run's push list) are removed as superseded copies.
    void processSBills(const QList<SBill> &bills, const QList<qint64> &pushedRids = {});
    // The server forms of the marked bills that can travel (a server
    // category and a kind that travels; not in an invalid category), with
    // their row ids in `rids`.
    nlohmann::ordered_json pushList(QList<qint64> *rids = nullptr) const;
    // The kinds that travel: income, expense, transfer, settlement.
    static bool isSupportedShareBillIncome(qint64 income);

    // Who shows the tip of a failed page (title "账单同步失败", the text, "知道了"
    // and "联系客服"); none: the plain tip dialog.
    void setSyncFailureTip(std::function<void(const QString &message)> tip) { failureTip_ = std::move(tip); }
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
    // One bill: a personal one is left alone (true); a shared one known to
    // the server goes there first, then here; a refusal keeps it (false).
    QCoro::Task<bool> deleteBill(BillBean bill);
    // Deletes the bill `sRid` on the server only (the editor moves it out of
    // its shared book); a refusal shows the server's message.
    QCoro::Task<bool> deleteBillOnServer(QString sRid);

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
    QCoro::Task<> runSyncAll(bool refreshBook);
    QCoro::Task<> syncLoop(bool refreshBook);
    QCoro::Task<bool> syncBooksLocked(bool refresh);
    // True when applied, false when skipped as invalid, none when its book
    // is not here.
    std::optional<bool> processSBill(SqlBatch &batch, const SBill &bill, struct PageRows &rows);
    void reloadAfterBooks();
    void showSyncFailure(const QString &message) const;

    AsyncMutex syncLock_;
    struct Completer;
    std::shared_ptr<Completer> syncCompleter_;
    std::function<void(const QString &)> failureTip_;
};
