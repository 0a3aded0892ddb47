#pragma once

#include "core/beans/bill_query_filter.h"
#include "core/beans/sql_income_bean.h"
#include "core/db/beans/bill_book_bean.h"
#include "core/db/beans/budget_bean.h"
#include "features/home/cards/card_live_query.h"
#include "features/home/cards/figure_card_view.h"

#include <QCoro/QCoroTask>

class Book3Card;
class BookCard;
class NumberAnimation;
class ZyTextButton;

// What both book covers share: a 3:1 banner over the book's cover whose
// tap opens the book's settings.
class BookBannerCardView : public FigureCardView
{
    Q_OBJECT
public:
    BookBannerCardView(const BaseCard &card, const CardBuildArgs &args, QWidget *parent = nullptr);

    const BillBookBean &book() const { return book_; }
    const BillDateRange &range() const { return range_; }
    // The period's totals; none before the first result.
    std::optional<SQLIncomeBean> figures() const;

protected:
    double aspectRatio() const override { return 3; }
    FigureCardBackground background() const override;
    // The book cover, without the card's own picture.
    FigureCardBackground coverBackground() const;

    BillBookBean book_;
    BillDateRange range_;
    CardLiveQuery<QList<SQLIncomeBean>> totals_;
};

// Up to three chosen figures of the book's period, arranged by the card's
// alignment, and a settlement button on AA books.
class Book3CardView : public BookBannerCardView
{
    Q_OBJECT
public:
    Book3CardView(const Book3Card &card, const CardBuildArgs &args, QWidget *parent = nullptr);

    // 1 expense, 2 income, 3 balance (currency), 4 the bill count; else "？".
    static QString sourceValue(const std::optional<SQLIncomeBean> &row, qint64 source);
    QString titleText() const;
    // "年1" and "月1" (translated) for this year and month, else empty.
    QString unitText() const;
    bool sourceEnabled(int index) const;
    ZyTextButton *settleButton() const { return settle_; }

protected:
    void paintContent(QPainter &painter, const QRectF &box) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    const Book3Card &book3() const;
    std::optional<qint64> sourceOf(int index) const;
    QString sourceName(int index) const;
    void placeSettle();

    ZyTextButton *settle_ = nullptr;
};

// One large animated figure, two small ones and the book's budget.
class BookCardView : public BookBannerCardView
{
    Q_OBJECT
public:
    BookCardView(const BookCard &card, const CardBuildArgs &args, QWidget *parent = nullptr);

    // The budget row of the period, none when there is none.
    const std::optional<BudgetBean> &budget() const { return budget_; }
    // The budget's remainder: its amount less what was spent.
    double remain() const;
    NumberAnimation *bigFigure() const { return big_; }
    QColor textColor() const;
    // Asks for the budget amount and saves it; a dismissed dialog or a
    // negative number changes nothing.
    QCoro::Task<> editBudget();

protected:
    void paintContent(QPainter &painter, const QRectF &box) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    enum class Figure { payout, income, balance, budget };
    struct Layout
    {
        Figure big;
        Figure first;
        Figure second;
    };
    Layout layout() const;
    double valueOf(Figure figure) const;
    QString labelOf(Figure figure) const;
    QString smallText(Figure figure) const;
    void refreshBig();

    qint64 budgetType_ = 0;
    std::optional<BudgetBean> budget_;
    NumberAnimation *big_ = nullptr;
    QRectF budgetBox_;
    CardLiveQuery<std::optional<BudgetBean>> budgetRow_;
    CardLiveQuery<std::optional<double>> spent_;
};
