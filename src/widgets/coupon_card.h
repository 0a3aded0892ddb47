#pragma once

#include "widgets/clippers.h"

#include <QColor>
#include <QWidget>

// The ticket-shaped card of coupon items: a part 88 wide at the leading end,
// the divider the caller made (a dotted line, say) and the rest, on a card of
// one colour cut to a CouponClipper of the window's text direction, so the
// notches sit across the divider.
class CouponCard : public QWidget
{
    Q_OBJECT
public:
    // The card takes the three views.
    CouponCard(QWidget *left, QWidget *right, QWidget *divider, const QColor &color, QWidget *parent = nullptr);

    static constexpr int kHeight = 96;
    static constexpr int kLeftWidth = 88;

    QColor color() const { return color_; }
    CouponClipper clipper() const { return CouponClipper(layoutDirection()); }
    QPainterPath outline() const { return clipper().getClip(QSizeF(size())); }

    QSize sizeHint() const override;

private:
    QColor color_;
};
