#pragma once

#include "core/beans/bill_query_filter.h"
#include "core/beans/sql_income_bean.h"
#include "core/db/beans/bill_type_bean.h"
#include "core/db/beans/member_bean.h"
#include "features/home/cards/card_live_query.h"
#include "features/home/cards/figure_card_view.h"

#include <functional>

class IncomeCard;
class MemberCard;
class TypeCard;

// The bill list of a card's figures: its book, period and subject, sub-types
// included.
BillQueryFilter cardBillFilter(qint64 bid, const BillDateRange &range);
// The period word of type and budget cards: "周", "月", "年", else "总".
QString cardPeriodLabel(int budgetType);

// Income, expense and balance of the card's book over its period.
class IncomeCardView : public FigureCardView
{
    Q_OBJECT
public:
    IncomeCardView(const IncomeCard &card, const CardBuildArgs &args, QWidget *parent = nullptr);

    const BillDateRange &range() const { return range_; }
    // 0 until the first result, and when there is none.
    double income() const;
    double payout() const;
    BillQueryFilter tapFilter() const;

protected:
    std::optional<int> fixedHeight(int width) const override;
    FigureCardBackground background() const override;
    void paintContent(QPainter &painter, const QRectF &box) override;

private:
    bool isRectangle() const;

    BillDateRange range_;
    CardLiveQuery<QList<SQLIncomeBean>> totals_;
};

// What the type and member cards share: a strip or square with the
// subject's picture (faint behind a square), its name, and a caption over
// the figure in the bottom right corner.
class SubjectCardView : public FigureCardView
{
    Q_OBJECT
public:
    using FigureCardView::FigureCardView;

protected:
    using PicturePainter = std::function<void(QPainter &, const QRectF &)>;

    std::optional<int> fixedHeight(int width) const override;
    FigureCardBackground background() const override;
    void paintSubject(QPainter &painter, const QRectF &box, const PicturePainter &picture, const QString &name,
                      const QString &caption, const FigureText &value);
};

// The amount booked on one bill type and its sub-types over the period.
class TypeCardView : public SubjectCardView
{
    Q_OBJECT
public:
    TypeCardView(const TypeCard &card, const CardBuildArgs &args, QWidget *parent = nullptr);

    const BillTypeBean &type() const { return type_; }
    double total() const;
    // The type, then each distinct positive sub-type of a top-level type.
    static QList<qint64> billListTidsForType(const BillTypeBean &type);
    BillQueryFilter tapFilter() const;

protected:
    void paintContent(QPainter &painter, const QRectF &box) override;

private:
    BillTypeBean type_;
    int budgetType_ = 0;
    BillDateRange range_;
    CardLiveQuery<std::optional<double>> total_;
};

// One figure of one member over the period.
class MemberCardView : public SubjectCardView
{
    Q_OBJECT
public:
    MemberCardView(const MemberCard &card, const CardBuildArgs &args, QWidget *parent = nullptr);

    const MemberBean &member() const { return member_; }
    // The text of the figure: "?" before the first row and for no source.
    QString valueText() const;
    BillQueryFilter tapFilter() const;

protected:
    void paintContent(QPainter &painter, const QRectF &box) override;

private:
    QColor valueColor() const;

    MemberBean member_;
    qint64 source_ = 1;
    int budgetType_ = 0;
    BillDateRange range_;
    CardLiveQuery<QList<SQLIncomeBean>> totals_;
};
