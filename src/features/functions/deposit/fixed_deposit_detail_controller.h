#pragma once

#include "common/observable.h"
#include "core/controllers/page_controller_registry.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/beans/cash_bean.h"
#include "core/db/beans/recycle_bill_bean.h"

#include <QCoro/QCoroTask>

#include <QDateTime>
#include <QList>

#include <memory>
#include <optional>

template<class T> class WatchedQuery;

// Behind the deposit's detail page: the row and its bills kept current, the
// realised revenue, and the three writing actions of the page (early
// withdrawal, its undo, deletion). Each action asks first, then writes all
// of its rows in one transaction or none of them.
class FixedDepositDetailController : public PageController
{
    Q_OBJECT
public:
    explicit FixedDepositDetailController(RecycleBillBean deposit);
    ~FixedDepositDetailController() override;

    Observable<RecycleBillBean> deposit;
    // Newest first.
    Observable<QList<BillBean>> bills;

    // Income less expense of the deposit's bills: the interest received less
    // the fees.
    double totalRevenue() const;
    std::optional<CashBean> cash() const;
    // Only a withdrawal can be undone: a deposit that matured by itself has
    // its principal back through the payout run, and undoing it would let
    // the next run book that principal a second time.
    static bool canCancelSettle(const RecycleBillBean &row);

    // Asks with the amounts, then withdraws; reports its own failures.
    QCoro::Task<> onSettle(QDateTime date, std::optional<double> fee, double interest);
    // Asks, then removes the withdrawal's bills and marks; "操作成功" or "操作失败".
    QCoro::Task<> cancelSettle();
    // Asks (with the choice to delete the bills too), deletes the row and its
    // reminder; true once deleted, so that the page closes.
    QCoro::Task<bool> deleteDeposit();

    // The writing halves, without questions or messages; each raises and
    // leaves the database as it was on any failure.
    static RecycleBillBean settle(RecycleBillBean row, const QDateTime &date, std::optional<double> fee,
                                  double interest);
    static RecycleBillBean undoSettle(RecycleBillBean row);
    // The lines of the withdrawal's question.
    static QString settleQuestion(const RecycleBillBean &row, std::optional<double> fee, double interest);

protected:
    void onInit() override;
    void onClose() override;

private:
    std::unique_ptr<WatchedQuery<std::optional<RecycleBillBean>>> rowStream_;
    std::unique_ptr<WatchedQuery<QList<BillBean>>> billStream_;
    bool busy_ = false;
};
