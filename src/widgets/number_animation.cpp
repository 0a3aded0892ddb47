/*
 * Draws a number that runs from a start value to an end value along an easing curve. The
 * controller supplies only the progress; the number, its text and the width are worked out from it
 * on demand, so each progress change asks for a new layout and a repaint. The first show starts
 * the run, and later values restart it.
 */
#include "widgets/number_animation.h"

#include "widgets/masked_amount.h"

#include "app/zy_context_extensions.h"
#include "common/num_extension.h"
#include "widgets/animation/animation_controller.h"
#include "widgets/text_styles.h"

#include <QEasingCurve>
#include <QPainter>

#include <algorithm>

namespace {

const QEasingCurve &easeOut()
{
    static const QEasingCurve curve(QEasingCurve::OutQuad);
    return curve;
}

} // namespace

NumberAnimation::NumberAnimation(std::chrono::milliseconds duration, const TextStyleData &style, double value,
                                 Options options, QWidget *parent)
    : QWidget(parent)
    , style_(style)
    , options_(options)
    , controller_(new AnimationController(duration, this))
    , end_(value)
{
    // The size hint includes the text of the moment, so the layout is told as well as the painter.
    connect(controller_, &AnimationController::valueChanged, this, [this] {
        updateGeometry();
        update();
    });
}

void NumberAnimation::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The first count runs when the number is first seen, not when it is made.
    if (started_ || frozen_)
        return;
    started_ = true;
    controller_->forward();
}

std::chrono::milliseconds NumberAnimation::duration() const
{
    return controller_->duration();
}

void NumberAnimation::setValue(double value)
{
    // Before the first run even an equal value passes through, but no run starts here: showEvent
    // does that.
    if (value == end_ && started_)
        return;
    // Must come before the end value changes and the controller is reset, since the shown number
    // depends on both. Halfway from 0 to 100 the curve gives 0.75, so a new value of 200 counts on
    // from 75.
    begin_ = shownNumber();
    end_ = value;
    if (started_) {
        controller_->reset();
        controller_->forward();
    }
    updateGeometry();
    update();
}

void NumberAnimation::setStyle(const TextStyleData &style)
{
    style_ = style;
    updateGeometry();
    update();
}

double NumberAnimation::shownNumber() const
{
    const double t = easeOut().valueForProgress(controller_->value());
    return begin_ + (end_ - begin_) * t;
}

QString NumberAnimation::format(double number, const Options &options)
{
    // Also turns a tiny negative rest or a negative zero into plain 0, so no minus sign is left on
    // it.
    if (NumExtension::isZero(number))
        number = 0;
    if (options.isCurrency)
        return NumExtension::numCurrencyWithCode(number);
    return NumExtension::toStringAsFixedWithoutZero(number, options.decimalPoint);
}

QString NumberAnimation::text() const
{
    return amountTextAt(this, format(shownNumber(), options_));
}

void NumberAnimation::showFrameForPreview(double t)
{
    // Set before the first show, this keeps showEvent from starting the count over the held frame.
    frozen_ = true;
    controller_->setValue(t);
    update();
}

QFont NumberAnimation::textFont() const
{
    return fontOfStyle(style_, font());
}

QSize NumberAnimation::sizeHint() const
{
    // Wide enough for both ends of the count, so the row does not twitch.
    const QFontMetrics metrics(textFont());
    // The current text is measured too: it passes through amountTextAt, and a number midway, such
    // as 9.57 between 0 and 10, can be wider than both ends.
    const int width = std::max({metrics.horizontalAdvance(format(begin_, options_)),
                                metrics.horizontalAdvance(format(end_, options_)), metrics.horizontalAdvance(text())});
    return QSize(width + 1, metrics.height());
}

void NumberAnimation::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(textFont());
    painter.setPen(style_.color.isValid() ? style_.color : ZyContextExtensions::color87(this));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}
