#pragma once

#include "core/db/beans/bill_type_bean.h"
#include "core/db/beans/budget_bean.h"
#include "core/managers/budget_statistics.h"
#include "widgets/theme_follow.h"
#include "widgets/zy_tap_surface.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QWidget;

// A budget's type, or a stand-in named "未知" for a type that is gone.
BillTypeBean budgetTypeOrUnknown(qint64 tid);

// A box whose whole area taps, with its own content.
class TapBox : public ZyTapSurface
{
public:
    TapBox()
        : ZyTapSurface(WithoutAction::inert, nullptr)
    {
    }
};

// The period row of the budget pages: previous, the period's title (with
// its year under it for another year), next, and a trailing action.
struct BudgetPeriodBar
{
    QWidget *bar = nullptr;
    QLabel *title = nullptr;
    QLabel *year = nullptr;
    QWidget *titleBox = nullptr;
};
BudgetPeriodBar budgetPeriodBar(std::function<void(bool forward)> step, QWidget *trailing, const QString &namePrefix,
                                QWidget *place);
// Shows the period `date` of kind `type` titled `description`.
void showBudgetPeriod(const BudgetPeriodBar &bar, qint64 type, const QString &description, const QDate &date);

class ChangeStream;
struct EventBill;

// The live figures of the budgets one page shows, read again only where a
// change of bills can have moved them. A created bill re-reads at once the
// budgets of its book and of its category (or that category's parent) whose
// period it can reach; any other bill event reads every budget at once; and
// a change of the bill table that no such event explains (a sync, an
// import, a bill's fee or refund beside it) reads every budget once the
// table has been quiet for kQuietMs. So a saved bill costs the walks of the
// two or three budgets it can move while every budget still ends up with
// the figures a stream of its own would give. Figures that come out as they
// were shown are not shown again, so their widgets neither lay out nor
// repaint.
class BudgetFiguresFeed : public QObject
{
public:
    using Show = std::function<void(const BudgetStatistics &)>;

    explicit BudgetFiguresFeed(bool allowSharedCarry, QObject *parent = nullptr);
    ~BudgetFiguresFeed() override;

    // Follows `budget` for `context` until `context` goes or is dropped. Its
    // first figures arrive through the event loop, after this returned.
    void follow(const BudgetBean &budget, const BudgetSetting &setting, QObject *context, Show show);
    // Delivers nothing more to `context`.
    void drop(const QObject *context);
    int followedCount() const;

    static constexpr int kQuietMs = 120;

private:
    struct Followed
    {
        BudgetBean budget;
        BudgetSetting setting;
        QPointer<QObject> context;
        Show show;
        // Figures of dated budgets stop at their period's end: a later bill
        // reaches none of them.
        std::optional<QDateTime> periodEnd;
        std::optional<BudgetStatistics> shown;
        bool due = true;
    };

    void followTable();
    void onBillEvent(const EventBill &event);
    // True when the created bills of `rids` were read and marked the budgets
    // they reach; false when they could not be placed (all are due then).
    bool markReachedBy(const QList<qint64> &rids);
    void markAll();
    void scheduleRead();
    void readDue();

    bool allowSharedCarry_;
    std::vector<std::unique_ptr<Followed>> followed_;
    QTimer quiet_;
    bool readScheduled_ = false;
    QPointer<ChangeStream> stream_;
    QMetaObject::Connection tableConnection_;
};
