#pragma once

#include "common/observable.h"
#include "core/db/beans/budget_bean.h"
#include "core/managers/budget_statistics.h"
#include "features/functions/budget/budget_page_parts.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class Budget;
class BudgetController;
class BudgetFiguresFeed;
class BookMenu;
class QLabel;
class QVBoxLayout;
class ZySlidingControl;
template<class T> class WatchedQuery;

// How much of a budget its figures use up, as the category cards draw it.
namespace BudgetCardProgress {
// The category's own bar: what is left of the amount with carry-over and
// deduction; full when that base is negative, empty when it is 0.
double header(const BudgetStatistics &statistics);
// A sub-category's bar and ring: spent and deducted against amount and
// carry-over, at most 1; empty when the amount is not above 0.
double row(const BudgetStatistics &statistics);
// Whole 80-point columns of the ring grid in `width`, at least 1.
int gridColumns(double width);
// Sorts 0..n after the item at `from` moved to `to` (clamped).
QList<BudgetBean> moved(QList<BudgetBean> budgets, int from, int to);
} // namespace BudgetCardProgress

// One top-level category budget of the budgets page: its figures, and under
// it its sub-category budgets as rows or as a grid of rings.
class TopTypeBudgetCard : public QWidget
{
    Q_OBJECT
public:
    struct Inputs
    {
        BudgetBean budget;
        QList<BudgetBean> subBudgets;
        bool expanded = true;
        bool removalMode = false;
        bool listStyle = true;
        BudgetSetting setting;
        std::function<void(const BudgetBean &)> open;
        std::function<void(const BudgetBean &)> remove;
        std::function<void(bool)> onExpandedChanged;
        // The sub budgets in their new order (sorts 0..n).
        std::function<void(const QList<BudgetBean> &)> reorder;
        // Where the card's figures come from: the page's feed, or one of the
        // card's own when none is given.
        BudgetFiguresFeed *figures = nullptr;
    };

    explicit TopTypeBudgetCard(Inputs inputs, QWidget *parent = nullptr);
    ~TopTypeBudgetCard() override;

    const Inputs &inputs() const { return inputs_; }
    const BudgetStatistics &statistics() const { return statistics_; }
    const BudgetStatistics &subStatistics(qint64 tid) const;
    bool isExpanded() const { return inputs_.expanded; }
    void setExpanded(bool expanded);
    // Moves a sub budget within the card, as a drop or Ctrl+arrow does.
    void moveSub(int from, int to);
    // Pictures of the gallery: the card stops following the database and
    // shows `statistics` for the budget of `tid` (its own or a sub's).
    void showStatisticsForPreview(qint64 tid, const BudgetStatistics &statistics);

private:
    QWidget *buildHeader();
    QWidget *buildSubRows();
    QWidget *buildGrid();
    void follow(const BudgetBean &budget, std::function<void(const BudgetStatistics &)> show);
    BudgetFiguresFeed *figures();

    Inputs inputs_;
    BudgetStatistics statistics_;
    QHash<qint64, BudgetStatistics> subFigures_;
    BudgetFiguresFeed *ownFigures_ = nullptr;
    QHash<qint64, std::function<void(const BudgetStatistics &)>> shows_;
    QWidget *body_ = nullptr;
    QLabel *arrow_ = nullptr;
};

// The budgets of one book for one period kind and period: the book budget
// panel and the category budgets, with every budget action.
class BudgetManagerPage : public QWidget
{
    Q_OBJECT
public:
    explicit BudgetManagerPage(QWidget *parent = nullptr);
    ~BudgetManagerPage() override;

    BudgetController *controller() const { return controller_; }
    Observable<bool> &removalMode() { return removalMode_; }
    Observable<bool> &listStyle() { return listStyle_; }
    // The top-level entries as grouped now: each category budget with the
    // budgets of its sub-categories (only while the parent has one).
    struct Entry
    {
        BudgetBean budget;
        QList<BudgetBean> subs;
    };
    const QList<Entry> &entries() const { return entries_; }
    static QList<Entry> group(const QList<BudgetBean> &budgets);
    QList<TopTypeBudgetCard *> cards() const;
    Budget *bookPanel() const { return bookPanel_; }

    // 0 asks which way, 1 batch editing, 2 one category budget.
    QCoro::Task<> onAddBudgetType(int mode);
    void openDetail(const BudgetBean &budget);
    void removeBudget(const BudgetBean &budget);
    // Moves a top-level entry and stores the new order of all of them.
    void moveEntry(int from, int to);
    BudgetBean templateBudget() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void subscribe();
    void rebuildPeriod();
    void rebuildList();
    QCoro::Task<> openSettings();

    BudgetController *controller_ = nullptr;
    QHash<qint64, bool> expanded_;
    Observable<bool> removalMode_ {false};
    Observable<bool> listStyle_ {true};
    QList<BudgetBean> budgets_;
    QList<Entry> entries_;
    std::unique_ptr<WatchedQuery<QList<BudgetBean>>> typeBudgets_;
    std::unique_ptr<WatchedQuery<std::optional<BudgetBean>>> bookBudget_;
    ZySlidingControl *tabs_ = nullptr;
    BookMenu *bookMenu_ = nullptr;
    BudgetPeriodBar period_;
    QWidget *sharedTip_ = nullptr;
    QVBoxLayout *panelBox_ = nullptr;
    Budget *bookPanel_ = nullptr;
    QWidget *heading_ = nullptr;
    QVBoxLayout *listBox_ = nullptr;
    QWidget *list_ = nullptr;
    BudgetFiguresFeed *figures_ = nullptr;
};

void installBudgetPages();
