#pragma once

#include "core/beans/bill_query_filter.h"
#include "core/db/beans/budget_bean.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class Budget;
class BillRepository;
class BillRowsView;
class QLabel;
class QScrollArea;
class QVBoxLayout;
template<class T> class WatchedQuery;

// One budget with its panel and the expense bills counted against it, newest
// first, page by page; a floating button records a bill of its category.
class BudgetDetailPage : public QWidget
{
    Q_OBJECT
public:
    BudgetDetailPage(BudgetBean budget, std::optional<qint64> memberId, bool readOnly, QWidget *parent = nullptr);
    ~BudgetDetailPage() override;

    // As a dialog with the budget's book or category in the title and, unless
    // read-only, delete (saved budgets only) and edit; returns at once.
    static void show(QWidget *context, BudgetBean budget, bool readOnly, std::optional<qint64> memberId = std::nullopt);
    // Its identity among the pages of one layout: every budget its own page.
    static QString pageKey(const BudgetBean &budget);

    // The period the bills are taken from, half-open: from its first instant
    // up to the next period's; none either side for a total or undated budget.
    static BillDateRange range(const BudgetBean &budget);
    static BillQueryFilter filterOf(const BudgetBean &budget, std::optional<qint64> memberId);

    const BudgetBean &budget() const { return budget_; }
    BillRepository *repository() const { return repository_.get(); }
    Budget *panel() const { return panel_; }
    BillRowsView *rows() const { return rows_; }

    QCoro::Task<> onBudgetEdit();
    QCoro::Task<> onBudgetDelete();
    QCoro::Task<> addBill();
    // Asks for the next page when the list's end is near.
    void checkFooter();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void readSaved();
    void followRow();
    void showRow(const std::optional<BudgetBean> &row);
    void showBills();
    QCoro::Task<> loadMore();
    BudgetBean placeholder() const;

    BudgetBean budget_;
    std::optional<qint64> memberId_;
    bool readOnly_;
    std::unique_ptr<BillRepository> repository_;
    std::unique_ptr<WatchedQuery<std::optional<BudgetBean>>> row_;
    QScrollArea *scroll_ = nullptr;
    Budget *panel_ = nullptr;
    BillRowsView *rows_ = nullptr;
    QWidget *empty_ = nullptr;
    QLabel *footer_ = nullptr;
    QWidget *addButton_ = nullptr;
    bool loading_ = false;
};
