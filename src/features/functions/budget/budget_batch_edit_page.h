#pragma once

#include "core/db/beans/bill_type_bean.h"
#include "core/db/beans/budget_bean.h"
#include "core/managers/budget_statistics.h"
#include "features/functions/budget/budget_page_parts.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class BudgetBatchEditController;
class BudgetController;
class QLabel;
class QLineEdit;
class QVBoxLayout;
template<class T> class WatchedQuery;

// Every expense category of the book with an amount field, saved together.
class BudgetBatchEditPage : public QWidget
{
    Q_OBJECT
public:
    BudgetBatchEditPage(BudgetBean templateBudget, BudgetController *controller, QWidget *parent = nullptr);
    ~BudgetBatchEditPage() override;

    // As a dialog with its own title bar; completes once it closed.
    static QCoro::Task<> show(QWidget *context, BudgetBean templateBudget, BudgetController *controller);

    BudgetBatchEditController *controller() const { return edit_; }
    QLineEdit *fieldOf(qint64 tid) const { return fields_.value(tid); }
    QString figureLineOf(qint64 tid) const;

    QCoro::Task<> save();
    // Asks first when input would be lost; false when the user stays.
    QCoro::Task<bool> mayLeave();
    QCoro::Task<> stepPeriod(bool forward);
    QCoro::Task<> clear();

private:
    void rebuild();
    void syncTexts();
    void followFigures(qint64 tid);
    void showPeriod();
    QWidget *categoryRow(const BillTypeBean &type, int iconSize, bool top);

    BudgetBatchEditController *edit_ = nullptr;
    BudgetSetting setting_;
    QHash<qint64, QLineEdit *> fields_;
    QHash<qint64, QLabel *> figureLines_;
    QHash<qint64, bool> expanded_;
    QHash<qint64, std::shared_ptr<WatchedQuery<BudgetStatistics>>> figures_;
    QHash<qint64, double> followedAmounts_;
    QVBoxLayout *cards_ = nullptr;
    BudgetPeriodBar period_;
    bool closing_ = false;
};
