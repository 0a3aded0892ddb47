#include "features/functions/book/book_settle_controller.h"

#include "app/data_center.h"
#include "common/clock.h"
#include "common/date_time_utils.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/controllers/user_controller.h"
#include "core/db/beans/book_type_records.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_repository.h"
#include "core/managers/book_manager.h"
#include "core/managers/share_book_manager.h"
#include "widgets/dialogs/standard_dialogs.h"

#include <QPointer>

#include <algorithm>
#include <array>

namespace {

BookShareOperations shareBookManagerOperations()
{
    BookShareOperations operations;
    operations.deleteBills = [](QList<BillBean> bills) { return ShareBookManager::instance().deleteBills(bills); };
    operations.deleteBill = [](BillBean bill) { return ShareBookManager::instance().deleteBill(bill); };
    operations.moveBookBills
        = [](BillBookBean from, BillBookBean to) { return ShareBookManager::instance().moveBookBills(from, to); };
    operations.throttleSyncBill = [] { ShareBookManager::instance().throttleSyncBill(); };
    return operations;
}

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
std::optional<qint64> settlePayerOf(const BillBean &bill)
{
    if (!bill.payer)
        return std::nullopt;
    bool ok = false;
    const qint64 mid = bill.payer->trimmed().toLongLong(&ok);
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
    query.where.extCondition.append(SqlFragment("A.createTime > ?", {after}));
    return BillController::instance().queryBills(query);
}

} // namespace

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

BookShareOperations &bookShareOperations()
{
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

double netOf(const MemberSettle &row)
{
    return row.income - row.cost + row.fukuan - row.shoukuan;
}

BookSettleTotals totalsOf(QList<BillBean> bills)
{
    BillRepository::customSort(OrderType::DateDesc, bills);
    BookSettleTotals totals;
    totals.all = int(bills.size());
    for (const BillBean &bill : std::as_const(bills)) {
        if (bill.noStatistics.value_or(false))
            continue;
        ++totals.counted;
        if (bill.income != BillKind::income && bill.income != BillKind::expense)
            continue;
        const bool isIncome = bill.income == BillKind::income;
        if (bill.members) {
            for (const BillMember &share : bill.members->members) {
                MemberSettle &row = settleRowOf(totals.rows, share.mid);
                (isIncome ? row.income : row.cost) += share.amount;
            }
        }
        if (const std::optional<qint64> payer = settlePayerOf(bill)) {
            MemberSettle &row = settleRowOf(totals.rows, *payer);
            (isIncome ? row.shoukuan : row.fukuan) += bill.amount.value_or(0.0);
        }
    }
    return totals;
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
    bill.createTime = now;
    BillMembers split;
    split.calcType = 1;
    split.total = 0;
    QList<MemberSettle> settles;
    for (const MemberSettle &row : rows)
        settles.append(settleRowCopy(row));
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
    subscribe();
}

BookSettleController::~BookSettleController() = default;

std::optional<QDateTime> BookSettleController::windowEnd() const
{
    return viewed_ ? viewed_->createTime : std::nullopt;
}

void BookSettleController::subscribe()
{
    lastSettleTime_ = BillController::instance().lastSettleTime(bookId_, windowEnd());
    subscription_.reset();
    BillsStreamQuery query;
    query.where.bids = {bookId_};
    // From the previous settlement, inclusive, to this one, exclusive, as
    // every range; the settlement bills themselves belong to no window.
    query.where.createTimeRange = std::array<std::optional<QDateTime>, 2> {lastSettleTime_, windowEnd()};
    query.where.extCondition.append(SqlFragment("NOT (A.income = 5 AND A.tid = 499)"));
    subscription_ = BillController::instance().queryBillsAsStream(query);
    subscription_->listen(this, [this](const QList<BillBean> &bills) { rebuild(bills); });
}

void BookSettleController::rebuild(const QList<BillBean> &bills)
{
    totals_ = BookSettle::totalsOf(bills);
    arrived_ = true;
    Q_EMIT changed();
}

QCoro::Task<bool> BookSettleController::settle()
{
    if (busy_ || viewed_)
        co_return false;
    busy_ = true;
    const QPointer<BookSettleController> self(this);
    const std::optional<bool> answer
        = co_await showAlertDialog(translate(QStringLiteral("结算")), translate(QStringLiteral("确定要结算吗？")));
    if (!self)
        co_return false;
    busy_ = false;
    if (answer != true) {
        showToast(translate(QStringLiteral("操作已取消")));
        co_return false;
    }
    showLoading();
    const BillBookBean book = BookManager::instance().bookOf(bookId_);
    BillBean bill = BookSettle::settlementBill(book, totals_.rows, Clock::now());
    bill = BillController::instance().createOrUpdateBill(bill);
    if (!bill.rid) {
        hideLoading();
        showToast(translate(QStringLiteral("保存失败")));
        co_return false;
    }
    if (book.isShare() && bookShareOperations().throttleSyncBill)
        bookShareOperations().throttleSyncBill();
    viewed_ = bill;
    subscribe();
    hideLoading();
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
    const QList<BillBean> later = laterSettlements(bookId_, viewed);
    const QString message
        = later.isEmpty()
        ? translate(QStringLiteral("取消结算单后，这些账单会在下次进行结算，是否继续取消？"))
        : translate(QStringLiteral("发现当前结算单之后还有其他结算单，本次操作会同时取消这些结算单，且不可撤销！，是否继续取消？"));
    const std::optional<bool> answer = co_await showAlertDialog(translate(QStringLiteral("取消结算")), message);
    if (!self)
        co_return false;
    busy_ = false;
    if (answer != true) {
        showToast(translate(QStringLiteral("操作已取消")));
        co_return false;
    }
    QList<BillBean> doomed = later;
    doomed.append(viewed);
    bool deleted = false;
    if (viewed.isShare()) {
        // Only a gate on this screen: the server decides in the end.
        const qint64 uid = UserController::instance().uid();
        const BillBookBean book = BookManager::instance().bookOf(bookId_);
        const bool allowed = uid > 0 && (viewed.creator == uid || book.ownerUser == uid);
        if (!allowed) {
            showToast(translate(QStringLiteral("没有权限取消该结算单")));
            co_return false;
        }
        BookShareOperations &share = bookShareOperations();
        if (later.isEmpty())
            deleted = share.deleteBill ? co_await share.deleteBill(viewed) : false;
        else
            deleted = share.deleteBills ? co_await share.deleteBills(doomed) : false;
    } else if (later.isEmpty()) {
        deleted = co_await BillController::instance().deleteShareBillOrLocal(viewed);
    } else {
        deleted = BillController::instance().deleteBills(doomed);
    }
    if (!deleted)
        logInfo(QStringLiteral("settlement %1 stays: its delete did not go through").arg(viewed.rid.value_or(0)),
                QStringLiteral("BookSettle"));
    co_return deleted;
}
