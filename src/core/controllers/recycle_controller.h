#pragma once

#include "core/db/beans/installment_bean.h"
#include "core/db/beans/recycle_bill_bean.h"
#include "core/db/watched_query.h"

#include <QCoro/QCoroTask>

#include <QDateTime>
#include <QHash>
#include <QList>

#include <memory>
#include <optional>

struct BillBean;
struct CashBean;

// Turns stored rules into bills: periodic records and fixed deposits (table
// recycle_bill), and installment plans (table installment). Generation
// catches up: every due date between the last run and now gets its bill.
// Bills are saved with their own events off and each run is announced once.
class RecycleController
{
public:
    static RecycleController &instance();

    // ---- periodic records and fixed deposits ----

    // Runs every active record once; overlapping calls return at once, and
    // nothing runs while the database is being replaced. Errors are logged.
    QCoro::Task<> checkRecycle();
    // The due bills of one periodic record, all of them or none with the
    // record's last run; a record past its end gets the bills due before it
    // and is closed. True when any was made.
    QCoro::Task<bool> excuteRecycle(RecycleBillBean record);
    // The due interest and maturity bills of one fixed deposit, saved with
    // the record in one transaction; true when any was inserted.
    QCoro::Task<bool> excuteFixedDeposit(RecycleBillBean record);
    // The same at once, `record` following what was stored; inside a running
    // transaction it becomes part of it, so a deposit's creation can hold its
    // row, its first bills and these together.
    bool excuteFixedDepositNow(RecycleBillBean &record) const;
    // Inserts the row when it has no id (the new id is written back), else
    // updates it.
    RecycleBillBean updateRecycleBill(RecycleBillBean record) const;
    void updateRecycles(const QList<RecycleBillBean> &records) const;
    // Deletes the row, with every bill it generated when `deleteBills`; when
    // those bills cannot be deleted the row stays and AppException "删除失败"
    // is raised.
    void deleteRecycle(const RecycleBillBean &record, bool deleteBills) const;
    // The periodic records (not fixed deposits) of one state, by sort.
    std::unique_ptr<WatchedQuery<QList<RecycleBillBean>>> recycleBillsAsStream(qint64 state) const;
    // How many bills each record generated, by record id (a record without
    // bills is absent): one grouped count for a whole list, run again once
    // per change of bill_record rather than once per record.
    std::unique_ptr<WatchedQuery<QHash<qint64, qint64>>> generatedCountsAsStream() const;

    // ---- installment plans ----

    // Runs every active plan once; overlapping calls return at once, and
    // nothing runs while the database is being replaced. Errors are logged.
    QCoro::Task<> checkInstallment();
    // The due periods of one plan; true when any period bill was made. Each
    // period's bills are stored together with the plan row, which `plan`
    // then mirrors; a failing period is logged and ends the run.
    QCoro::Task<bool> excuteInstallment(InstallmentBean &plan);
    // The plan's opening marker bill (income 5), unless it has one.
    QCoro::Task<> createInstallmentBillIfNeed(const InstallmentBean &plan, std::optional<BillBean> bill = std::nullopt);
    // The storing steps of the plan editor in one transaction: with `reset`
    // the period bills are deleted and the progress cleared, then the row is
    // stored and its opening marker made (from `srcBill`'s remark); returns
    // the stored plan. Raises, with nothing changed, when a step fails.
    InstallmentBean storeInstallment(InstallmentBean plan, bool reset, const std::optional<BillBean> &srcBill);
    // Ends the plan early with one bill for period `component.peroid`, in
    // place of the bills (and automatic transfers) of that period and later;
    // returns the finished plan as stored. When the period gets no bill the
    // failure is logged and the plan comes back unchanged; a failing write
    // raises and leaves everything as it was.
    QCoro::Task<InstallmentBean> prepayInstallment(InstallmentBean plan, InstallmentComponent component);
    // Undoes the prepayment at period `period`: its bill and those after it
    // go, with `rids`, the run date, the paid sums and the state, in one
    // transaction; then the due periods are booked again. Returns the plan
    // as stored.
    QCoro::Task<InstallmentBean> cancelPrepayment(InstallmentBean plan, int period);
    // Replaces the amounts of `was`'s period by `now` when what is left to
    // pay allows it (none, nothing written, otherwise); a booked period's
    // bill is rewritten with the plan row in one transaction.
    std::optional<InstallmentBean> adjustInstallmentPeriod(InstallmentBean plan, const InstallmentComponent &was,
                                                           const InstallmentComponent &now);
    // Stores the amounts of one period set by hand, a booked period's bill
    // rewritten with the plan row in one transaction; the stored plan.
    InstallmentBean setInstallmentComponent(InstallmentBean plan, const InstallmentComponent &component);
    // Re-plans a mortgage from the adjustment's period: the bills (and
    // automatic transfers) of that period and later go, and the due periods
    // are generated again.
    QCoro::Task<> mortgageAdjust(InstallmentBean plan, MortgageAdjuestLog adjustment,
                                 std::optional<MortgageAdjuestLog> earlier);
    // Drops duplicate period components, then inserts the row when it has no
    // id (the new id is written back) or updates it.
    InstallmentBean updateInstallment(InstallmentBean plan) const;
    void updateInstallments(const QList<InstallmentBean> &plans) const;
    // Deletes the plan with every bill it generated; raises an AppException
    // "删除失败" and keeps the row when its bills could not be deleted.
    void deleteInstallment(const InstallmentBean &plan) const;
    std::unique_ptr<WatchedQuery<std::optional<InstallmentBean>>> installmentOf(qint64 insId) const;
    // The first result of installmentOf, read at once.
    std::optional<InstallmentBean> installmentNow(qint64 insId) const;
    // A light plan for display: only the period bill ids, the period count and
    // the photo of the row are read; every other field keeps its default.
    // None when there is no such row.
    std::optional<InstallmentBean> snapshotInstallmentOf(qint64 insId) const;
    // The plans of one state, by sort.
    std::unique_ptr<WatchedQuery<QList<InstallmentBean>>> installmentsOfStateAsStream(qint64 state) const;
    // The first result of installmentsOfStateAsStream, read at once.
    QList<InstallmentBean> installmentsOfState(qint64 state) const;

private:
    RecycleController() = default;

    // ---- periodic records (private) ----

    // One bill of the record at `billTime`, with its links, and the record's
    // last run moved on; true when the bill was stored. Runs inside the
    // caller's transaction.
    bool generateBill(RecycleBillBean &record, const QDateTime &billTime) const;
    bool checkingRecycle_ = false;

    // ---- installment plans (private) ----

    // The saved repayment bill of one period, with its links and its
    // automatic transfer; none when the period has no amounts. It only
    // writes rows, so that the caller can hold it and the plan row in one
    // transaction.
    std::optional<BillBean> generateInstallmentBill(InstallmentBean &plan, const std::optional<CashBean> &account,
                                                    int period, const QDateTime &date);
    // The opening marker, written inside the caller's transaction if any.
    void createInstallmentMarker(const InstallmentBean &plan, const std::optional<BillBean> &bill);
    bool checkingInstallment_ = false;
};
