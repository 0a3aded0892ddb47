#pragma once

#include "widgets/corner_radii.h"

#include <QColor>
#include <QMargins>
#include <QPointF>
#include <QWidget>

#include <functional>
#include <optional>

// How a rounded card is painted: its fill, corners, outline and one soft
// shadow.
struct BoxDecoration
{
    QColor fill;
    double radius = 8;
    // Corners that differ from one another; takes the place of `radius`.
    std::optional<CornerRadii> corners;
    // An outline drawn just inside the edge; none while transparent.
    QColor border;
    double borderWidth = 1;
    QColor shadowColor;
    double shadowSpread = 1;
    double shadowBlur = 1;
    QPointF shadowOffset {1, 1};

    CornerRadii cornerRadii() const { return corners.value_or(CornerRadii::all(radius)); }
};

// A rounded card around one child. The decoration is asked for at every
// paint, so a box follows the theme in effect without being rebuilt.
class DecoratedBox : public QWidget
{
    Q_OBJECT
public:
    using DecorationProvider = std::function<BoxDecoration(const QWidget *context)>;
    using MarginProvider = std::function<QMargins(const QWidget *context)>;

    // `margin` lies outside the painted card, `padding` between the card's
    // edge and the child.
    DecoratedBox(QWidget *child, DecorationProvider decoration, const QMargins &margin = {},
                 const QMargins &padding = {}, QWidget *parent = nullptr);

    // A margin that depends on where the box sits; asked again whenever the
    // box moves to another parent or is shown.
    void setMarginProvider(MarginProvider provider);

    QWidget *child() const { return child_; }
    QMargins margin() const { return margin_; }
    QMargins padding() const { return padding_; }
    BoxDecoration decoration() const { return decoration_(this); }
    // The painted card, inside the margin.
    QRect cardRect() const;

    // Paints a card with its shadow into `rect`; shared by the boxes and by
    // views that decorate their own boxes.
    static void paintDecoration(QPainter &painter, const QRectF &rect, const BoxDecoration &decoration);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
    // Room kept between the padding and the child, on top of it; asked with
    // the margin. A box whose outline is painted inside its edge keeps its
    // child off the outline here.
    virtual QMargins childInset() const { return {}; }

private:
    void applyMargin(const QMargins &margin);

    QWidget *child_;
    DecorationProvider decoration_;
    QMargins margin_;
    QMargins padding_;
    MarginProvider marginProvider_;
};
