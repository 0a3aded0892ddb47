/*
 * Draws a share as an arc and moves it to each new value. setValue() sets the target, the
 * animation carries the shown share towards it, and every step asks for a repaint that draws
 * track, arc and text from the stored state.
 */
#include "widgets/progress_ring.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

ProgressRing::ProgressRing(const Options &options, QWidget *parent)
    : QWidget(parent)
    , options_(options)
    , animation_(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    animation_->setEasingCurve(QEasingCurve::Linear);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        shown_ = value.toDouble();
        update();
    });
}

void ProgressRing::setValue(double fraction)
{
    // NaN is caught first because its comparisons are all false and clamp would hand it on. 1.7
    // becomes 1 and -0.2 becomes 0.
    const double limited = std::isnan(fraction) ? 1.0 : std::clamp(fraction, 0.0, 1.0);
    if (limited == target_ && !isAnimating() && shown_ == target_)
        return;
    target_ = limited;
    animation_->stop();
    if (options_.durationMs <= 0 || shown_ == target_) {
        shown_ = target_;
        update();
        return;
    }
    animation_->setDuration(options_.durationMs);
    // Starting from the share on screen avoids a jump: a ring at 0.4 on its way to 1 that is given
    // 0.6 runs from 0.4 to 0.6 over the full duration.
    animation_->setStartValue(shown_);
    animation_->setEndValue(target_);
    animation_->start();
}

bool ProgressRing::isAnimating() const
{
    return animation_->state() == QAbstractAnimation::Running;
}

void ProgressRing::finishAnimation()
{
    animation_->stop();
    shown_ = target_;
    update();
}

void ProgressRing::setProgressColor(const QColor &color)
{
    options_.progressColor = color;
    update();
}

void ProgressRing::setTrackColor(const std::optional<QColor> &color)
{
    options_.trackColor = color;
    update();
}

void ProgressRing::setCentreText(const QString &text, const QFont &font, const QColor &color)
{
    text_ = text;
    font_ = font;
    textColor_ = color;
    update();
}

double ProgressRing::innerWidth() const
{
    // The widest line inside the ring, with a little air to the stroke.
    return std::max(0.0, 2 * (options_.radius - options_.lineWidth) - 4);
}

double ProgressRing::centreTextPixelSize() const
{
    if (text_.isEmpty())
        return 0;
    const double size = font_.pixelSize() > 0 ? font_.pixelSize() : font_.pointSizeF();
    const double width = QFontMetricsF(font_).horizontalAdvance(text_);
    if (width <= innerWidth() || width <= 0)
        return size;
    // Text 64 wide in an inner width of 32 is drawn at half its size. paintEvent() works out the
    // same factor, so the two must change together.
    return size * innerWidth() / width;
}

QSize ProgressRing::sizeHint() const
{
    const int side = int(std::ceil(2 * options_.radius));
    return {side, side};
}

void ProgressRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    // A pen paints half its width on either side of the path: radius 20 and line width 2 put the
    // path at 19 and the outer edge at 20.
    const double middle = options_.radius - options_.lineWidth / 2;
    const QRectF circle(centre.x() - middle, centre.y() - middle, 2 * middle, 2 * middle);

    if (options_.trackColor) {
        painter.setPen(QPen(*options_.trackColor, options_.lineWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle);
    }
    // A share of zero draws no arc, so no round cap shows. A share of 0.25 spans -1440 sixteenths,
    // ninety degrees clockwise.
    if (shown_ > 0) {
        QPen pen(options_.progressColor, options_.lineWidth);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // Qt counts sixteenths of a degree, counter-clockwise from three
        // o'clock.
        painter.drawArc(circle, 90 * 16, -int(std::round(shown_ * 360 * 16)));
    }
    if (!text_.isEmpty()) {
        const double width = QFontMetricsF(font_).horizontalAdvance(text_);
        const double scale = width > innerWidth() && width > 0 ? innerWidth() / width : 1.0;
        painter.setFont(font_);
        painter.setPen(textColor_);
        painter.translate(centre);
        painter.scale(scale, scale);
        // The height is divided by the scale because the painter is already scaled: at 0.5 it is
        // 80 units, which cover the ring's 40 pixels.
        const QRectF box(-width / 2 - 1, -options_.radius / scale, width + 2, 2 * options_.radius / scale);
        painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text_);
    }
}
