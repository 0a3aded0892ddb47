#pragma once

#include "common/observable.h"
#include "core/db/beans/bill_type_bean.h"
#include "core/db/beans/budget_bean.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class BudgetController;

// The category amounts of one period being edited together: nothing reaches
// the database before the save, which writes every change in one
// transaction. Moving the shared controller's period reloads the amounts.
class BudgetBatchEditController : public QObject
{
    Q_OBJECT
public:
    BudgetBatchEditController(BudgetBean templateBudget, BudgetController *controller, QObject *parent = nullptr);

    // tid → amount entered; a category without an entry has no budget.
    Observable<QMap<qint64, double>> amounts;

    const BudgetBean &templateBudget() const { return template_; }
    BudgetController *controller() const { return controller_; }

    // The book's expense categories; the top-level ones in their `count`
    // order; each parent's sub-categories in list order.
    QList<BillTypeBean> allPayoutTypes() const;
    QList<BillTypeBean> topLevelTypes() const;
    QHash<qint64, QList<BillTypeBean>> groupedTypes() const;

    void loadExistingBudgets();
    // Above 0 stores the amount, anything else removes it; a raised child
    // raises a parent that has an amount (never lowers it, never gives one).
    void setAmount(qint64 tid, std::optional<double> amount);
    BudgetBean getBudgetBeanForType(qint64 tid) const;
    bool hasUnsavedChanges() const;
    void clearAll();
    void onNextDate(bool forward);
    QString dateDescription() const;
    // Writes the period's rows in one transaction, then asks whether the book
    // budget follows the new total when it is missing or the total changed.
    // False when the write failed (logged); the input stays.
    QCoro::Task<bool> onSave();

    // The category total of rows: each top-level category counts the larger
    // of its own amount and its sub-categories' sum; sub-categories of a
    // parent without a row count directly; unknown categories count nothing.
    static double calculateBudgetTotalFromBudgets(const QList<BudgetBean> &budgets);
    // The amount field's rule: empty, or digits with at most one point.
    static bool acceptsAmountText(const QString &text);

private:
    QList<BudgetBean> periodRows() const;
    void updateParentIfNeeded(QMap<qint64, double> &values, qint64 tid) const;

    BudgetBean template_;
    QPointer<BudgetController> controller_;
    QMap<qint64, double> baseline_;
};
