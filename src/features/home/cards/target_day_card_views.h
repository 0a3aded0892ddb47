#pragma once

#include "core/db/beans/target_day_bean.h"
#include "features/home/cards/figure_card_view.h"

class ShareTargetDayCard;
class TargetDayCard;

// What both target-day cards share: the day's name between its quote
// glyphs, the count of days (or "今天") with its "Days" badge and the next
// date, laid out by shape.
class TargetDayFigureView : public FigureCardView
{
    Q_OBJECT
public:
    using FigureCardView::FigureCardView;

    // The day shown; none shows the empty card.
    virtual std::optional<TargetDayBean> day() const = 0;
    // "今天" on the day itself, else the count.
    static QString countText(const TargetDayBean &day);
    // The family of the counts: the bundled display face when it was
    // registered, else the number font's.
    static QString countFamily();

protected:
    double aspectRatio() const override;
    std::optional<int> fixedHeight(int width) const override;
    void paintContent(QPainter &painter, const QRectF &box) override;

    virtual QColor textColor() const = 0;
    virtual QColor markColor() const = 0;
    // The shared card's strip layout in rectangle2.
    virtual bool hasStrip() const { return false; }

private:
    void paintCount(QPainter &painter, const QRectF &box, const TargetDayBean &day, int pixelSize);
    void paintHeader(QPainter &painter, const QRectF &box, const TargetDayBean &day, int nameWeight);
};

// A day of the local list: the chosen one, or the nearest with id 0.
class TargetDayCardView : public TargetDayFigureView
{
    Q_OBJECT
public:
    TargetDayCardView(const TargetDayCard &card, const CardBuildArgs &args, QWidget *parent = nullptr);

    std::optional<TargetDayBean> day() const override { return day_; }

protected:
    FigureCardBackground background() const override;
    QColor textColor() const override;
    QColor markColor() const override;

private:
    void reload();

    qint64 targetId_ = 0;
    std::optional<TargetDayBean> day_;
};

// A day kept in the card itself, as shared books carry it.
class ShareTargetDayCardView : public TargetDayFigureView
{
    Q_OBJECT
public:
    ShareTargetDayCardView(const ShareTargetDayCard &card, const CardBuildArgs &args, QWidget *parent = nullptr);

    std::optional<TargetDayBean> day() const override;

protected:
    QColor textColor() const override;
    QColor markColor() const override;
    bool hasStrip() const override { return true; }

private:
    TargetDayBean stored_;
};
