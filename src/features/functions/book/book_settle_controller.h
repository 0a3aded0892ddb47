#pragma once

#include "core/db/beans/bill_bean.h"
#include "core/db/beans/bill_book_bean.h"
#include "core/db/beans/member_settlement.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>

#include <functional>
#include <map>
#include <optional>
#include <tuple>
#include <utility>

class SqlRow;
struct EventBill;

// The totals of one settlement window: a row per member in the order the
// members were first met (newest bill first; within a bill its split, then
// its payer), and the bill counts.
struct BookSettleTotals
{
    QList<MemberSettle> rows;
    // Bills that are not excluded from statistics.
    int counted = 0;
    int all = 0;
    // Bills left out because their amount cannot be counted or their split
    // is not a split of it (unreadable, unknown members, shares that do not
    // add up), by rid; and members whose figures cannot be counted.
    QList<qint64> leftOutBills;
    QList<qint64> leftOutMembers;

    double cost() const;
    double income() const;
};

// What one bill of a window adds to its totals, from the few columns the
// settlement reads: whether it counts, its kind, its split and its payer.
struct SettleContribution
{
    qint64 rid = 0;
    qint64 bid = 0;
    // Epoch milliseconds; a bill without one sorts as 0.
    qint64 billTime = 0;
    // Not excluded from statistics.
    bool counted = true;
    int income = 0;
    // The split's members and amounts, in the split's order.
    QList<std::pair<qint64, double>> shares;
    std::optional<qint64> payer;
    double amount = 0;
    // False when the amount or the split cannot be used: the bill takes no
    // part in the totals and is named as left out.
    bool usable = true;
    // A combined payment: the head's rid for a part; for a head whose split
    // names one member, that member, who then holds the parts as well.
    std::optional<qint64> combineHead;
    std::optional<qint64> soleMember;

    bool operator==(const SettleContribution &) const = default;
};

// The bills of one window as their contributions, in the bill lists'
// bill-time order (newest first, then book and bill id, both descending),
// so the totals fold them in the same order however they were put in.
class SettleWindowBills
{
public:
    void clear();
    // Puts the bill in, replacing the one of its id.
    void put(SettleContribution bill);
    void remove(qint64 rid);
    qsizetype size() const { return qsizetype(bills_.size()); }
    BookSettleTotals totals() const;

private:
    using Rank = std::tuple<qint64, qint64, qint64>;
    std::map<Rank, SettleContribution, std::greater<>> bills_;
    QHash<qint64, Rank> ranks_;
};

// The shared-book operations the book screens go through: a shared book's
// bills move or go only through the shared-book manager, never locally
// first. Tests put fakes in their place.
struct BookShareOperations
{
    std::function<QCoro::Task<bool>(QList<BillBean> bills)> deleteBills;
    std::function<QCoro::Task<bool>(BillBean bill)> deleteBill;
    std::function<QCoro::Task<bool>(BillBookBean from, BillBookBean to)> moveBookBills;
    std::function<void()> throttleSyncBill;
};
// The operations in use; the shared-book manager's unless replaced.
BookShareOperations &bookShareOperations();
// Puts the shared-book manager's operations back.
void resetBookShareOperations();

namespace BookSettle {

constexpr qint64 kSettleTid = 499;
constexpr int kSettleIncome = 5;

bool isSettlementBill(const BillBean &bill);
// income − cost + fukuan − shoukuan: above 0 the others owe the member.
double netOf(const MemberSettle &row);
// A bill's contribution from its row: rid, bid, billTime, income,
// noStatistics, amount, payer and members. A split of one member holds the
// whole amount, as every stored bill reads.
SettleContribution contributionOf(const SqlRow &row);
// The plan of transfers for the rows, worked out on copies.
QList<MemberPayment> planOf(const QList<MemberSettle> &rows);
// The zero-amount bill that closes the window of `book` at `now`.
BillBean settlementBill(const BillBookBean &book, const QList<MemberSettle> &rows, const QDateTime &now);
// The date line's span: "∞" without a start, today without an end, one
// date when both fall on the same day.
QString windowText(const std::optional<QDateTime> &start, const std::optional<QDateTime> &end);

} // namespace BookSettle

// The state of one settlement page: the window since the book's previous
// settlement (up to the viewed one), the live bills in it and their totals,
// and the settle and cancel steps.
//
// The window is read once, only the columns the totals need; after that a
// bill event re-reads just the bills it names under the window's conditions
// and puts, replaces or drops their contributions, the way the bill lists
// follow their bills. The totals are then folded again from the kept
// contributions, so they equal a fresh load to the last bit. Everything runs
// on the one thread without waiting, so two deliveries never interleave.
class BookSettleController : public QObject
{
    Q_OBJECT
public:
    BookSettleController(qint64 bookId, std::optional<BillBean> settlement, QObject *parent = nullptr);
    ~BookSettleController() override;

    qint64 bookId() const { return bookId_; }
    const BookSettleTotals &totals() const { return totals_; }
    bool hasArrived() const { return arrived_; }
    const std::optional<BillBean> &viewedSettlement() const { return viewed_; }
    bool isViewing() const { return viewed_.has_value(); }
    std::optional<QDateTime> windowStart() const { return lastSettleTime_; }
    std::optional<QDateTime> windowEnd() const;
    // Whether "结算" can be offered: a new settlement with member rows.
    bool canSettle() const { return !viewed_ && !totals_.rows.isEmpty(); }

    // Asks, then writes the settlement bill; the page then views it. True
    // when it was written.
    QCoro::Task<bool> settle();
    // Asks, then deletes the viewed settlement (with every later one). True
    // when it was deleted and the page is to close.
    QCoro::Task<bool> cancelSettlement();

Q_SIGNALS:
    void changed();

private:
    // Reads the whole window afresh.
    void load();
    void onBillEvent(const EventBill &event);
    // The contributions of the window's bills, of those ids alone when given.
    QList<SettleContribution> readWindow(const QList<qint64> &rids) const;
    // Takes `read` in: each bill in place of the one of its rid.
    void keep(QList<SettleContribution> read);
    // The end of the confirmation: another action may start; true when the
    // answer was yes, else it says the action was cancelled.
    bool goesOn(const std::optional<bool> &answer);
    void refold();

    qint64 bookId_;
    std::optional<BillBean> viewed_;
    std::optional<QDateTime> lastSettleTime_;
    BookSettleTotals totals_;
    bool arrived_ = false;
    bool busy_ = false;
    SettleWindowBills bills_;
};
