#pragma once

#include "core/beans/sql_income_bean.h"
#include "core/db/beans/bill_type_bean.h"
#include "core/db/beans/budget_bean.h"
#include "core/db/beans/member_bean.h"
#include "core/managers/budget_statistics.h"
#include "features/home/cards/card_live_query.h"
#include "features/home/cards/figure_card_view.h"

#include <functional>

class Budget;
class TipBubble;
class BudgetCard;
class MemberBudgetCard;
class TypeBudgetCard;

// The period key a budget card reads for kind `type` now: none for the
// total kind; months begin on the book's start day, weeks and years on 1.
std::optional<QDateTime> cardBudgetDate(qint64 type, qint64 bid);

// How far a budget is used, as the type and member cards draw it.
struct CardBudgetStanding
{
    // 0..1; 1 once nothing is left.
    double used = 0;
    bool overspent = false;
    // What the status line's amount shows: the remainder, or by how much it
    // is overspent (never negative).
    double shown = 0;

    // From the total available and the amount spent: nothing available and
    // something spent is used up and overspent by what was spent.
    static CardBudgetStanding of(const BudgetStatistics &statistics, bool countsIncome);
};

// The book's budget of the card's period, in the budget panel.
class BudgetCardView : public FigureCardView
{
    Q_OBJECT
public:
    BudgetCardView(const BudgetCard &card, const CardBuildArgs &args, QWidget *parent = nullptr);

    Budget *panel() const { return panel_; }
    const BudgetBean &record() const { return record_; }

protected:
    std::optional<int> fixedHeight(int width) const override;
    FigureCardBackground background() const override;
    void paintContent(QPainter &, const QRectF &) override { }
    void resizeEvent(QResizeEvent *event) override;

private:
    void showRecord(const BudgetBean &record);

    BudgetBean record_;
    bool isShare_ = false;
    Budget *panel_ = nullptr;
    CardLiveQuery<std::optional<BudgetBean>> row_;
};

// What the type and member budget cards share: the square layout (a faint
// picture, the ring or the used-up mark, the name, the status and amount).
class BudgetSquareCardView : public FigureCardView
{
    Q_OBJECT
public:
    using FigureCardView::FigureCardView;

    // What the rectangle's amount block summarises when it is clicked.
    struct TipFigures
    {
        BudgetStatistics statistics;
        BudgetSetting setting;
        std::optional<QDateTime> periodStart;
    };
    virtual TipFigures tipFigures() const = 0;
    // Where the rectangle's amount block was last painted; empty for the
    // square layouts, which have no summary.
    QRectF tipBlock() const { return tipBlock_; }
    // Opens the summary of the amount block; none when the card has no
    // block or takes no taps.
    TipBubble *openTip();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    // `faint` paints the faint picture into the box it is given.
    void paintBudgetSquare(QPainter &painter, const QRectF &box, const QString &name,
                           const std::function<void(QPainter &, const QRectF &)> &faint,
                           const CardBudgetStanding &standing, int budgetType);
    // "剩余 (月)" or "已超支 (月)".
    static QString statusText(const CardBudgetStanding &standing, int budgetType);
    QColor captionColor() const;
    std::optional<int> budgetFixedHeight(int width) const;
    // The rectangle's texts: the name over what was spent in `middle`, the
    // amount over the status and its help mark in `block`.
    struct BudgetRowTexts
    {
        FigureText name;
        FigureText spent;
        FigureText amount;
        FigureText status;
    };
    void paintBudgetRow(QPainter &painter, const QRectF &middle, const QRectF &block, const BudgetRowTexts &texts,
                        double helpSize);

private:
    QRectF tipBlock_;
    // Stands over the amount block while the summary points at it.
    QWidget *tipAnchor_ = nullptr;
};

// The budget of one expense type.
class TypeBudgetCardView : public BudgetSquareCardView
{
    Q_OBJECT
public:
    TypeBudgetCardView(const TypeBudgetCard &card, const CardBuildArgs &args, QWidget *parent = nullptr);

    const BudgetBean &record() const { return record_; }
    const BudgetStatistics &statistics() const;
    CardBudgetStanding standing() const;
    TipFigures tipFigures() const override;

protected:
    std::optional<int> fixedHeight(int width) const override;
    FigureCardBackground background() const override;
    void paintContent(QPainter &painter, const QRectF &box) override;

private:
    void followStatistics();

    BillTypeBean type_;
    BudgetBean cardRecord_;
    BudgetBean record_;
    BudgetSetting setting_;
    bool isShare_ = false;
    CardLiveQuery<std::optional<BudgetBean>> row_;
    CardLiveQuery<BudgetStatistics> statistics_;
};

// A spending allowance of one member, kept in the card alone.
class MemberBudgetCardView : public BudgetSquareCardView
{
    Q_OBJECT
public:
    MemberBudgetCardView(const MemberBudgetCard &card, const CardBuildArgs &args, QWidget *parent = nullptr);

    double amount() const { return amount_; }
    double spent() const;
    qint64 count() const;
    CardBudgetStanding standing() const;
    TipFigures tipFigures() const override;

protected:
    std::optional<int> fixedHeight(int width) const override;
    FigureCardBackground background() const override;
    void paintContent(QPainter &painter, const QRectF &box) override;

private:
    MemberBean member_;
    double amount_ = 0;
    int budgetType_ = 0;
    std::optional<QDateTime> rangeStart_;
    CardLiveQuery<QList<SQLIncomeBean>> totals_;
};
