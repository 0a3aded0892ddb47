/*
 * Draws a row of page dots from one fractional position, shown_, which the animation moves from
 * where it stands to the new page while current_ already holds the target. A change of count goes
 * through setCurrent, so the current page stays within the new count. sizeHint and paintEvent use
 * the same width formula, and the dots are centred in whatever size the widget gets.
 */
#include "widgets/page_dots.h"

#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPageDot = 8;
constexpr double kPageDotWide = 20;
constexpr double kPageDotGap = 6;
} // namespace

PageDots::PageDots(int count, int current, QWidget *parent)
    : QWidget(parent)
    , count_(std::max(0, count))
    , current_(std::clamp(current, 0, std::max(0, count - 1)))
    , shown_(current_)
    , animation_(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("pageDots"));
    animation_->setDuration(300);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        shown_ = value.toDouble();
        update();
    });
}

void PageDots::setCount(int count)
{
    count_ = std::max(0, count);
    // count_ has to be stored first, because setCurrent clamps against it.
    setCurrent(std::min(current_, std::max(0, count_ - 1)));
    updateGeometry();
    update();
}

void PageDots::setCurrent(int current)
{
    current = std::clamp(current, 0, std::max(0, count_ - 1));
    if (current == current_)
        return;
    current_ = current;
    animation_->stop();
    if (isVisible()) {
        // Starting from shown_ rather than the old page lets a change made during a slide carry on
        // from the drawn position.
        animation_->setStartValue(shown_);
        animation_->setEndValue(double(current_));
        animation_->start();
    } else {
        shown_ = current_;
    }
    update();
}

QSize PageDots::sizeHint() const
{
    // Three dots take 2 * 14 + 20 = 48 across.
    const double width = count_ <= 0 ? 0 : (count_ - 1) * (kPageDot + kPageDotGap) + kPageDotWide;
    return QSize(int(std::ceil(width)), int(kPageDot) + 4);
}

void PageDots::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double total = count_ <= 0 ? 0 : (count_ - 1) * (kPageDot + kPageDotGap) + kPageDotWide;
    double x = (width() - total) / 2;
    const double y = (height() - kPageDot) / 2;
    for (int index = 0; index < count_; ++index) {
        // The stretch follows the animated position between two dots.
        const double closeness = std::max(0.0, 1.0 - std::abs(index - shown_));
        // Halfway between two dots both have closeness 0.5 and are 14 wide, together 28 as at rest
        // (20 + 8), so the row keeps its width.
        const double w = kPageDot + (kPageDotWide - kPageDot) * closeness;
        painter.setBrush(QColor(255, 255, 255, int(std::lround(255 * (0.4 + 0.6 * closeness)))));
        painter.drawRoundedRect(QRectF(x, y, w, kPageDot), kPageDot / 2, kPageDot / 2);
        x += w + kPageDotGap;
    }
}
