#pragma once

#include "core/beans/home/home_card_bean.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/beans/bill_book_bean.h"
#include "core/db/beans/cash_bean.h"
#include "core/db/beans/cash_group_bean.h"
#include "core/db/beans/member_bean.h"
#include "core/db/beans/tag_bean.h"

#include "common/async_mutex.h"

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class SqlBatch;
struct ResponseBean;
struct BookParamsLists;
struct SBill;
struct SBook;
struct SyncAllAnswer;

// The shared books kept in step with the server: the local changes pushed,
// the other members' bills and books pulled page by page and merged, bills
// deleted through the server; and the operations that change a shared book
// on the server.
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
    // `withheld` rows are left out; with `only`, nothing but those of its
    // rows that the server has not named yet.
    struct PushSelection
    {
        QSet<qint64> withheld;
        std::optional<QSet<qint64>> only;
    };
    nlohmann::ordered_json pushList(QList<qint64> *rids = nullptr, const PushSelection &selection = {}) const;
    // Gives every marked bill the server has not named yet a client id before
    // it is sent (stored first); answers the rows that had one already: sent
    // before, their answer lost, possibly stored on the server.
    QSet<qint64> markPushedOnce();
    // The kinds that travel: income, expense, transfer, settlement.
    static bool isSupportedShareBillIncome(qint64 income);
    // Loads the managers whose caches the merge reads (settings, books,
    // categories, members, tags, accounts), for a program that merges
    // without the application's start-up.
    static QCoro::Task<> loadMergeManagers();

    // Who shows the tip of a failed page (title "账单同步失败", the text, "知道了"
    // and "联系客服"); none: the plain tip dialog.
    void setSyncFailureTip(std::function<void(const QString &message)> tip) { failureTip_ = std::move(tip); }
    // A page that could not be applied: a text raised for the user goes to
    // that tip, any other error to the toast "账单同步失败"; logged under
    // "ShareBook 同步账单" either way.
    void reportPageFailure(const std::exception &error) const;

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

    // ---- changes made on the server ----
    // Each sends one request; only an "ok" changes anything here, and then
    // the book the server answers is merged as the sync merges it. "denied"
    // (the user lost the book) removes it here and returns to book
    // management. Other refusals show the server's message and answer false.

    // Creates the book (no server id yet) with `members` and the categories
    // listed in its `types`, or sends its name, cover, colour, start day and
    // AA flag. A stored book without server id is never turned into a
    // shared one.
    QCoro::Task<bool> createOrUpdate(BillBookBean book, QList<MemberBean> members = {});
    // The book's whole category list; inline icons, and local picture files
    // set in this edit, are uploaded first.
    QCoro::Task<bool> updateTypes(QString sBid, QList<BillTypeBean> types);
    // The dashboard layout (none: back to the default), its local
    // backgrounds uploaded first and the addresses no book uses any more
    // deleted on the server. `tip`: overlay and messages.
    QCoro::Task<bool> updateLayout(QString sBid, std::optional<QList<HomeCardBean>> cards, bool tip = true);
    QCoro::Task<bool> setTags(QString sBid, QList<TagBean> tags);
    QCoro::Task<bool> setCashGroups(QString sBid, QList<CashGroupBean> groups);
    // `sRids`: bills deleted on the server with the accounts left out.
    QCoro::Task<bool> setCashs(QString sBid, QList<CashBean> cashes, QStringList sRids = {});
    QCoro::Task<bool> setCashsAndGroups(QString sBid, QList<CashBean> cashes, QList<CashGroupBean> groups);

    // Fetches the book again and merges it; the answer is always false.
    QCoro::Task<bool> queryBook(QString sBid);
    QCoro::Task<bool> addMembers(BillBookBean book, QList<MemberBean> members);
    // Sends the member's shared name and picture.
    QCoro::Task<bool> modifyMember(MemberBean member, QString sBid);
    // Asks, then unbinds the member's user account.
    QCoro::Task<bool> unlinkMember(MemberBean member, QString sBid);
    // Syncs, asks (and what to do with the member's bills), removes the
    // member on the server, then here.
    QCoro::Task<> removeMember(BillBookBean book, MemberBean member);
    // The creator dissolves the book: on the server, then here with its
    // bills. Asking the typed code first is the caller's.
    QCoro::Task<bool> deleteBook(BillBookBean book);
    // The signed-in member leaves the book; the answer removes it here.
    // Asking the typed code first is the caller's.
    QCoro::Task<bool> exitBook(BillBookBean book);

    // Moves every bill of the shared book `from` into the personal book
    // `to`, mapping the categories, members, tags and accounts it uses onto
    // personal ones (found by name or made), and deletes them on the server.
    QCoro::Task<bool> moveBookBills(BillBookBean from, BillBookBean to);

    // The new members' server form as JSON text (new server ids, shown
    // names, inline pictures uploaded); none for no member. Raises
    // AppException("成员头像上传失败") when an upload fails.
    QCoro::Task<std::optional<QString>> processMembers(QList<MemberBean> members);

    // Where a "denied" book returns to: book management (the app layer
    // installs it; core shows nothing).
    void setBookManagerReturn(std::function<void()> back) { bookManagerReturn_ = std::move(back); }
    // Uploads the layout's background files through the upload overlay:
    // the addresses in order, none when any failed. Unset: one by one,
    // without the overlay.
    struct PictureUpload
    {
        QString file;
        QString tag;
        int size = 1080;
    };
    using PictureUploader = std::function<QCoro::Task<std::optional<QStringList>>(QList<PictureUpload>)>;
    void setPictureUploader(PictureUploader uploader) { pictureUploader_ = std::move(uploader); }

private:
    ShareBookManager() = default;
    QCoro::Task<> runSyncAll(bool refreshBook);
    QCoro::Task<> syncLoop(bool refreshBook);
    // Applies one sync answer; true when no further page waits.
    bool applyPage(const SyncAllAnswer &page, bool completeBookList, const QList<qint64> &pushedRids);
    QCoro::Task<bool> syncBooksLocked(bool refresh);
    // True when applied, false when skipped as invalid, none when its book
    // is not here.
    std::optional<bool> processSBill(SqlBatch &batch, const SBill &bill, struct PageRows &rows);
    void reloadAfterBooks();

    QCoro::Task<std::optional<QStringList>> uploadPictures(QList<PictureUpload> pictures);
    void processFailResult(const QString &sBid, const ResponseBean &answer);
    void goToBookManagerRootPage();
    // Merges an accepted answer's book; a failure is logged under `what`.
    void applyAnswer(const ResponseBean &answer, const QString &what);
    QCoro::Task<bool> sendParams(QString sBid, QString what, BookParamsLists lists);

    AsyncMutex syncLock_;
    std::function<void()> bookManagerReturn_;
    PictureUploader pictureUploader_;
    struct Completer;
    std::shared_ptr<Completer> syncCompleter_;
    std::function<void(const QString &)> failureTip_;
};
