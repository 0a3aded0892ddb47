/*
 * Works out what the members of a book owe each other since its last settlement, and writes or
 * cancels the bill that closes such a window. Database rows become contributions in
 * contributionOf, are kept in order by SettleWindowBills, and are folded into totals by refold,
 * which then announces the change. load rebuilds the kept set while onBillEvent patches it by rid,
 * and both read through readWindow, so the same conditions decide what belongs. settle and
 * cancelSettlement wait on a dialog, during which the controller may be destroyed.
 */
#include "features/functions/book/book_settle_controller.h"

#include "app/data_center.h"
#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/clock.h"
#include "common/date_time_utils.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/controllers/user_controller.h"
#include "core/db/beans/book_type_records.h"
#include "core/db/countable_amount.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/db/type_converters.h"
#include "core/managers/bill_controller.h"
#include "core/managers/book_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/share_book_manager.h"
#include "widgets/dialogs/standard_dialogs.h"

#include <QPointer>

#include <algorithm>
#include <array>
#include <exception>

namespace {

BookShareOperations shareBookManagerOperations()
{
    // Each lambda looks the manager up when it is called, so building this table does not touch
    // the manager.
    BookShareOperations operations;
    operations.deleteBills = [](QList<BillBean> bills) { return ShareBookManager::instance().deleteBills(bills); };
    operations.deleteBill = [](BillBean bill) { return ShareBookManager::instance().deleteBill(bill); };
    operations.moveBookBills
        = [](BillBookBean from, BillBookBean to) { return ShareBookManager::instance().moveBookBills(from, to); };
    operations.throttleSyncBill = [] { ShareBookManager::instance().throttleSyncBill(); };
    return operations;
}

// Finds the member's row or appends an empty one, which gives the rows their first-met order. The
// reference points into the list and a later append may move the rows, so take it afresh for each
// use and do not hold it across another call.
MemberSettle &settleRowOf(QList<MemberSettle> &rows, qint64 mid)
{
    for (MemberSettle &row : rows) {
        if (row.mid == mid)
            return row;
    }
    MemberSettle row;
    row.mid = mid;
    rows.append(row);
    return rows.last();
}

// A payer is a member id of at least 1 written as decimal digits.
std::optional<qint64> settlePayerOf(const std::optional<QString> &payer)
{
    if (!payer)
        return std::nullopt;
    bool ok = false;
    // Surrounding blanks are accepted: " 12 " gives 12, while "0", "-3" and "abc" all give no
    // payer.
    const qint64 mid = payer->trimmed().toLongLong(&ok);
    if (!ok || mid < 1)
        return std::nullopt;
    return mid;
}

// A member row without its working balance, as MemberSettle.copy gives it.
MemberSettle settleRowCopy(const MemberSettle &row)
{
    MemberSettle copy;
    copy.mid = row.mid;
    copy.cost = row.cost;
    copy.income = row.income;
    copy.shoukuan = row.shoukuan;
    copy.fukuan = row.fukuan;
    return copy;
}

// The settlement bills of the book created after `settlement`.
QList<BillBean> laterSettlements(qint64 bookId, const BillBean &settlement)
{
    BillQuery query;
    query.where.bids = {bookId};
    query.where.income = BookSettle::kSettleIncome;
    query.where.tids = {BookSettle::kSettleTid};
    query.where.includeSubType = false;
    const qint64 after = settlement.createTime ? settlement.createTime->toMSecsSinceEpoch() : 0;
    // Strictly later, so the given settlement is not among the results and the caller has to add
    // it itself. Without a creation time the bound is 0.
    query.where.extCondition.append(SqlFragment("A.createTime > ?", {after}));
    return BillController::instance().queryBills(query);
}

} // namespace

// Sums the members' shares, not the bill amounts: a bill with a payer but no split raises the
// payer's fukuan and leaves this sum as it was.
double BookSettleTotals::cost() const
{
    double sum = 0;
    for (const MemberSettle &row : rows)
        sum += row.cost;
    return sum;
}

double BookSettleTotals::income() const
{
    double sum = 0;
    for (const MemberSettle &row : rows)
        sum += row.income;
    return sum;
}

void SettleWindowBills::clear()
{
    // The two containers describe the same bills and must change together, or a later remove would
    // look up a rank that no longer exists.
    bills_.clear();
    ranks_.clear();
}

void SettleWindowBills::put(SettleContribution bill)
{
    // The old entry goes first because an edit may have changed its rank. If bill 7 moves from
    // time 100 to 200, inserting alone would leave it under both keys and count it twice.
    remove(bill.rid);
    // Taken before the bill is moved into the map below.
    const Rank rank(bill.billTime, bill.bid, bill.rid);
    ranks_.insert(bill.rid, rank);
    bills_.insert_or_assign(rank, std::move(bill));
}

void SettleWindowBills::remove(qint64 rid)
{
    const auto found = ranks_.constFind(rid);
    if (found == ranks_.cend())
        return;
    // The rank is read out of ranks_ here, so its entry there can only be erased afterwards.
    bills_.erase(*found);
    ranks_.erase(found);
}

BookSettleTotals SettleWindowBills::totals() const
{
    BookSettleTotals totals;
    // Counts every bill of the window, including those left out or excluded from statistics below.
    totals.all = int(bills_.size());
    // A combined payment's head whose split names one member: that member
    // holds the whole payment, parts included, as the payer is credited
    // with the whole of it.
    QHash<qint64, qint64> soleMemberOfHead;
    // A separate pass first, because a part may sort before its head and would otherwise not find
    // the head's member yet.
    for (const auto &[rank, bill] : bills_) {
        if (bill.usable && bill.counted && bill.soleMember)
            soleMemberOfHead.insert(bill.rid, *bill.soleMember);
    }
    for (const auto &[rank, bill] : bills_) {
        if (!bill.usable) {
            totals.leftOutBills.append(bill.rid);
            continue;
        }
        if (!bill.counted)
            continue;
        // Counted before the kind is checked, so a bill that is neither income nor expense raises
        // the count but adds no money.
        ++totals.counted;
        if (bill.income != BillKind::income && bill.income != BillKind::expense)
            continue;
        const bool isIncome = bill.income == BillKind::income;
        for (const auto &[mid, amount] : bill.shares) {
            MemberSettle &row = settleRowOf(totals.rows, mid);
            (isIncome ? row.income : row.cost) += amount;
        }
        // With a head of 60 for member 3 and a part of 40 without a split, member 3 bears 60 + 40
        // = 100, matching the 100 credited to a payer of both. A part whose head is not in the map
        // adds only its payer's side.
        if (bill.shares.isEmpty() && bill.combineHead) {
            const auto sole = soleMemberOfHead.constFind(*bill.combineHead);
            if (sole != soleMemberOfHead.cend()) {
                MemberSettle &row = settleRowOf(totals.rows, *sole);
                (isIncome ? row.income : row.cost) += bill.amount;
            }
        }
        if (bill.payer) {
            MemberSettle &row = settleRowOf(totals.rows, *bill.payer);
            (isIncome ? row.shoukuan : row.fukuan) += bill.amount;
        }
    }
    // The bills were visited newest first; sorting makes the order depend on the rids alone.
    std::sort(totals.leftOutBills.begin(), totals.leftOutBills.end());
    // Amounts that were each countable can still add up to a figure that is not, so the net is
    // checked again per member.
    for (const MemberSettle &row : totals.rows) {
        if (!CountableAmount::isCountable(BookSettle::netOf(row)))
            totals.leftOutMembers.append(row.mid);
    }
    return totals;
}

BookShareOperations &bookShareOperations()
{
    // Built on the first call and shared from then on. Callers get the object itself, so an
    // assignment through the reference is what later callers see.
    static BookShareOperations operations = shareBookManagerOperations();
    return operations;
}

void resetBookShareOperations()
{
    bookShareOperations() = shareBookManagerOperations();
}

namespace BookSettle {

bool isSettlementBill(const BillBean &bill)
{
    return bill.income == kSettleIncome && bill.tid == kSettleTid;
}

// Someone who paid 90 for three people and bears 30 of it stands at 0 - 30 + 90 - 0 = 60, to be
// received. Someone who only bears 30 stands at -30.
double netOf(const MemberSettle &row)
{
    return row.income - row.cost + row.fukuan - row.shoukuan;
}

// Settles the plain columns first, then the split, returning as soon as the outcome is known. A
// return with usable still true and no shares means nobody bears the bill by its own split, though
// its payer is still credited.
SettleContribution contributionOf(const SqlRow &row)
{
    SettleContribution bill;
    bill.rid = row.optInteger(QStringLiteral("rid")).value_or(0);
    bill.bid = row.optInteger(QStringLiteral("bid")).value_or(0);
    bill.billTime = row.optInteger(QStringLiteral("billTime")).value_or(0);
    bill.counted = !row.optFlag(QStringLiteral("noStatistics")).value_or(false);
    bill.income = int(row.optInteger(QStringLiteral("income")).value_or(0));
    bool countable = true;
    bill.amount = CountableAmount::read(row, QStringLiteral("amount"), countable).value_or(0.0);
    // Every money column counts, as in the totals of the other pages.
    bill.usable = countable
        && (!row.hasColumn(QStringLiteral("countable")) || row.optInteger(QStringLiteral("countable")).value_or(0) != 0);
    bill.payer = settlePayerOf(row.optText(QStringLiteral("payer")));
    const QString combine = row.hasColumn(QStringLiteral("combine"))
        ? row.optText(QStringLiteral("combine")).value_or(QString())
        : QString();
    // A value with a comma marks a head, and a lone number on another bill names its head: "12,13"
    // makes this bill a head, while "11" on bill 12 makes it a part of 11. A bill naming itself,
    // or text that is no number, is treated as neither.
    const bool isHead = combine.contains(QLatin1Char(','));
    if (!combine.isEmpty() && !isHead) {
        bool ok = false;
        const qint64 head = combine.trimmed().toLongLong(&ok);
        if (ok && head != bill.rid)
            bill.combineHead = head;
    }
    // Only what the totals use is decoded: the split of a counted income or
    // expense bill.
    if (!bill.usable || !bill.counted || (bill.income != BillKind::income && bill.income != BillKind::expense))
        return bill;
    const MemberManager &members = MemberManager::instance();
    // A payer deleted since is nobody to credit: the bill is left out and
    // said, as one whose split names a deleted member.
    if (bill.payer && !members.memberOf(*bill.payer)) {
        bill.usable = false;
        return bill;
    }
    // No split is a normal case, not an error: the bill stays usable, and a part may still get its
    // member from its head in totals.
    const std::optional<QString> text = row.optText(QStringLiteral("members"));
    if (!text || text->isEmpty())
        return bill;
    const std::optional<BillMembers> split = BillMembersConverter::instance().decode(text);
    if (!split || split->members.isEmpty()) {
        bill.usable = false;
        return bill;
    }
    // "0" is the chooser's "no member": no share, while the payer still is.
    const bool nobody = std::all_of(split->members.begin(), split->members.end(),
                                    [](const BillMember &share) { return share.mid == 0; });
    if (nobody)
        return bill;
    // All members are checked before any share is added, so a bill rejected here carries no
    // partial split.
    for (const BillMember &share : split->members) {
        if (!members.memberOf(share.mid)) {
            bill.usable = false;
            return bill;
        }
    }
    // A sole member gets the bill's own amount, whatever amount the split states, so the sum check
    // below does not apply.
    if (split->members.size() == 1) {
        bill.shares.append({split->members.first().mid, bill.amount});
        if (isHead)
            bill.soleMember = split->members.first().mid;
        return bill;
    }
    double sum = 0;
    for (const BillMember &share : split->members) {
        // Shares are added as the loop goes, so a bad one further on has to clear those already
        // taken.
        if (!CountableAmount::isCountable(share.amount)) {
            bill.usable = false;
            bill.shares.clear();
            return bill;
        }
        sum += share.amount;
        bill.shares.append({share.mid, share.amount});
    }
    // The shares come to the bill's amount, or to the split's own total (a
    // combined head's split covers its parts as well); a split that agrees
    // with neither is not a split of this bill.
    const bool addsUp = std::abs(sum - bill.amount) <= 0.005
        || (CountableAmount::isCountable(split->total) && std::abs(sum - split->total) <= 0.005);
    // The tolerance of 0.005 absorbs rounding in the doubles but not a whole cent: three shares of
    // 33.33 make 99.99 and fail against 100. A head of 60 whose split totals 100 passes with two
    // shares of 50 through the second comparison.
    if (!addsUp) {
        bill.usable = false;
        bill.shares.clear();
    }
    return bill;
}

QList<MemberPayment> planOf(const QList<MemberSettle> &rows)
{
    QList<MemberSettle> copies;
    for (const MemberSettle &row : rows)
        copies.append(settleRowCopy(row));
    return MemberSettlement::calculateMinTransactions(copies);
}

BillBean settlementBill(const BillBookBean &book, const QList<MemberSettle> &rows, const QDateTime &now)
{
    BillBean bill;
    bill.tid = kSettleTid;
    bill.income = kSettleIncome;
    bill.bid = book.bid;
    if (book.isShare())
        bill.sBid = book.sBid;
    bill.amount = 0.0;
    bill.billTime = now;
    // The creation time is the boundary between windows: this bill's window ends just before it,
    // and windowEnd reads it back when the bill is viewed.
    bill.createTime = now;
    BillMembers split;
    split.calcType = 1;
    split.total = 0;
    QList<MemberSettle> settles;
    for (const MemberSettle &row : rows)
        settles.append(settleRowCopy(row));
    // The member rows are stored in the bill as they stood at this moment; without rows the field
    // stays unset.
    if (!settles.isEmpty())
        split.settles = settles;
    bill.members = split;
    if (book.isShare()) {
        const QString name = BookRecords::myMember(book).sName.value_or(QString());
        bill.remark = translate(QStringLiteral("%s 执行了结算")).replace(QStringLiteral("%s"), name);
    }
    return bill;
}

QString windowText(const std::optional<QDateTime> &start, const std::optional<QDateTime> &end)
{
    const QString language = DataCenter::instance().languageCode();
    // An open window runs up to today, so one that started today shows a single date rather than a
    // span.
    const QDate last = end ? end->date() : Clock::now().date();
    if (start && start->date() == last)
        return formatDateSkeleton(start->date(), QStringLiteral("yMMMd"), language);
    const QString from = start ? formatDateSkeleton(start->date(), QStringLiteral("yMMMd"), language)
                               : QStringLiteral("∞");
    return from + QStringLiteral(" ~ ") + formatDateSkeleton(last, QStringLiteral("yMMMd"), language);
}

} // namespace BookSettle

BookSettleController::BookSettleController(qint64 bookId, std::optional<BillBean> settlement, QObject *parent)
    : QObject(parent)
    , bookId_(bookId)
    , viewed_(std::move(settlement))
{
    // Events posted from now on are followed; the first read comes through
    // the event loop, once the page is connected, and sees every write made
    // before it.
    AppEventBus::instance().listen<EventBill>(this, [this](const EventBill &event) { onBillEvent(event); });
    // The controller is the context of the queued call, so the call is dropped if the controller
    // is destroyed first.
    QMetaObject::invokeMethod(this, [this] { load(); }, Qt::QueuedConnection);
}

BookSettleController::~BookSettleController() = default;

std::optional<QDateTime> BookSettleController::windowEnd() const
{
    return viewed_ ? viewed_->createTime : std::nullopt;
}

QList<SettleContribution> BookSettleController::readWindow(const QList<qint64> &rids) const
{
    BillWhereFilter where;
    where.prefix = BillAlias::a;
    where.bids = {bookId_};
    where.rids = rids;
    // From the previous settlement, inclusive, to this one, exclusive, as
    // every range; the settlement bills themselves belong to no window.
    where.createTimeRange = std::array<std::optional<QDateTime>, 2> {lastSettleTime_, windowEnd()};
    where.extCondition.append(SqlFragment("NOT (A.income = 5 AND A.tid = 499)"));
    // The prefix and the SQL below must agree on the alias A, and the literals 5 and 499 have to
    // stay equal to kSettleIncome and kSettleTid.
    const SqlCondition condition = BillController::generateWhereSql(where);
    const QList<SqlRow> rows = DB::instance().sql().rawQuery(
        QStringLiteral("SELECT A.rid, A.bid, A.billTime, A.income, A.noStatistics, A.amount, A.payer, A.members, "
                       "A.combine, ")
            + CountableAmount::billRowSql(QStringLiteral("A"))
            + QStringLiteral(" AS countable "
                             "FROM bill_record AS A")
            + condition.whereClause(),
        condition.args);
    QList<SettleContribution> bills;
    bills.reserve(rows.size());
    for (const SqlRow &row : rows)
        bills.append(BookSettle::contributionOf(row));
    return bills;
}

void BookSettleController::load()
{
    try {
        // The start of the window comes first because readWindow builds its time range from it.
        lastSettleTime_ = BillController::instance().lastSettleTime(bookId_, windowEnd());
        // Read into a local before clearing, so a failed read leaves the kept contributions in
        // place.
        QList<SettleContribution> bills = readWindow({});
        bills_.clear();
        keep(std::move(bills));
    } catch (const std::exception &error) {
        logError(QStringLiteral("settlement window of book %1 not read").arg(bookId_), error);
        return;
    }
    refold();
}

void BookSettleController::onBillEvent(const EventBill &event)
{
    // Before the first read there is nothing to patch: that read sees the
    // change.
    if (!arrived_)
        return;
    if (event.isBroad() || event.kind == BillChange::insertedBulk) {
        load();
        return;
    }
    // An empty list means the whole window to readWindow, so an event that names no bill has to
    // stop here.
    if (event.rids.isEmpty())
        return;
    try {
        // A named bill that no longer matches (deleted, moved to another
        // book, created outside the window, turned into a settlement) is
        // left out of the answer and so dropped.
        QList<SettleContribution> bills = readWindow(event.rids);
        // Dropped only after the read succeeded. If bills 7 and 8 are named and only 8 still
        // matches, both go and 8 is put back.
        for (const qint64 rid : event.rids)
            bills_.remove(rid);
        keep(std::move(bills));
    } catch (const std::exception &error) {
        logError(QStringLiteral("settlement of book %1 could not follow a bill change").arg(bookId_), error);
        return;
    }
    refold();
}

// Only adds or replaces; bills that left the window have to be removed by the caller beforehand.
void BookSettleController::keep(QList<SettleContribution> read)
{
    for (SettleContribution &bill : read)
        bills_.put(std::move(bill));
}

// A dismissed dialog gives no value and is treated like a no. This writes to the controller, so
// callers check that it still exists before calling.
bool BookSettleController::goesOn(const std::optional<bool> &answer)
{
    busy_ = false;
    if (answer == true)
        return true;
    showToast(translate(QStringLiteral("操作已取消")));
    return false;
}

void BookSettleController::refold()
{
    totals_ = bills_.totals();
    CountableAmount::logLeftOut(totals_.leftOutBills, QStringLiteral("the settlement of book %1").arg(bookId_));
    // Set before the signal, so a slot that asks hasArrived already gets true.
    arrived_ = true;
    Q_EMIT changed();
}

QCoro::Task<bool> BookSettleController::settle()
{
    if (busy_ || viewed_)
        co_return false;
    busy_ = true;
    // The page may be closed while the dialog is open, taking the controller with it; members may
    // be touched after the wait only once this pointer is checked.
    const QPointer<BookSettleController> self(this);
    const std::optional<bool> answer
        = co_await showAlertDialog(translate(QStringLiteral("结算")), translate(QStringLiteral("确定要结算吗？")));
    if (!self || !goesOn(answer))
        co_return false;
    LoadingGuard loading;
    const BillBookBean book = BookManager::instance().bookOf(bookId_);
    // The totals are taken after the answer, so bill changes followed while the dialog was open
    // are in the stored rows.
    BillBean bill = BookSettle::settlementBill(book, totals_.rows, Clock::now());
    bill = BillController::instance().createOrUpdateBill(bill);
    // A bill without a rid was not stored. viewed_ is still empty then, so settling can be tried
    // again.
    if (!bill.rid) {
        loading.hide();
        showToast(translate(QStringLiteral("保存失败")));
        co_return false;
    }
    if (book.isShare() && bookShareOperations().throttleSyncBill)
        bookShareOperations().throttleSyncBill();
    // Set before load, which takes the end of the window from it.
    viewed_ = bill;
    load();
    loading.hide();
    // load returns without a signal when its read fails, and the switch to viewing has to be
    // announced even then.
    Q_EMIT changed();
    co_return true;
}

QCoro::Task<bool> BookSettleController::cancelSettlement()
{
    if (busy_ || !viewed_)
        co_return false;
    busy_ = true;
    const QPointer<BookSettleController> self(this);
    const BillBean viewed = *viewed_;
    // Looked up before asking, because the question depends on it; the same list is deleted
    // afterwards, so the answer covers exactly those bills.
    const QList<BillBean> later = laterSettlements(bookId_, viewed);
    const QString message
        = later.isEmpty()
        ? translate(QStringLiteral("取消结算单后，这些账单会在下次进行结算，是否继续取消？"))
        : translate(QStringLiteral("发现当前结算单之后还有其他结算单，本次操作会同时取消这些结算单，且不可撤销！，是否继续取消？"));
    const std::optional<bool> answer = co_await showAlertDialog(translate(QStringLiteral("取消结算")), message);
    if (!self || !goesOn(answer))
        co_return false;
    QList<BillBean> doomed = later;
    doomed.append(viewed);
    bool deleted = false;
    if (viewed.isShare()) {
        // Only a gate on this screen: the server decides in the end.
        const qint64 uid = UserController::instance().uid();
        const BillBookBean book = BookManager::instance().bookOf(bookId_);
        // Either the settlement's creator or the book's owner may cancel. A uid of 0 or below is
        // refused before any ids are compared.
        const bool allowed = uid > 0 && (viewed.creator == uid || book.ownerUser == uid);
        if (!allowed) {
            showToast(translate(QStringLiteral("没有权限取消该结算单")));
            co_return false;
        }
        BookShareOperations &share = bookShareOperations();
        // An operation that is not set counts as a delete that did not go through.
        if (later.isEmpty())
            deleted = share.deleteBill ? co_await share.deleteBill(viewed) : false;
        else
            deleted = share.deleteBills ? co_await share.deleteBills(doomed) : false;
    } else if (later.isEmpty()) {
        deleted = co_await BillController::instance().deleteShareBillOrLocal(viewed);
    } else {
        deleted = BillController::instance().deleteBills(doomed);
    }
    // The controller is not checked again after the deletes above are awaited, so from there on
    // only locals may be used.
    if (!deleted)
        logInfo(QStringLiteral("settlement %1 stays: its delete did not go through").arg(viewed.rid.value_or(0)),
                QStringLiteral("BookSettle"));
    co_return deleted;
}
