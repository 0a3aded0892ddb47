#pragma once

#include "common/app_event_bus.h"
#include "common/async_mutex.h"
#include "common/observable.h"
#include "core/beans/bill_query_filter.h"
#include "core/db/beans/bill_bean.h"

#include <QList>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

struct BillQuery;
struct EventBill;

// The orders a bill list offers, by index.
enum class OrderType : int {
    DateDesc = 0,
    DateAsc = 1,
    ModifyDesc = 2,
    AmountDesc = 3,
    AmountAsc = 4,
};

// The order's menu label, translated.
QString desc(OrderType type);

// What a repository leaves out besides its filter.
struct BillRepositoryOptions
{
    // True: reimbursement and refund bills (506, 507) are left out.
    std::optional<bool> excludeRefund;
    // True: fee bills (505) are left out.
    std::optional<bool> excludeShouxufei;
    // The parts of a combined payment are left out.
    bool excludeSubCombine = false;
    // Split children are left out, and each bill shows with its split merged.
    bool excludeSubSplit = false;
};

// The live, paged source of one bill list. It loads the bills of its filter
// page by page into `bills` and keeps them current from the bill events:
// only the bills an event names are read again and tested against the
// filter in memory, so an edit elsewhere updates, inserts or drops exactly
// the affected rows.
//
// The loaded bills are always the first ones of the query's order (a
// prefix of it), so the next page continues where the list ends: while
// more may follow, a bill that an event would place after the last loaded
// one is left for the page that brings it.
class BillRepository : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kPageSize = 20;

    explicit BillRepository(BillQueryFilter filter, BillRepositoryOptions options = {}, QObject *parent = nullptr);
    ~BillRepository() override;

    // The caller may change the filter or the order and then reload.
    BillQueryFilter &filter() { return filter_; }
    const BillQueryFilter &filter() const { return filter_; }
    const BillRepositoryOptions &options() const { return options_; }
    OrderType orderType() const { return orderType_; }
    void setOrderType(OrderType type) { orderType_ = type; }

    // The loaded bills in display order.
    Observable<QList<BillBean>> &bills() { return bills_; }
    const QList<BillBean> &billList() const { return bills_.get(); }
    // True once a page came back short or everything was loaded.
    Observable<bool> &noMore() { return noMore_; }

    // Starts over: empty, and following the account and bill events. Loads
    // nothing; reload or loadmore follows.
    void init();
    // Stops following the events and empties the list.
    void dispose();

    // One page in the list's order, each bill fully loaded; no paging when
    // both are none.
    virtual QCoro::Task<QList<BillBean>> query(std::optional<qint64> pageSize, std::optional<qint64> offset);
    // Reads as many bills as are shown (at least a page) again from the start;
    // a list that held every matching bill reads on until it does again.
    virtual QCoro::Task<bool> reload();
    // Appends the next page.
    QCoro::Task<bool> loadmore();
    // Loads every matching bill.
    QCoro::Task<> queryAll();
    // The ids of every matching bill in the list's order, without reading
    // the bills: what a selection of the whole list holds.
    QList<qint64> matchingRids() const;
    // The matching bills among `rids` in the list's order, each loaded as
    // the list's rows are.
    QList<BillBean> billsOf(const QList<qint64> &rids) const;

    qsizetype length() const { return bills_.get().size(); }
    // Nothing loaded and nothing more to load.
    bool isEmpty() const { return bills_.get().isEmpty() && noMore_.get(); }

    // Whether the stored bill belongs in this list: the conditions of the
    // query, decided as the query's SQL decides them. What only the stored
    // links or the search can answer (tags, members, payers, keyword) is
    // asked of the database for the bill's id.
    bool isHit(const BillBean &bill) const;

    // Sorts in place in the order's in-memory form: its key (a missing one as
    // 0), then book id, then bill id.
    static void customSort(OrderType type, QList<BillBean> &bills);

    // The neighbour in `bills`, skipping the parts of combined payments.
    std::optional<BillBean> nextBill(qsizetype index) const { return findNextBill(bills_.get(), index); }
    std::optional<BillBean> preBill(qsizetype index) const { return findPreviousBill(bills_.get(), index); }
    static std::optional<BillBean> findNextBill(const QList<BillBean> &bills, qsizetype index);
    static std::optional<BillBean> findPreviousBill(const QList<BillBean> &bills, qsizetype index);

    // The bill engine's query of the list, with this paging.
    BillQuery billQuery(std::optional<qint64> pageSize, std::optional<qint64> offset) const;

protected:
    // Reloads (the balances were recomputed).
    virtual QCoro::Task<> onCashLoaded();
    // Applies one bill event to the list.
    virtual QCoro::Task<> onBillEvent(EventBill event);

    // The lock that serialises every change of the list (not re-entrant),
    // while held; the mutex stays alive for its release even when the
    // repository goes away under a waiting handler.
    struct Hold
    {
        std::shared_ptr<AsyncMutex> mutex;
        // Let go before the mutex it names.
        std::unique_ptr<AsyncMutex::Guard> guard;
    };
    // Waits for the lock; none when the repository was destroyed meanwhile.
    QCoro::Task<std::optional<Hold>> hold();
    // Fills what the list shows of a bill (its split merged when split
    // children are left out).
    void loadFully(BillBean &bill) const;

private:
    QCoro::Task<> updateBills(QList<qint64> rids);
    QCoro::Task<> removeBills(QList<qint64> rids);
    QCoro::Task<> insertCreated(qint64 rid);
    void cancelSubscriptions();
    // Whether `bill` falls within the loaded part of the query's order, as
    // it stood before the event (`last`: the latest loaded bill in that
    // order; none when nothing is loaded).
    bool fitsLoaded(const BillBean &bill, const std::optional<BillBean> &last) const;
    std::optional<BillBean> lastLoaded() const;

    BillQueryFilter filter_;
    BillRepositoryOptions options_;
    OrderType orderType_ = OrderType::DateDesc;
    Observable<QList<BillBean>> bills_;
    Observable<bool> noMore_ {false};
    // Every matching bill is loaded (a page came back short, or all were
    // asked for); kept apart from noMore, which only a page request sets.
    bool complete_ = false;
    // The filter the list was last read under from its start; whole under
    // it is not whole under a filter the caller set since.
    BillQueryFilter loadedFilter_;
    std::optional<AppEventBus::SubscriptionId> billSubscription_;
    std::optional<AppEventBus::SubscriptionId> cashSubscription_;
    std::shared_ptr<AsyncMutex> lock_;
};
