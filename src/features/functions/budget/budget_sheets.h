#pragma once

#include "core/db/beans/budget_bean.h"
#include "core/managers/budget_statistics.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

Q_DECLARE_METATYPE(BudgetBean)

class BudgetController;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class ZyCupertinoSwitch;
template<class T> class WatchedQuery;

// The options of one period kind (income raises the budget, the remainder is
// carried over, overspending is deducted, and from when) and the bulk actions
// on the controller's book: copy another period, delete this period's
// budgets, delete every budget of the kind.
class BudgetSettingSheet : public QWidget
{
    Q_OBJECT
public:
    explicit BudgetSettingSheet(BudgetController *controller, QWidget *parent = nullptr);
    ~BudgetSettingSheet() override;

    // Shown as a dialog without header; completes when it closes.
    static QCoro::Task<> show(QWidget *context, BudgetController *controller);

    const BudgetSetting &setting() const { return setting_; }
    // Flips one option and stores the whole setting.
    QCoro::Task<> setOption(bool BudgetSetting::*option, bool value);
    QCoro::Task<> pickStart();
    QCoro::Task<> copyOther();
    QCoro::Task<> deleteCurrent();
    QCoro::Task<> deleteAll();

private:
    void showSetting(const BudgetSetting &setting);
    QCoro::Task<> store(BudgetSetting setting);

    QPointer<BudgetController> controller_;
    QString key_;
    BudgetSetting setting_;
    std::unique_ptr<WatchedQuery<std::optional<BudgetSetting>>> stored_;
    ZyCupertinoSwitch *income_ = nullptr;
    ZyCupertinoSwitch *carry_ = nullptr;
    ZyCupertinoSwitch *deduct_ = nullptr;
    QWidget *startRow_ = nullptr;
    QLabel *startText_ = nullptr;
};

// Adds a category budget, or edits one: the category and the amount.
class BudgetTypeSheet : public QWidget
{
    Q_OBJECT
public:
    explicit BudgetTypeSheet(BudgetBean budget, QWidget *parent = nullptr);

    // Completes with the saved budget, none when dismissed.
    static QCoro::Task<std::optional<BudgetBean>> show(QWidget *context, BudgetBean budget);

    const BudgetBean &budget() const { return budget_; }
    QLineEdit *amountField() const { return amount_; }
    QCoro::Task<> chooseType();
    QCoro::Task<> onSave();

    // What the amount field holds as a number: 0 when it does not parse.
    static double parsedAmount(const QString &text);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void showType();

    BudgetBean budget_;
    QWidget *typeRow_ = nullptr;
    QLineEdit *amount_ = nullptr;
    bool saving_ = false;
};

// The other periods of the controller's book and kind that have budgets,
// newest first, as the source of a copy.
class OtherBudgetDateChoose
{
public:
    // One key per period with rows, the controller's own period left out.
    static QList<QDateTime> periods(const BudgetController &controller);
    static QCoro::Task<std::optional<QDateTime>> show(QWidget *context, const BudgetController &controller);
};
