#pragma once

#include "core/db/beans/bill_bean.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// The named filters of a bill list query; each one set narrows the list.
struct BillQuery
{
    std::optional<QList<qint64>> rids;
    std::optional<qint64> splitFrom;
    std::optional<QString> relationId;
    // Runs loadAll with its default flags on each bill, in list order.
    bool loadAll = false;
};

// The bill engine's reads and writes that the bill links use.
class BillController
{
public:
    static BillController &instance();

    // None when there is no such row.
    std::optional<BillBean> billOf(qint64 rid) const;
    // Newest first (bill time, then id, both descending). Every filter value
    // is bound; the id list travels as one JSON parameter.
    QList<BillBean> queryBills(const BillQuery &query) const;
    // Marks bills of shared books unsynchronised, writes them in one batch and
    // posts the change; an empty list does nothing.
    void updateBills(QList<BillBean> bills) const;
    // Inserts a bill without `rid` (one without type or amount is refused:
    // logged, and a fresh empty bill comes back) or updates one with it;
    // posts the change when `fire`. Returns the saved bill.
    BillBean createOrUpdateBill(BillBean bill, bool fire = true) const;

    // Deletes the bill's row with what belongs to it, in one transaction: a
    // fee bill clears its transfer's link, a refund or reimbursement leaves
    // its origin's refund links, any other bill takes its fee bill (else its
    // refund bills) with it, and the head of a combined payment its parts; a
    // relation group left with one bill is dissolved; the tag and member
    // links of every deleted bill go too. The pictures the deleted rows named
    // are released only after the commit. Database errors reach the caller.
    void deleteBill(const BillBean &bill) const;
    // A bill of a shared book goes through the shared-book deleter (the
    // server first); any other through deleteBill. A failure shows "删除失败"
    // and completes with false.
    QCoro::Task<bool> deleteShareBillOrLocal(BillBean bill) const;

    // Deletes a shared-book bill on the server and then locally; installed
    // by the shared-book manager. Completes with whether it was deleted.
    using ShareBillDeleter = std::function<QCoro::Task<bool>(BillBean bill)>;
    void setShareBillDeleter(ShareBillDeleter deleter) { shareBillDeleter_ = std::move(deleter); }

private:
    BillController() = default;
    ShareBillDeleter shareBillDeleter_;
};
