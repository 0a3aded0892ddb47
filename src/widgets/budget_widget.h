#pragma once

#include "core/db/beans/bill_book_bean.h"
#include "core/db/beans/budget_bean.h"
#include "core/managers/budget_statistics.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

template<class T> class KeyedStreamBuilder;
class ProgressRing;
class ZyGestureDetector;
class ZyTextButton;

// The parameters of a Budget panel.
struct BudgetOptions
{
    BudgetBean budget;
    // Measures this member's share of the book's expenses against the
    // amount; the amount cannot be changed then.
    std::optional<qint64> memberId;
    // On the dashboard budget card: the title reads "this month's budget",
    // the period is shown only where the title alone is ambiguous, and a
    // shared book's options are left out.
    bool homeCard = false;
    // Run when the title row is tapped.
    std::function<void()> onTap;
    // The card's accent: title, figures, ring and markers.
    std::optional<QColor> color;
};

// How one budget stands in its period: the amount (a button that changes
// it, for the user's own budgets of a local book), the share used as a
// ring, what was spent, what remains or by how much it is overspent, and
// for period budgets the average spending and what may still be spent per
// day or month. The figures follow every bill change; the panel keeps
// nothing of its own but the live query.
class Budget : public QWidget
{
    Q_OBJECT
public:
    using Options = BudgetOptions;

    explicit Budget(Options options, QWidget *parent = nullptr);
    ~Budget() override;

    const Options &options() const { return options_; }
    // The owner rebuilt the panel with a fresh row (after a save, say).
    void setBudget(const BudgetBean &budget);

    // What the panel was prepared with.
    const BillBookBean &book() const { return book_; }
    const BudgetPeriod &period() const { return period_; }
    const BudgetSetting &setting() const { return setting_; }
    // The options' income counts from the start of this period.
    bool countsIncome() const { return countsIncome_; }
    QString titleText() const;
    QString dateText() const;
    bool isAmountEditable() const;

    // The figures shown now: all 0 until the first value arrives.
    const BudgetStatistics &statistics() const { return statistics_; }
    // Pictures of the gallery: these figures, the ring already at its share.
    void showStatisticsForPreview(const BudgetStatistics &statistics);

    // Remaining, available and used share of figures.
    struct Standing
    {
        double remain = 0;
        double available = 0;
        double used = 0;
    };
    static Standing standingOf(const BudgetStatistics &statistics, bool countsIncome);
    // "40%", "125%", "33.3%": the used share with at most one decimal.
    static QString percentText(double used);

    // One line of the averages block.
    struct AverageLine
    {
        QString label; // translated
        double value = 0;

        bool operator==(const AverageLine &) const = default;
    };
    // The averages of a period budget at `now`; none for the total budget.
    static QList<AverageLine> averageLines(qint64 type, const std::optional<QDateTime> &date,
                                           const BudgetPeriod &period, double spent, double remain,
                                           const QDateTime &now);
    QList<AverageLine> averageLines() const;

    // The parts, for the owner's focus chain and for tests.
    ZyGestureDetector *titleRow() const { return titleRow_; }
    // None for a shared book or a member budget.
    ZyTextButton *amountButton() const { return amountButton_; }
    ProgressRing *ring() const;
    // The remaining figure, which opens the budget's summary tip.
    ZyGestureDetector *remainingBlock() const;
    QString amountText() const;
    QString spentText() const;
    QString remainingText() const;
    QString remainingLabel() const;
    QColor remainingColor() const;
    QColor ringColor() const;

    // Asks for a new amount under `title` and stores it for the budget's
    // period; a dismissed dialog or a negative number changes nothing.
    QCoro::Task<> onBudgetSet(QString title);

    // Opens a budget summary tip other than the standard one above
    // `anchor`; without it the tap opens BudgetStatisticsTip.
    using StatisticsTipOpener
        = std::function<void(QWidget *anchor, const BudgetStatistics &statistics, const BudgetSetting &setting,
                             const std::optional<QDateTime> &periodStart)>;
    static void setStatisticsTipOpener(StatisticsTipOpener opener);

private:
    class Content;

    void prepare();
    void buildTitleRow();
    // Builds the title row again in place of the shown one.
    void replaceTitleRow();
    void subscribe();
    QVariantList streamKeys() const;
    std::unique_ptr<WatchedQuery<BudgetStatistics>> createStream() const;
    void showStatistics(const BudgetStatistics &statistics);
    void openStatisticsTip();
    QColor titleColor() const;

    Options options_;
    BillBookBean book_;
    BudgetPeriod period_;
    // The options as stored, for the figures; `setting_` has the start keyed
    // to its period, for the tip.
    BudgetSetting streamSetting_;
    BudgetSetting setting_;
    bool countsIncome_ = false;
    BudgetStatistics statistics_;

    ZyGestureDetector *titleRow_ = nullptr;
    QWidget *titleText_ = nullptr;
    ZyTextButton *amountButton_ = nullptr;
    QWidget *amountLabel_ = nullptr;
    Content *content_ = nullptr;
    KeyedStreamBuilder<BudgetStatistics> *stream_ = nullptr;
};
