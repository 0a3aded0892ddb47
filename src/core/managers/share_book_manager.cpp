/*
 * Keeps shared books and their bills in step between the local database and the server. syncAll
 * sends the locally marked bills, then pulls page after page, merging books before bills because a
 * bill is placed through its book, category and members. A merge is written as one SqlBatch, and
 * managers are reloaded after the commit because later lookups go through them. syncCompleter_
 * lets overlapping calls join a running sync; syncLock_ keeps the sync loop and a separate book
 * refresh apart. Bills whose earlier push got no stored answer are recognised by client id.
 */
#include "core/managers/share_book_manager.h"

#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/bounded_json.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/gzip_text.h"
#include "common/keyed_timers.h"
#include "common/random_id.h"
#include "common/tip_dialog.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/beans/others/s_bill_bean.h"
#include "core/controllers/user_controller.h"
#include "core/db/beans/book_type_records.h"
#include "core/db/change_stream.h"
#include "core/db/daos/bill_dao.h"
#include "core/db/daos/cash_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/db/type_converters.h"
#include "core/http/apis_book.h"
#include "core/http/http_controller.h"
#include "core/http/image_apis.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/kv_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/tag_manager.h"

#include <nlohmann/json.hpp>

#include <QCoro/QCoroFuture>
#include <QHash>
#include <QPromise>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>

ShareBookManager &ShareBookManager::instance()
{
    static ShareBookManager manager;
    return manager;
}

// Deletes on the server first and locally after its consent, so a refusal leaves the local rows as
// they were. The local step gets the full list, including bills the server was not asked about.
QCoro::Task<bool> ShareBookManager::deleteBills(QList<BillBean> bills)
{
    nlohmann::ordered_json remote = nlohmann::ordered_json::array();
    for (const BillBean &bill : std::as_const(bills)) {
        const QString sRid = bill.sRid.value_or(QString());
        const QString sBid = bill.sBid.value_or(QString());
        // The server needs both ids to find a bill. One that lacks either has no server copy to
        // name and is deleted locally with the rest.
        if (!sRid.isEmpty() && !sBid.isEmpty())
            remote.push_back({{"id", sRid.toStdString()}, {"book_id", sBid.toStdString()}});
    }
    // Nothing to ask the server: the deletion stays local, without an overlay or a request.
    if (remote.empty())
        co_return BillController::instance().deleteBills(std::move(bills));
    LoadingGuard loading;
    const ResponseBean answer = co_await ApisBook::deleteBillMany(std::move(remote));
    if (!answer.isOk()) {
        loading.hide();
        showToast(answer.shownMessage());
        co_return false;
    }
    // Reached after the server agreed. The result of the local deletion is not passed on: the
    // answer is true from here.
    BillController::instance().deleteBills(std::move(bills));
    loading.hide();
    co_return true;
}

// Same order as deleteBills, server before database, for one bill. False means that the server
// refused and the local row is still there.
QCoro::Task<bool> ShareBookManager::deleteBill(BillBean bill)
{
    // A bill outside the shared books is answered with true and left untouched here.
    if (!bill.isShare())
        co_return true;
    const QString sRid = bill.sRid.value_or(QString());
    if (!sRid.isEmpty()) {
        LoadingGuard loading;
        const ResponseBean answer = co_await ApisBook::deleteBillOne(sRid);
        if (!answer.isOk()) {
            loading.hide();
            showToast(answer.shownMessage());
            co_return false;
        }
        BillController::instance().deleteBill(bill);
        loading.hide();
        co_return true;
    }
    // The server never saw it.
    BillController::instance().deleteBill(bill);
    co_return true;
}

// Removes the server's copy and leaves local rows alone. An empty id gives false without a
// request, and the overlay is hidden before the toast of a refusal appears.
QCoro::Task<bool> ShareBookManager::deleteBillOnServer(QString sRid)
{
    if (sRid.isEmpty())
        co_return false;
    LoadingGuard loading;
    const ResponseBean answer = co_await ApisBook::deleteBillOne(sRid);
    loading.hide();
    if (!answer.isOk())
        showToast(answer.shownMessage());
    co_return answer.isOk();
}

// ---- synchronisation ----

namespace {

const QString kSyncBillKey = QStringLiteral("syncBill");
// Holds the latest change time, in milliseconds, among the books merged last. processSBooks writes
// it, and the sync loop and the book refresh send it so that the server can answer with later
// changes; 0 or a missing value asks for the complete list.
const QString kLastUpdateKey = QStringLiteral("kv_sharebook_last_update");
// Upper bound on the ids forChunks puts into one statement.
constexpr qsizetype kBoundChunk = 500;
// The book that becomes current when the current shared book is removed.
constexpr qint64 kFirstLocalBookId = 1;
// Client-made server ids are 10 characters long.
constexpr int kClientIdLength = 10;

using Json = nlohmann::ordered_json;

// "?, ?, ?": one bound value each.
QString placeholders(qsizetype count)
{
    QStringList marks;
    marks.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        marks.append(QStringLiteral("?"));
    return marks.join(QStringLiteral(", "));
}

template<class T> SqlArgs argsOf(const QList<T> &values)
{
    SqlArgs args;
    args.reserve(values.size());
    for (const T &value : values)
        args.append(SqlValue(value));
    return args;
}

// Hands `run` the placeholders and the bound values of each chunk of `ids`,
// so that no statement binds more than a chunk's worth.
template<class T>
void forChunks(const QList<T> &ids, const std::function<void(const QString &marks, const SqlArgs &args)> &run)
{
    // 1200 ids run as 500, 500 and 200, since mid() stops at the end of the list. An empty list
    // runs nothing.
    for (qsizetype from = 0; from < ids.size(); from += kBoundChunk) {
        const QList<T> chunk = ids.mid(from, kBoundChunk);
        run(placeholders(chunk.size()), argsOf(chunk));
    }
}

// "(col IS NULL OR col NOT IN (?, ...))", or "1" for an empty list: the rows
// of a book whose server id is not among `kept`.
QString notAmong(const QString &column, const QStringList &kept)
{
    if (kept.isEmpty())
        return QStringLiteral("1");
    // The separate NULL test is needed because in SQL NULL NOT IN (...) is NULL rather than true,
    // so rows without a server id would otherwise escape the match. The caller binds the values of
    // `kept` in the same order.
    return QStringLiteral("(%1 IS NULL OR %1 NOT IN (%2))").arg(column, placeholders(kept.size()));
}

// The row whose local id is `localId` (above 0) takes `values`; without one
// a new row does, with `onInsert` besides.
void writeByLocalId(SqlBatch &batch, const QString &table, const QString &idColumn, std::optional<qint64> localId,
                    const SqlRecord &values, const SqlRecord &onInsert = {})
{
    if (localId.value_or(0) > 0) {
        batch.update(table, values, idColumn + QStringLiteral(" = ?"), {*localId});
        return;
    }
    // Fields in `onInsert` reach new rows alone, so an update leaves the stored value of such a
    // column as it is.
    batch.insert(table, values + onInsert);
}

// Deletes the rows of the book `sBid` in `table` whose server id (`column`)
// is not among `kept`: all of them when `kept` is empty.
void deleteMissing(SqlBatch &batch, const QString &table, const QString &column, const QString &sBid,
                   const QStringList &kept)
{
    // The book id comes first because its placeholder precedes those of the NOT IN list.
    SqlArgs args {sBid};
    args.append(argsOf(kept));
    batch.execute(QStringLiteral("DELETE FROM %1 WHERE sBid = ? AND %2").arg(table, notAmong(column, kept)), args);
}

// A stored row as the column map the bill records read.
Json rowJson(const SqlRow &row)
{
    // The JSON type follows how the value is actually stored, not the declared column type. NULL
    // and whatever is neither integer, real nor text become null.
    Json json = Json::object();
    for (int i = 0; i < row.columnCount(); ++i) {
        const SqlValue &value = row.at(i);
        const std::string name = row.columnName(i).toStdString();
        if (const qint64 *integer = value.integer())
            json[name] = *integer;
        else if (const double *real = value.real())
            json[name] = *real;
        else if (const QString *text = value.text())
            json[name] = text->toStdString();
        else
            json[name] = nullptr;
    }
    return json;
}

// A missing time counts as 0, so it loses to a real one wherever the latest is sought.
qint64 millisOf(const std::optional<QDateTime> &time)
{
    return time ? time->toMSecsSinceEpoch() : 0;
}

void announceTable(const QString &table)
{
    DB::instance().streamController().announce(table);
}

} // namespace

// Lets several callers wait for one sync. The future is taken from the promise once and copied by
// those who wait; it finishes when syncAll calls finish().
struct ShareBookManager::Completer
{
    QPromise<void> promise;
    QFuture<void> future;
};

// The local rows a page touches: by server id and by client id, and the next
// free row id. Rows inserted by the page join the map, so that a later
// record of the same bill finds them.
struct PageRows
{
    // Client ids are looked up with the book they belong to.
    static QString clientKey(const QString &sBid, const QString &cRid) { return sBid + QLatin1Char('\n') + cRid; }
    // A list for each server id, because several local rows can carry the same one; an update or a
    // deletion then reaches all of them.
    QHash<QString, QList<qint64>> bySRid;
    // Keyed by clientKey, so equal client ids in two books stay apart.
    QHash<QString, QList<qint64>> byCRid;
    // Counts up as processSBill inserts rows; processSBills sets the start from the table.
    qint64 nextRid = 1;
};

// One filter for both directions: pushList leaves other kinds unsent, and processSBill refuses
// them on arrival. A kind added here is therefore both sent and accepted.
bool ShareBookManager::isSupportedShareBillIncome(qint64 income)
{
    return income == 1 || income == 2 || income == 3 || income == 5;
}

// Empty while no sync runs. Otherwise the future finishes with the running sync, whether that
// succeeded or failed.
std::optional<QFuture<void>> ShareBookManager::syncCompleter() const
{
    if (!syncCompleter_)
        return std::nullopt;
    return syncCompleter_->future;
}

// Saving several bills in quick succession shares one timer key, so the syncs they ask for are
// limited to the two-second throttle.
void ShareBookManager::throttleSyncBill()
{
    (void)KeyedTimers::throttle(kSyncBillKey, std::chrono::seconds(2), [] {
        // Not awaited: the bill is saved, the sync follows on its own.
        QCoro::Task<> started = ShareBookManager::instance().syncAll();
        // Dropping the task object does not cancel the coroutine: it started with the call and
        // carries on without an owner.
        Q_UNUSED(started);
    });
}

// At most one sync runs at a time. Errors derived from std::exception are logged and not passed
// on, so a caller who awaits this learns that the sync ended, not whether it worked.
QCoro::Task<> ShareBookManager::syncAll(bool refreshBook)
{
    if (!UserController::instance().logined())
        co_return;
    // A call during a running sync waits for that one and returns. Its own refreshBook is not
    // applied: the running sync keeps the value it started with.
    if (syncCompleter_) {
        // Copied, because the running call resets syncCompleter_ when it ends while this one is
        // still suspended.
        QFuture<void> running = syncCompleter_->future;
        co_await running;
        co_return;
    }
    const auto completer = std::make_shared<Completer>();
    completer->promise.start();
    completer->future = completer->promise.future();
    // Set before the first suspension below, so a call that arrives while this one waits for the
    // network finds it and joins.
    syncCompleter_ = completer;
    try {
        QCoro::Task<> running = runSyncAll(refreshBook);
        co_await running;
    } catch (const std::exception &error) {
        logError(QStringLiteral("ShareBook syncAll"), error);
    }
    // Placed after the try block so that it also runs after a logged error; otherwise the calls
    // waiting on the future would stay suspended.
    completer->promise.finish();
    if (syncCompleter_ == completer)
        syncCompleter_.reset();
}

QCoro::Task<> ShareBookManager::runSyncAll(bool refreshBook)
{
    // A book refresh or a loop runs or waits: the next trigger comes anyway.
    if (syncLock_.isLocked())
        co_return;
    // Without shared books there may be nothing to sync, so the book list is asked for first and
    // the bill loop starts only if that brings one in.
    if (BookManager::instance().shareBooks().isEmpty()) {
        const qint64 last = KVManager::instance().read<qint64>(kLastUpdateKey).value_or(0);
        // A stored time shows that shared books were merged here before and are gone now. Ordinary
        // triggers then stop without a request; a caller who wants new books passes refreshBook.
        if (last >= 1 && !refreshBook)
            co_return;
        // syncBooks takes syncLock_ itself, so it has to be finished before this method locks it
        // below.
        const bool refreshed = co_await syncBooks(true);
        if (!refreshed || BookManager::instance().shareBooks().isEmpty())
            co_return;
    }
    // Held for the whole loop, over all its pages, so a book refresh started meanwhile waits until
    // the last page is in.
    const AsyncMutex::Guard guard = co_await syncLock_.lock();
    QCoro::Task<> loop = syncLoop(refreshBook);
    co_await loop;
}

QCoro::Task<> ShareBookManager::syncAllOnLogin()
{
    if (!UserController::instance().logined())
        co_return;
    const QList<BillBookBean> books = BookManager::instance().shareBooks();
    // None of the books has a sync time yet. With no shared books at all none_of is true too, so
    // an account new to this device counts as a first sync.
    const bool first = std::none_of(books.cbegin(), books.cend(), [](const BillBookBean &book) {
        return book.syncTime.value_or(0) != 0;
    });
    LoadingGuard loading(QString(), first);
    QCoro::Task<> running = syncAll();
    co_await running;
    loading.hide();
}

// Collects the marked bills of shared books as the JSON the server takes. `selection` narrows
// them: `withheld` names rows to leave out, `only` restricts the result to the given rows. `rids`,
// when given, receives the local ids of exactly those bills that went into the list.
Json ShareBookManager::pushList(QList<qint64> *rids, const PushSelection &selection) const
{
    Json pushed = Json::array();
    // del = 3 is the mark applyPage puts on categories the server reports as invalid, and bills
    // under them stay at home. The LEFT JOIN with IFNULL keeps bills whose category row is
    // missing.
    const QList<SqlRow> marked = DB::instance().sql().rawQuery(
        QStringLiteral("SELECT A.* FROM bill_record as A LEFT JOIN bill_type as T ON T.tid=A.tid "
                       "WHERE A.unsync=1 and A.sBid is not null and IFNULL(T.del, 0) != 3"));
    for (const SqlRow &row : marked) {
        const qint64 rid = row.integer(QStringLiteral("rid"));
        if (selection.withheld.contains(rid) || (selection.only && !selection.only->contains(rid)))
            continue;
        // Only bills the server may not hold yet are sent a second time.
        if (selection.only && !row.optText(QStringLiteral("sRid")).value_or(QString()).isEmpty())
            continue;
        const SBill bill = SBill::fromLocalJson(rowJson(row));
        // Passed over without an error: the row keeps its mark and is looked at again by the next
        // run.
        if (!bill.type || !isSupportedShareBillIncome(bill.income))
            continue;
        pushed.push_back(bill.toJson());
        // Noted after the filters, because processSBills may later delete the rows named here; a
        // bill that was not sent must not be among them.
        if (rids)
            rids->append(rid);
    }
    return pushed;
}

// Gives every marked bill without a server id a client id and returns the rows that already had
// one, which are those in doubt.
QSet<qint64> ShareBookManager::markPushedOnce()
{
    // A bill the server has not named yet travels with a client id of its
    // own ("sid"), which the server keeps and sends back with the bill. The
    // id is stored before the bill leaves, so that whatever becomes of the
    // answer (a crash, a kill, a time-out) the next run can recognise the
    // server's copy by it. A bill that already carries one was sent before
    // without an answer that reached the table: it may be on the server.
    SqlConnection &sql = DB::instance().sql();
    // The order decides which of several rows with the same client id keeps it: the one with the
    // lowest rid.
    const QList<SqlRow> unnamed
        = sql.rawQuery(QStringLiteral("SELECT rid, cRid FROM bill_record WHERE unsync=1 AND sBid IS NOT NULL "
                                      "AND IFNULL(sRid, '') = '' ORDER BY rid"));
    // Say rid 7 has no client id while 8 and 9 both have "abc". Then 8 is in doubt and keeps its
    // id, and 7 and 9 each get a fresh one and go out as new bills.
    QSet<qint64> inDoubt;
    QSet<QString> seen;
    QList<std::pair<qint64, QString>> named;
    for (const SqlRow &row : unnamed) {
        const qint64 rid = row.integer(QStringLiteral("rid"));
        const QString cRid = row.optText(QStringLiteral("cRid")).value_or(QString());
        // A copy of a bill that kept its original's id is a bill of its own.
        if (!cRid.isEmpty() && !seen.contains(cRid)) {
            seen.insert(cRid);
            inDoubt.insert(rid);
            continue;
        }
        named.append({rid, randomId(kClientIdLength)});
    }
    // Committed before pushList reads the table, since the bills are built from the stored rows
    // and have to leave with these ids.
    if (!named.isEmpty()) {
        SqlBatch batch = sql.batch();
        for (const auto &[rid, cRid] : std::as_const(named))
            batch.execute(QStringLiteral("UPDATE bill_record SET cRid = ? WHERE rid = ?"), {cRid, rid});
        batch.commit();
    }
    return inDoubt;
}

// Sends once, then pulls until a page comes back that is not full. If bills are in doubt, those
// still without a server id are sent after that and pulling resumes. The caller holds syncLock_. A
// failed answer or page ends the run, and pages applied before it stay.
QCoro::Task<> ShareBookManager::syncLoop(bool refreshBook)
{
    // Bills sent before whose answer never reached the table wait until every
    // page has been pulled: their server copies, when the server took them,
    // come back by their client id and update them in place; only the rest
    // go out again, so that no bill is stored twice.
    QSet<qint64> inDoubt = markPushedOnce();
    // The clean-up later removes only these rows.
    QList<qint64> pushedRids;
    // The first batch withholds the bills in doubt and has no other restriction.
    Json pushed = pushList(&pushedRids, {inDoubt, std::nullopt});

    bool overlay = false;
    // Covers every way out of the loop, the early returns as well as a thrown error, so the
    // overlay cannot outlive the sync.
    const auto hide = qScopeGuard([&overlay] {
        if (overlay)
            hideLoading();
    });
    for (int pass = 0;; ++pass) {
        // A sync that fits into one exchange shows no overlay; it appears from the second one on.
        if (pass > 0 && !overlay) {
            showLoading(translate(QStringLiteral("共享账本同步中")));
            overlay = true;
        }
        // Read anew on every pass, because applying a page moves the sync times forward and
        // reloads the books. With the old times the server would be asked for the same page again.
        QHash<QString, qint64> times;
        for (const BillBookBean &book : BookManager::instance().shareBooks())
            times.insert(book.sBid.value_or(QString()), book.syncTime.value_or(0));
        // 0 asks for all books and also tells applyPage below that the list is complete, which
        // allows it to delete books missing from it. With refreshBook set this holds on every
        // pass.
        const qint64 bookTime = refreshBook ? 0 : KVManager::instance().read<qint64>(kLastUpdateKey).value_or(0);
        const ResponseBean answer = co_await ApisBook::syncAll(pushed, times, bookTime);
        // Nothing of this pass is stored, so the pushed bills keep their marks; those without a
        // server id count as in doubt on the next run.
        if (!answer.isOk()) {
            if (!answer.msg.isEmpty())
                showToast(answer.shownMessage());
            co_return;
        }
        // The server has accepted the bills, so the following passes send an empty list and just
        // pull.
        pushed = Json::array();
        // Data of another kind ends the whole sync (logged by syncAll).
        if (!answer.data.is_null() && !answer.data.is_object())
            throw TypeError(QStringLiteral("The sync answer's data is not a map"));

        bool pulled = false;
        try {
            pulled = applyPage(SyncAllAnswer::read(answer.data), bookTime == 0, pushedRids);
        } catch (const std::exception &error) {
            reportPageFailure(error);
            co_return;
        }
        // More pages may wait, and the bills in doubt have to wait with them: their server copies
        // could be on any of those.
        if (!pulled)
            continue;
        if (inDoubt.isEmpty())
            co_return;
        // Everything is in: what is still unnamed never reached the server.
        QList<qint64> again;
        // Emptying inDoubt while handing it over makes this second sending happen at most once;
        // the next time everything is pulled, the loop ends above.
        pushed = pushList(&again, {{}, std::exchange(inDoubt, {})});
        if (pushed.empty())
            co_return;
        // Added to the earlier ids, so that the clean-up in processSBills covers the bills of both
        // sendings.
        pushedRids.append(again);
    }
}

// Merges one answer and returns true when no further page is expected. That is judged by the
// number of bills received, including those dropped here, because it is the server's page that was
// full or not. Errors are thrown on to syncLoop, which reports them.
bool ShareBookManager::applyPage(const SyncAllAnswer &page, bool completeBookList, const QList<qint64> &pushedRids)
{
    const Json &bills = page.bills;
    const Json &books = page.books;
    if (bills.empty() && books.empty())
        return true;
    if (!page.invalidTypes.isEmpty()) {
        // Counts the changed rows over all chunks, so the reload and the announcement are left out
        // when none of the named categories exists locally.
        qint64 changed = 0;
        forChunks<QString>(page.invalidTypes, [&changed](const QString &marks, const SqlArgs &args) {
            changed += DB::instance().sql().execute(
                QStringLiteral("UPDATE bill_type SET del = 3 WHERE sTid IN (%1)").arg(marks), args);
        });
        if (changed > 0) {
            announceTable(QStringLiteral("bill_type"));
            BillTypeManager::instance().reload();
        }
    }
    // Books go first: processSBooks commits and reloads the managers, so the bills after it find
    // books, categories, tags and members that arrived in this same answer.
    if (!books.empty()) {
        QList<SBook> records;
        for (const Json &book : books)
            records.append(SBook::fromJson(book));
        processSBooks(records, completeBookList);
    }
    if (!bills.empty()) {
        QList<SBill> records;
        records.reserve(qsizetype(bills.size()));
        for (const Json &bill : bills)
            records.append(SBill::fromJson(bill));
        QList<SBill> kept;
        kept.reserve(records.size());
        // Remembers the book ids already looked up in vain. A page with 300 bills of one unknown
        // book then asks the manager once.
        QSet<QString> missing;
        for (SBill &bill : records) {
            // A bill without a book id, or of a book not known here, has no place in the database
            // and is dropped before the merge.
            if (!bill.bookId)
                continue;
            if (missing.contains(*bill.bookId))
                continue;
            if (!BookManager::instance().bookOfSBid(bill.bookId)) {
                missing.insert(*bill.bookId);
                continue;
            }
            kept.append(std::move(bill));
        }
        processSBills(kept, pushedRids);
    }
    // A full page means more may wait.
    return qsizetype(bills.size()) < ApisBook::kSyncPageSize;
}

// Awaits the managers that the merge looks up books, categories, members, tags and accounts in. A
// merge that ran before they are ready could take known records for new ones.
QCoro::Task<> ShareBookManager::loadMergeManagers()
{
    co_await KVManager::instance().init();
    co_await BookManager::instance().init();
    co_await BillTypeManager::instance().init();
    co_await MemberManager::instance().init();
    co_await TagManager::instance().init();
    co_await CashManager::instance().init();
}

void ShareBookManager::reportPageFailure(const std::exception &error) const
{
    logError(QStringLiteral("ShareBook 同步账单"), error);
    // An AppException brings a text to show to the user. Other errors get a general toast, and
    // their details go to the log alone.
    const auto *text = dynamic_cast<const AppException *>(&error);
    if (!text) {
        showToast(translate(QStringLiteral("账单同步失败")));
        return;
    }
    // A handler set in failureTip_ replaces the dialog and receives the text untranslated.
    if (failureTip_) {
        failureTip_(text->message());
        return;
    }
    // Not awaited, so the sync can end and release its lock while the dialog is still open.
    QCoro::Task<> shown = showTipDialog(translate(QStringLiteral("账单同步失败")), translate(text->message()));
    Q_UNUSED(shown);
}

// Applies one page of bills in one transaction: finds the local rows concerned, writes each bill,
// removes sent copies that were replaced, and moves the sync times. `pushedRids` names the rows
// sent by this run.
void ShareBookManager::processSBills(const QList<SBill> &bills, const QList<qint64> &pushedRids)
{
    if (bills.isEmpty())
        return;
    SqlConnection &sql = DB::instance().sql();
    PageRows rows;
    QStringList ids;
    QStringList sids;
    for (const SBill &bill : bills) {
        ids.append(bill.id);
        if (bill.sid && !bill.sid->isEmpty())
            sids.append(*bill.sid);
    }
    // One query for the page, every id bound on its own.
    QString match = QStringLiteral("SELECT rid, sRid, cRid, sBid FROM bill_record WHERE sRid IN (%1)")
                        .arg(placeholders(ids.size()));
    SqlArgs matchArgs = argsOf(ids);
    // Rows that were sent without a server id can be found by client id alone; this part is left
    // out when the page carries none.
    if (!sids.isEmpty()) {
        match += QStringLiteral(" OR cRid IN (%1)").arg(placeholders(sids.size()));
        matchArgs.append(argsOf(sids));
    }
    for (const SqlRow &row : sql.rawQuery(match, matchArgs)) {
        const qint64 rid = row.integer(QStringLiteral("rid"));
        const QString sRid = row.optText(QStringLiteral("sRid")).value_or(QString());
        const QString cRid = row.optText(QStringLiteral("cRid")).value_or(QString());
        const std::optional<QString> sBid = row.optText(QStringLiteral("sBid"));
        if (!sRid.isEmpty())
            rows.bySRid[sRid].append(rid);
        // A client id names a bill within its shared book only: a bill that
        // left the book keeps its id and must never be taken for the copy.
        if (!cRid.isEmpty() && sBid && !sBid->isEmpty())
            rows.byCRid[PageRows::clientKey(*sBid, cRid)].append(rid);
    }
    // New rows take their ids here, so that their links can name them in the
    // same batch; nothing else writes between this read and the commit.
    const QList<SqlRow> highest = sql.rawQuery(
        QStringLiteral("SELECT MAX(IFNULL((SELECT seq FROM sqlite_sequence WHERE name = 'bill_record'), 0), "
                       "IFNULL((SELECT MAX(rid) FROM bill_record), 0)) AS top"));
    // The larger of the sequence counter and the highest rid, plus one. With a counter of 120 and
    // a highest rid of 118 the next row gets 121, so the ids of deleted bills 119 and 120 are not
    // given out again.
    rows.nextRid = (highest.isEmpty() ? 0 : highest.first().optInteger(QStringLiteral("top")).value_or(0)) + 1;

    SqlBatch batch = sql.batch();
    // The latest change time for each book on this page. Bills that processSBill then skips count
    // as well, so a bill that cannot be applied does not hold the sync time back and is not the
    // reason for pulling the page again.
    QHash<QString, qint64> pageTimes;
    for (const SBill &bill : bills) {
        if (!bill.bookId)
            continue;
        const qint64 updated = millisOf(bill.updatedAt);
        const auto time = pageTimes.find(*bill.bookId);
        if (time == pageTimes.end())
            pageTimes.insert(*bill.bookId, updated);
        else if (updated > *time)
            *time = updated;
        processSBill(batch, bill, rows);
    }

    // The copies pushed by this run that are still marked: their server
    // versions arrived as rows of their own. Other marked rows (saved while
    // the page was applied, or not pushable) stay for the next run.
    const QString superseded
        = QStringLiteral("rid IN (%1) AND unsync=1 AND sBid IS NOT NULL AND IFNULL((SELECT T.del FROM bill_type AS T "
                         "WHERE T.tid=bill_record.tid), 0) != 3");
    // The links go before the bills: both link deletions find their rows through bill_record and
    // would match nothing once the bills are gone.
    forChunks<qint64>(pushedRids, [&batch, &superseded](const QString &marks, const SqlArgs &args) {
        const QString where = superseded.arg(marks);
        batch.execute(QStringLiteral("DELETE FROM bill_tag_rel WHERE billId IN (SELECT rid FROM bill_record WHERE %1)")
                          .arg(where),
                      args);
        batch.execute(
            QStringLiteral("DELETE FROM bill_member_rel WHERE billId IN (SELECT rid FROM bill_record WHERE %1)")
                .arg(where),
            args);
        batch.execute(QStringLiteral("DELETE FROM bill_record WHERE %1").arg(where), args);
    });
    // In the same transaction as the bills, so a page that fails to commit leaves the old time and
    // is asked for again.
    for (auto time = pageTimes.cbegin(); time != pageTimes.cend(); ++time) {
        if (!time.key().isEmpty())
            batch.execute(QStringLiteral("UPDATE bill_book SET syncTime = ? WHERE sBid = ?"), {time.value(), time.key()});
    }
    // The member links go in the page's own transaction: a page is applied
    // whole, its bills never without their links.
    batch.execute(QStringLiteral("DELETE FROM bill_member_rel WHERE billId NOT IN (SELECT rid FROM bill_record)"));
    // The announcements and the reload follow the commit, so that whoever reads the tables in
    // response sees the new page.
    batch.commit();

    announceTable(QStringLiteral("bill_member_rel"));
    // Also brings the new sync times into shareBooks(), where the next pass of syncLoop reads
    // them.
    BookManager::instance().reload();
    AppEventBus::instance().post(EventBill {BillChange::broad, {}});
    announceTable(QStringLiteral("bill_record"));
}

// Queues the statements for one received bill and keeps `rows` in step with them. Gives true when
// the bill was written or deleted, false when it was skipped as unusable, and nothing when its
// book is unknown. The managers serve to turn server ids into local ones.
std::optional<bool> ShareBookManager::processSBill(SqlBatch &batch, const SBill &bill, PageRows &rows)
{
    // Handled before the other checks, since a deletion needs no readable date, category or kind.
    // take() also removes the rows from the maps, so a later record on the page does not update a
    // row that is gone.
    if (bill.isDel) {
        // A local copy still waiting for its server id goes as well.
        QList<qint64> deleted = rows.bySRid.take(bill.id);
        if (bill.sid && !bill.sid->isEmpty() && bill.bookId)
            deleted.append(rows.byCRid.take(PageRows::clientKey(*bill.bookId, *bill.sid)));
        for (const qint64 rid : std::as_const(deleted)) {
            batch.execute(QStringLiteral("DELETE FROM bill_member_rel WHERE billId = ?"), {rid});
            batch.execute(QStringLiteral("DELETE FROM bill_tag_rel WHERE billId = ?"), {rid});
            batch.execute(QStringLiteral("DELETE FROM bill_record WHERE rid = ?"), {rid});
        }
        return true;
    }
    // Already checked by applyPage; here the book's local id and server id are needed for the row.
    const std::optional<BillBookBean> book = BookManager::instance().bookOfSBid(bill.bookId);
    if (!book)
        return std::nullopt;
    if (!bill.dateReadable) {
        logError(QStringLiteral("ShareBook 跳过时间无效的账单"),
                 QStringLiteral("sRid=%1, sBid=%2").arg(bill.id, bill.bookId.value_or(QString())),
                 QStringLiteral("ShareBookManager::processSBill"));
        return false;
    }

    // The category is looked up by its server id within the book. If that fails, the text is read
    // as a local number: "27" gives 27, while other text gives 0 and the bill is skipped below.
    qint64 tid = 0;
    if (const std::optional<BillTypeBean> type
        = bill.type ? BillTypeManager::instance().typeOfSTid(*bill.type, book->sBid) : std::nullopt)
        tid = type->tid.value_or(0);
    else
        tid = bill.type ? bill.type->trimmed().toLongLong() : 0;
    if (tid == 0)
        return false;

    if (!isSupportedShareBillIncome(bill.income)) {
        logError(QStringLiteral("ShareBook 跳过非法账单类型"),
                 QStringLiteral("sRid=%1, cRid=%2, sBid=%3, income=%4")
                     .arg(bill.id, bill.sid.value_or(QString()), bill.bookId.value_or(QString()))
                     .arg(bill.income),
                 QStringLiteral("ShareBookManager::processSBill"));
        return false;
    }

    // An account unknown here leaves the bill without one; the bill itself is kept.
    const auto cashOf = [](const std::optional<QString> &sCid) -> std::optional<qint64> {
        if (!sCid || sCid->isEmpty())
            return std::nullopt;
        const std::optional<CashBean> cash = CashManager::instance().cashOfSCid(*sCid);
        return cash ? cash->cid : std::nullopt;
    };
    // 0 stands for a member not known here.
    const auto midOf = [](const QString &sMid) -> qint64 {
        const std::optional<MemberBean> member = MemberManager::instance().memberWithSMid(sMid);
        return member ? member->mid.value_or(0) : 0;
    };

    // The server sends either a JSON object with shares and settlements or the plain server id of
    // one member. Both are turned into local ids; without a usable result the column stays empty.
    std::optional<QString> members;
    if (bill.member && !bill.member->isEmpty()) {
        Json decoded = BoundedJson::parseOrderedOrDiscarded(bill.member->toStdString());
        if (decoded.is_discarded()) {
            // Text that is no JSON is taken as a single server id, and an unknown one is dropped.
            if (const qint64 mid = midOf(*bill.member); mid > 0)
                members = QString::number(mid);
        } else if (decoded.is_object()) {
            Json shares = Json::array();
            Json settles = Json::array();
            // A missing or non-text "sMid" reads as an empty id instead of throwing, so one odd
            // entry does not stop the page.
            const auto serverMid = [](const Json &entry) {
                const auto sMid = entry.find("sMid");
                return sMid != entry.end() && sMid->is_string() ? QString::fromStdString(sMid->get<std::string>())
                                                                : QString();
            };
            if (const auto list = decoded.find("members"); list != decoded.end() && list->is_array()) {
                for (const Json &entry : *list) {
                    BillMember share = BillMember::fromJson(entry);
                    // Overwrites the id from the JSON with the local one. An unknown member keeps
                    // the share with id 0, so the entry stays in the list.
                    share.mid = midOf(serverMid(entry));
                    shares.push_back(share.toJson());
                }
            }
            if (const auto list = decoded.find("settles"); list != decoded.end() && list->is_array()) {
                for (const Json &entry : *list) {
                    MemberSettle settle = MemberSettle::fromJson(entry);
                    settle.mid = midOf(serverMid(entry));
                    settles.push_back(settle.toJson());
                }
            }
            if (!shares.empty() || !settles.empty()) {
                // Replaces the two lists inside the decoded object, which keeps its other keys as
                // received. An empty list of settlements is removed rather than written.
                decoded["members"] = std::move(shares);
                if (settles.empty())
                    decoded.erase("settles");
                else
                    decoded["settles"] = std::move(settles);
                members = QString::fromStdString(decoded.dump());
            }
        }
    }

    std::optional<QString> payer;
    if (bill.payer && !bill.payer->isEmpty()) {
        // An unknown payer is left out, since an id of 0 would name nobody.
        if (const qint64 mid = midOf(*bill.payer); mid > 0)
            payer = QString::number(mid);
    }

    // Server ids of tags become local ones; a tag not known here is dropped from the bill. The ids
    // serve twice, for the text column and for the link rows at the end.
    QList<qint64> tagIds;
    if (bill.tags && !bill.tags->isEmpty()) {
        for (const QString &sTagId : bill.tags->split(QLatin1Char(','))) {
            const std::optional<TagBean> tag = TagManager::instance().tagOfSTagId(sTagId);
            if (tag && tag->tagId)
                tagIds.append(*tag->tagId);
        }
    }
    QStringList tagTexts;
    for (const qint64 tagId : std::as_const(tagIds))
        tagTexts.append(QString::number(tagId));

    // A user id is turned into a member of this book, since one user can have a separate member
    // row in each shared book.
    const auto memberOfUser = [&book](const std::optional<qint64> &user) -> std::optional<qint64> {
        const std::optional<MemberBean> member
            = MemberManager::instance().memberWithUserId(user.value_or(0), book->sBid.value_or(QString()));
        return member ? member->mid : std::nullopt;
    };

    BillBean row;
    row.bid = book->bid;
    row.tid = tid;
    row.cid = cashOf(bill.cash);
    row.toCid = cashOf(bill.toCash);
    row.income = int(bill.income);
    row.billTime = bill.date;
    row.remark = bill.remark;
    row.photos = bill.photos;
    row.createTime = bill.createdAt;
    row.modifyTime = bill.updatedAt;
    row.members = BillMembersConverter::instance().decode(members);
    // With a net amount of 80 and a discount of 20, setAmount below receives 100.
    row.discount = bill.discount;
    row.sBid = book->sBid;
    row.sRid = bill.id;
    // No tags are stored as NULL, not as an empty text.
    row.tags = tagTexts.isEmpty() ? std::nullopt : std::optional<QString>(tagTexts.join(QLatin1Char(',')));
    // Only true is stored; false and a missing value both become NULL. The same holds for the next
    // field.
    row.excludeBudget = bill.budgetOut == true ? std::optional<bool>(true) : std::nullopt;
    row.noStatistics = bill.reckonOut == true ? std::optional<bool>(true) : std::nullopt;
    row.updator = memberOfUser(bill.updatedBy);
    row.creator = memberOfUser(bill.creator);
    row.payer = payer;
    // The server keeps the net amount; the gross one goes in so that the
    // stored amount is the server's again.
    row.setAmount(bill.amount + bill.discount.value_or(0.0), std::nullopt, false);
    row.normalizeMembers();

    SqlRecord values = BillDao::toRow(row);
    // The local id must not be overwritten when an existing row is updated; a new row gets its own
    // id prepended further down.
    values.removeIf([](const SqlField &field) { return field.column == QLatin1String("rid"); });
    if (bill.unreadableAmount) {
        // Kept as it came, as bytes that no column affinity turns into a
        // number: shown as "--" and left out of every sum, never an amount
        // of 0.
        for (SqlField &field : values) {
            // The figures derived from the amount are emptied along with it, so nothing beside the
            // raw text suggests a value.
            if (field.column == QLatin1String("amount"))
                field.value = SqlValue(bill.unreadableAmount->toUtf8());
            else if (field.column == QLatin1String("payAmount") || field.column == QLatin1String("currencyAmount")
                     || field.column == QLatin1String("discount"))
                field.value = SqlValue();
        }
    }

    // The server id decides first. The client id is tried when no row has the server id, which is
    // how a bill sent from here meets its server copy for the first time.
    QList<qint64> targets;
    if (rows.bySRid.contains(bill.id))
        targets = rows.bySRid.value(bill.id);
    else if (bill.sid && rows.byCRid.contains(PageRows::clientKey(book->sBid.value_or(QString()), *bill.sid)))
        targets = rows.byCRid.take(PageRows::clientKey(book->sBid.value_or(QString()), *bill.sid));

    // Unknown under both ids, so a new row is made. Its id is set explicitly because the link rows
    // below need it before the batch runs.
    if (targets.isEmpty()) {
        const qint64 rid = rows.nextRid++;
        SqlRecord inserted = values;
        inserted.prepend(SqlField {QStringLiteral("rid"), rid});
        batch.insert(QStringLiteral("bill_record"), inserted);
        targets.append(rid);
    } else {
        // Usually one row, but several can share an id and all of them take the received values.
        for (const qint64 rid : std::as_const(targets)) {
            batch.update(QStringLiteral("bill_record"), values, QStringLiteral("rid = ?"), {rid});
            // The links follow the received bill exactly; the members' are
            // rebuilt after the commit.
            batch.execute(QStringLiteral("DELETE FROM bill_tag_rel WHERE billId = ?"), {rid});
            batch.execute(QStringLiteral("DELETE FROM bill_member_rel WHERE billId = ?"), {rid});
        }
    }
    // A second record of this bill on the same page now finds the row by its server id and updates
    // it instead of inserting another.
    rows.bySRid.insert(bill.id, targets);
    // Written into the same batch as the bill. The old links of updated rows were deleted just
    // above, so those left afterwards match the received lists.
    for (const qint64 rid : std::as_const(targets)) {
        if (row.members)
            MemberManager::addServerMemberRels(batch, rid, *row.members,
                                               bill.unreadableAmount ? 0.0 : row.amount.value_or(0.0));
        for (const qint64 tagId : std::as_const(tagIds))
            batch.execute(QStringLiteral("INSERT OR IGNORE INTO bill_tag_rel (billId, tagId) VALUES (?, ?)"),
                          {rid, tagId});
    }
    return true;
}

// ---- books ----

QCoro::Task<bool> ShareBookManager::syncBooks(bool refresh)
{
    // Waits for a running sync loop, and keeps a new one from starting until the answer has been
    // merged.
    const AsyncMutex::Guard guard = co_await syncLock_.lock();
    const bool merged = co_await syncBooksLocked(refresh);
    co_return merged;
}

// Expects the caller to hold syncLock_. Gives false after a refused request or a failed merge,
// each with a toast; an answer without books is a success.
QCoro::Task<bool> ShareBookManager::syncBooksLocked(bool refresh)
{
    // A refresh asks from 0 and gets the complete list. Passing `refresh` on to processSBooks then
    // allows it to remove the books missing from that list.
    const qint64 time = refresh ? 0 : KVManager::instance().read<qint64>(kLastUpdateKey).value_or(0);
    const ResponseBean answer = co_await ApisBook::queryBooks(time);
    if (!answer.isOk()) {
        showToast(answer.shownMessage());
        co_return false;
    }
    try {
        processSBooks(readBookList(answer.data), refresh);
        co_return true;
    } catch (const std::exception &error) {
        showToast(translate(QStringLiteral("同步共享账本失败，请重试")));
        logError(QStringLiteral("ShareBook 同步账本"), error);
    }
    co_return false;
}

// Merges the received books in one transaction. With `refresh` the list counts as complete, so
// shared books missing from it are deleted; an empty list then removes them all.
void ShareBookManager::processSBooks(const QList<SBook> &books, bool refresh)
{
    SqlConnection &sql = DB::instance().sql();
    SqlBatch batch = sql.batch();
    // Taken before the merge, so the comparison below covers the books that were known locally
    // beforehand.
    QList<BillBookBean> before = BookManager::instance().shareBooks();
    if (!books.isEmpty()) {
        // The next free category id, carried from book to book through the callback. Rows in the
        // open batch are not yet known to the manager, so asking it again would give the same
        // number twice. Starting at 40, a book with three new categories uses 40 to 42 and the
        // next begins at 43.
        qint64 nextTid = BillTypeManager::instance().getNextTid();
        qint64 latest = 0;
        for (const SBook &book : books) {
            processSBook(book, &batch, std::nullopt, nextTid, [&nextTid](qint64 next) { nextTid = next; });
            latest = std::max(latest, millisOf(book.updatedAt));
        }
        // Written in the same transaction as the books, so the time does not move past changes
        // that were not stored. Without received books the old time stays.
        batch.execute(QStringLiteral("INSERT INTO app_kv (`key`, `value`) VALUES (?, ?) "
                                     "ON CONFLICT(`key`) DO UPDATE SET `value` = excluded.`value`"),
                      {kLastUpdateKey, QString::number(latest)});
    }
    bool currentRemoved = false;
    if (refresh) {
        QSet<QString> received;
        for (const SBook &book : books)
            received.insert(book.id);
        const qint64 current = BookManager::instance().currentBid();
        for (const BillBookBean &book : std::as_const(before)) {
            const QString sBid = book.sBid.value_or(QString());
            // A book without a server id cannot be compared with the list and is left alone.
            if (sBid.isEmpty() || received.contains(sBid))
                continue;
            processDelBook(sBid, &batch);
            currentRemoved = currentRemoved || book.bid == current;
        }
    }
    // Clears the links of tags deleted above. Done once here, since processSBook leaves it to the
    // owner of the batch.
    batch.execute(QStringLiteral("DELETE FROM bill_tag_rel WHERE tagId NOT IN (SELECT tagId FROM tag)"));
    batch.commit();
    // Waits until the commit, so the current book does not change if the transaction fails.
    if (currentRemoved)
        BookManager::instance().setCurrentBid(kFirstLocalBookId);

    // The managers still hold the state before the merge; the bill merge that may follow looks up
    // the new ids in them.
    TagManager::instance().reload();
    QCoro::Task<> cashes = CashManager::instance().reload();
    Q_UNUSED(cashes);
    BookManager::instance().reload();
    BillTypeManager::instance().reload();
    MemberManager::instance().reload();
    KVManager::instance().reload();
    announceTable(QStringLiteral("bill_book"));
}

// Brings one book with its members, account groups, accounts, tags and categories to the server's
// state. Given a batch, it only adds statements, and the caller commits and reloads; without one
// it opens, commits and reloads itself. `preferSBid`, when not empty, replaces the id of the
// received book. `startTid` and `tidAdded` keep the category numbers of several books apart.
void ShareBookManager::processSBook(const SBook &book, SqlBatch *batch, std::optional<QString> preferSBid,
                                    std::optional<qint64> startTid, std::function<void(qint64)> tidAdded)
{
    std::optional<SqlBatch> own;
    if (!batch) {
        own.emplace(DB::instance().sql().batch());
        batch = &*own;
    }
    const QString id = preferSBid && !preferSBid->isEmpty() ? *preferSBid : book.id;
    // Does nothing when the batch belongs to the caller. Called on both ways out, after a deletion
    // and after a merge.
    const auto finish = [&] {
        if (!own)
            return;
        own->execute(QStringLiteral("DELETE FROM bill_tag_rel WHERE tagId NOT IN (SELECT tagId FROM tag)"));
        own->commit();
        MemberManager::instance().reload();
        BillTypeManager::instance().reload();
        QCoro::Task<> cashes = CashManager::instance().reload();
        Q_UNUSED(cashes);
        TagManager::instance().reload();
        announceTable(QStringLiteral("bill_book"));
        CashManager::instance().debounceLoad();
    };

    if (book.isDel) {
        const std::optional<BillBookBean> local = BookManager::instance().bookOfSBid(id);
        if (local && local->bid == BookManager::instance().currentBid())
            BookManager::instance().setCurrentBid(kFirstLocalBookId);
        // The batch is passed on even when it was opened here, so processDelBook does not commit;
        // finish() does.
        processDelBook(id, batch);
        finish();
        return;
    }

    // Members: none received changes none.
    if (book.members && !book.members->isEmpty()) {
        QStringList kept;
        for (const MemberBean &member : *book.members) {
            const QString sMid = member.sMid.value_or(QString());
            // Throwing leaves the batch uncommitted, so a book with such a member changes nothing
            // at all.
            if (sMid.isEmpty())
                throw TypeError(QStringLiteral("A member of the shared book has no server id"));
            kept.append(sMid);
            const std::optional<MemberBean> local = MemberManager::instance().memberWithSMid(sMid);
            if (local && local->mid.value_or(0) > 0) {
                // The update leaves `name` alone and refreshes the server's name in sName, so a
                // name changed locally survives. A new row starts with the server's name in both.
                batch->execute(QStringLiteral("UPDATE member SET sName = ?, sImage = ?, userId = ?, sBid = ? WHERE sMid = ?"),
                               {member.sName, member.sImage, member.userId, member.sBid, sMid});
            } else {
                batch->insert(QStringLiteral("member"), {{QStringLiteral("name"), member.sName.value_or(member.name)},
                                                         {QStringLiteral("sName"), member.sName},
                                                         {QStringLiteral("sImage"), member.sImage},
                                                         {QStringLiteral("userId"), member.userId},
                                                         {QStringLiteral("sBid"), member.sBid},
                                                         {QStringLiteral("sMid"), sMid}});
            }
        }
        // Inside the condition on purpose: an answer without members would otherwise delete all
        // members of the book.
        deleteMissing(*batch, QStringLiteral("member"), QStringLiteral("sMid"), id, kept);
    }

    // Account groups.
    {
        QStringList kept;
        // Unlike the members, a missing list counts as empty here, so the deletion after the loop
        // removes all groups of the book. Accounts and tags are treated the same way.
        for (const CashGroupBean &group : book.cashGroups.value_or(QList<CashGroupBean>())) {
            const QString sCgid = group.sCgid.value_or(QString());
            if (sCgid.isEmpty())
                continue;
            kept.append(sCgid);
            const SqlRecord values {{QStringLiteral("name"), group.name},
                                    {QStringLiteral("icon"), group.icon},
                                    {QStringLiteral("sCgid"), sCgid},
                                    {QStringLiteral("sBid"), id}};
            const QList<CashGroupBean> &groups = CashManager::instance().cashGroups();
            const auto local = std::find_if(groups.cbegin(), groups.cend(),
                                            [&sCgid](const CashGroupBean &known) { return known.sCgid == sCgid; });
            writeByLocalId(*batch, QStringLiteral("cash_group"), QStringLiteral("cgid"),
                           local != groups.cend() ? local->cgid : std::nullopt, values);
        }
        deleteMissing(*batch, QStringLiteral("cash_group"), QStringLiteral("sCgid"), id, kept);
    }

    // Accounts, and the bills that lose a deleted one.
    {
        QStringList kept;
        for (const CashBean &cash : book.cashes.value_or(QList<CashBean>())) {
            const QString sCid = cash.sCid.value_or(QString());
            if (sCid.isEmpty())
                throw TypeError(QStringLiteral("An account of the shared book has no server id"));
            kept.append(sCid);
            SqlRecord values {{QStringLiteral("name"), cash.name}, {QStringLiteral("amount"), cash.amount}};
            values += CashDao::cardRow(cash);
            // ctid starts at 0 and is filled in by a statement below, because a group new in this
            // batch has no local id yet.
            values += {{QStringLiteral("sCid"), sCid},
                       {QStringLiteral("sCgid"), cash.sCgid},
                       {QStringLiteral("sBid"), id},
                       {QStringLiteral("customIcon"), cash.customIcon},
                       {QStringLiteral("customColor"), cash.customColor},
                       {QStringLiteral("isCredit"), cash.isCredit ? 1 : 0},
                       {QStringLiteral("ctid"), 0}};
            const std::optional<CashBean> local = CashManager::instance().cashOfSCid(sCid);
            // A new account counts in the net assets.
            writeByLocalId(*batch, QStringLiteral("cash"), QStringLiteral("cid"), local ? local->cid : std::nullopt,
                           values, {{QStringLiteral("reckon"), 1}});
        }
        // Has to run before the next statement, which finds the bills that lost their account by
        // looking at the accounts left in the table.
        deleteMissing(*batch, QStringLiteral("cash"), QStringLiteral("sCid"), id, kept);
        batch->execute(QStringLiteral("UPDATE bill_record SET cid = NULL WHERE sBid = ? AND cid IS NOT NULL "
                                      "AND cid NOT IN (SELECT cid FROM cash WHERE sBid = ?)"),
                       {id, id});
        // Resolves the group of an account through its server id once the groups are in the table.
        // An account without a matching group gets 0.
        batch->execute(QStringLiteral("UPDATE cash set ctid=IFNULL((SELECT cash_group.cgid FROM cash_group WHERE "
                                      "cash_group.sCgid=cash.sCgid LIMIT 1), 0) WHERE sCid IS NOT NULL"));
    }

    // Tags, and the bills' lists of them.
    {
        QStringList kept;
        for (const TagBean &tag : book.tags.value_or(QList<TagBean>())) {
            const QString sTagId = tag.sTagId.value_or(QString());
            kept.append(sTagId);
            const SqlRecord values {{QStringLiteral("name"), tag.name},
                                    {QStringLiteral("type"), 1},
                                    {QStringLiteral("del"), tag.del},
                                    {QStringLiteral("sort"), tag.sort},
                                    {QStringLiteral("color"), ColorConverter::instance().encode(tag.color)},
                                    {QStringLiteral("sBid"), tag.sBid},
                                    {QStringLiteral("sTagId"), sTagId},
                                    {QStringLiteral("spTagId"), tag.spTagId}};
            const std::optional<TagBean> local = TagManager::instance().tagOfSTagId(sTagId);
            writeByLocalId(*batch, QStringLiteral("tag"), QStringLiteral("tagId"), local ? local->tagId : std::nullopt,
                           values);
        }
        deleteMissing(*batch, QStringLiteral("tag"), QStringLiteral("sTagId"), id, kept);
        // Rebuilds the tag list of each bill from the tags that are left. With "3,7,9" and tag 7
        // deleted the result is "3,9"; the added commas keep 7 from matching 17. If none is left,
        // group_concat gives NULL. ?1 is used twice but bound once.
        batch->execute(QStringLiteral("UPDATE bill_record SET tags = (SELECT group_concat(tagId, ',') FROM (SELECT "
                                      "T.tagId FROM tag AS T WHERE T.sBid = ?1 AND (',' || bill_record.tags || ',') "
                                      "LIKE ('%,' || T.tagId || ',%') ORDER BY T.tagId)) "
                                      "WHERE sBid = ?1 AND tags IS NOT NULL AND tags != ''"),
                       {id});
    }

    // Categories: known server ids keep their local ids, new ones count up.
    QHash<QString, qint64> tidOf;
    std::optional<QString> typesText;
    if (book.types && !book.types->isEmpty()) {
        const Json list = BoundedJson::parseOrdered(book.types->toStdString());
        if (list.is_array()) {
            QList<SBillType> records;
            for (const Json &element : list) {
                if (!element.is_object())
                    throw TypeError(QStringLiteral("A category of the shared book is not a map"));
                SBillType type = SBillType::formJson(element);
                // Entries without a server id are dropped here, which is what allows the loops
                // below to read type.s without a check.
                if (type.s)
                    records.append(std::move(type));
            }
            qint64 next = startTid ? *startTid : BillTypeManager::instance().getNextTid();
            QSet<QString> known;
            for (const SBillType &type : std::as_const(records)) {
                if (tidOf.contains(*type.s))
                    continue;
                // A known category keeps its local id, because the bills refer to it by that
                // number.
                if (const std::optional<BillTypeBean> local = BillTypeManager::instance().typeOfSTid(*type.s, id);
                    local && local->tid) {
                    tidOf.insert(*type.s, *local->tid);
                    known.insert(*type.s);
                    continue;
                }
                // New categories take consecutive numbers, and the caller is told the next free
                // one after each.
                tidOf.insert(*type.s, next);
                ++next;
                if (tidAdded)
                    tidAdded(next);
            }
            QStringList listed;
            for (const SBillType &type : std::as_const(records)) {
                const qint64 tid = tidOf.value(*type.s);
                std::optional<qint64> fatherTid;
                std::optional<QString> spTid = type.f;
                if (type.f && !type.f->isEmpty()) {
                    // A parent missing from the received list gives no local parent and also
                    // clears the parent's server id, so the category stands on its own at the top
                    // level.
                    if (tidOf.contains(*type.f))
                        fatherTid = tidOf.value(*type.f);
                    else
                        spTid.reset();
                }
                const SqlRecord values {
                    {QStringLiteral("name"), type.n},
                    {QStringLiteral("icon"), type.p},
                    {QStringLiteral("income"), type.i},
                    {QStringLiteral("extend1"), type.e ? std::optional<QString>(QString::number(*type.e)) : std::nullopt},
                    {QStringLiteral("extend2"), type.b ? std::optional<QString>(QString::number(*type.b)) : std::nullopt},
                    {QStringLiteral("spTid"), spTid},
                    {QStringLiteral("sBid"), id},
                    {QStringLiteral("sTid"), *type.s},
                    {QStringLiteral("tid"), tid},
                    {QStringLiteral("fatherTid"), fatherTid}};
                // `known` tells the rows to update from those to insert; tidOf cannot, since it
                // holds both by now.
                if (known.contains(*type.s))
                    batch->update(QStringLiteral("bill_type"), values, QStringLiteral("tid = ?"), {tid});
                else
                    batch->insert(QStringLiteral("bill_type"), values);
                // The book row stores its categories in received order as text, such as
                // "12,15,40".
                listed.append(QString::number(tid));
            }
            if (!listed.isEmpty())
                typesText = listed.join(QLatin1Char(','));
        }
    }
    {
        // Removes the book's categories that were not received. One marked del = 3 stays as long
        // as a bill uses it, since pushList recognises the bills to hold back by that mark.
        QList<qint64> mapped(tidOf.cbegin(), tidOf.cend());
        SqlArgs args {id};
        args.append(argsOf(mapped));
        const QString notMapped
            = mapped.isEmpty() ? QStringLiteral("1") : QStringLiteral("tid NOT IN (%1)").arg(placeholders(mapped.size()));
        batch->execute(QStringLiteral("DELETE FROM bill_type WHERE sBid = ? AND %1 AND NOT (IFNULL(del, 0) = 3 AND "
                                      "EXISTS (SELECT 1 FROM bill_record AS B WHERE B.tid = bill_type.tid))")
                           .arg(notMapped),
                       args);
    }

    // The book row, found by its server id.
    const std::optional<QString> layout
        = book.layout && !book.layout->isEmpty() ? book.layout : std::optional<QString>();
    // Shared by the update and the insert that follow, so both write the same columns. A book
    // without a name is stored as "?".
    const SqlRecord values {{QStringLiteral("name"), book.name.value_or(QStringLiteral("?"))},
                            {QStringLiteral("customIcon"), book.background},
                            {QStringLiteral("foreColor"), ColorConverter::instance().encode(book.foreColor)},
                            {QStringLiteral("types"), typesText},
                            {QStringLiteral("extend1"), layout},
                            {QStringLiteral("extend2"), QString::number(book.startDay)},
                            {QStringLiteral("bookType"), book.isAa ? std::optional<qint64>(1) : std::nullopt},
                            {QStringLiteral("createTime"), millisOf(book.createdAt)},
                            {QStringLiteral("modifyTime"), millisOf(book.updatedAt)},
                            {QStringLiteral("modifiedBy"), book.updatedBy},
                            {QStringLiteral("sMids"), book.sMids()},
                            {QStringLiteral("ownerUser"), book.ownerUser}};
    // Changes nothing if the book is new, and then the insert below applies. If the row exists,
    // the insert's NOT EXISTS stops it, so repeating the merge makes no second row.
    batch->update(QStringLiteral("bill_book"), values, QStringLiteral("sBid = ?"), {id});
    SqlRecord inserted = values;
    inserted.append({QStringLiteral("sBid"), id});
    SqlArgs insertArgs = recordValues(inserted);
    // The server id is bound twice: as the value of the sBid column and, last, for the NOT EXISTS
    // test.
    insertArgs.append(id);
    QStringList columns;
    for (const SqlField &field : std::as_const(inserted))
        columns.append(quotedIdentifier(field.column));
    batch->execute(QStringLiteral("INSERT INTO bill_book (%1) SELECT %2 WHERE NOT EXISTS "
                                  "(SELECT 1 FROM bill_book WHERE sBid = ?)")
                       .arg(columns.join(QStringLiteral(", ")), placeholders(inserted.size())),
                   insertArgs);
    // Follows the book's insertion, because a new book gets its local bid there and its accounts
    // cannot be tied to it earlier.
    batch->execute(QStringLiteral("UPDATE cash SET bid=(SELECT bill_book.bid FROM bill_book WHERE "
                                  "cash.sBid=bill_book.sBid LIMIT 1) WHERE cash.sBid IS NOT NULL"));
    finish();
}

// Deletes a shared book with everything that hangs on it except its tags. With the caller's batch
// it only adds statements; the current book and the reloads are then the caller's task.
void ShareBookManager::processDelBook(const QString &sBid, SqlBatch *batch)
{
    const std::optional<BillBookBean> book = BookManager::instance().bookOfSBid(sBid);
    // Budgets are tied to the local id, unlike the tables below, which carry the server id. For a
    // book not known here it is 0, and the budgets are left alone.
    const qint64 bid = book ? book->bid.value_or(0) : 0;
    std::optional<SqlBatch> own;
    if (!batch) {
        own.emplace(DB::instance().sql().batch());
        batch = &*own;
    }
    if (bid != 0)
        batch->execute(QStringLiteral("DELETE FROM budget WHERE bid = ?"), {bid});
    for (const char *table : {"bill_book", "member", "bill_type", "cash", "cash_group"})
        batch->execute(QStringLiteral("DELETE FROM %1 WHERE sBid = ?").arg(QLatin1String(table)), {sBid});
    // The member and tag links are selected through bill_record, so the bills have to be deleted
    // last.
    batch->execute(QStringLiteral("DELETE FROM bill_member_rel WHERE billId IN (SELECT rid FROM bill_record WHERE sBid = ?)"),
                   {sBid});
    // The tags of the book stay; the links of its bills go with the bills.
    batch->execute(QStringLiteral("DELETE FROM bill_tag_rel WHERE billId IN (SELECT rid FROM bill_record WHERE sBid = ?)"),
                   {sBid});
    batch->execute(QStringLiteral("DELETE FROM bill_record WHERE sBid = ?"), {sBid});
    if (!own)
        return;
    own->commit();
    // Checked against the id read at the start, since the row no longer exists after the commit.
    if (bid != 0 && bid == BookManager::instance().currentBid())
        BookManager::instance().setCurrentBid(kFirstLocalBookId);
    BookManager::instance().reload();
    BillTypeManager::instance().reload();
    MemberManager::instance().reload();
    AppEventBus::instance().post(EventBill {BillChange::broad, {}});
}
