/*
 * Swaps between two child widgets by animating angle_ while painting pixmaps of them. toggle()
 * takes the snapshots, hides both children and starts the animation; its value signal moves angle_
 * and repaints, and its finished signal drops the pixmaps and shows the child for isFront_.
 * setFront() reaches the same resting state directly. isFront_ changes as a turn starts, so during
 * it the flag names the destination.
 */
#include "widgets/flip_card.h"

#include <QPainter>
#include <QTransform>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

FlipCard::FlipCard(QWidget *front, QWidget *back, int durationMs, QWidget *parent)
    : QWidget(parent)
    , front_(front)
    , back_(back)
    , durationMs_(std::max(1, durationMs))
    , animation_(new QVariantAnimation(this))
{
    front_->setParent(this);
    back_->setParent(this);
    animation_->setEasingCurve(QEasingCurve::InOutCubic);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        angle_ = value.toDouble();
        update();
    });
    connect(animation_, &QVariantAnimation::finished, this, [this] {
        angle_ = isFront_ ? 0 : 180;
        frontShot_ = {};
        backShot_ = {};
        showFaces();
        Q_EMIT flipped(isFront_);
    });
    showFaces();
}

bool FlipCard::isTurning() const
{
    return animation_->state() == QAbstractAnimation::Running;
}

void FlipCard::toggle()
{
    // A card that isn't visible skips the animation, so flipped is emitted before toggle()
    // returns.
    if (!isVisible()) {
        setFront(!isFront_);
        return;
    }
    // Both faces are hidden during a turn, so a reversal keeps the pixmaps taken when the turn
    // began.
    if (!isTurning()) {
        frontShot_ = snapshot(front_);
        backShot_ = snapshot(back_);
    }
    isFront_ = !isFront_;
    front_->hide();
    back_->hide();
    const double target = isFront_ ? 0 : 180;
    animation_->stop();
    // A turn back from midway takes only the part already turned.
    animation_->setStartValue(angle_);
    animation_->setEndValue(target);
    animation_->setDuration(std::max(1, int(std::round(durationMs_ * std::abs(target - angle_) / 180.0))));
    animation_->start();
}

void FlipCard::setFront(bool front)
{
    // Stopping midway does not emit finished, so the resting state is set up by hand here.
    animation_->stop();
    const bool changed = front != isFront_;
    isFront_ = front;
    angle_ = front ? 0 : 180;
    frontShot_ = {};
    backShot_ = {};
    showFaces();
    if (changed)
        Q_EMIT flipped(isFront_);
}

void FlipCard::showFaces()
{
    front_->setGeometry(rect());
    back_->setGeometry(rect());
    front_->setVisible(isFront_);
    back_->setVisible(!isFront_);
    update();
}

QPixmap FlipCard::snapshot(QWidget *face) const
{
    if (size().isEmpty())
        return {};
    return face->grab(QRect(QPoint(0, 0), size()));
}

QSize FlipCard::sizeHint() const
{
    return front_->sizeHint().expandedTo(back_->sizeHint());
}

QSize FlipCard::minimumSizeHint() const
{
    return front_->minimumSizeHint().expandedTo(back_->minimumSizeHint());
}

void FlipCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    front_->setGeometry(rect());
    back_->setGeometry(rect());
}

void FlipCard::paintEvent(QPaintEvent *)
{
    if (!isTurning())
        return;
    // Past the edge the other face is in view; it is drawn unmirrored.
    const bool showingFront = angle_ < 90;
    const QPixmap &shot = showingFront ? frontShot_ : backShot_;
    if (shot.isNull())
        return;
    // Subtracting 180 keeps the back face readable: at 120 degrees it is drawn at -60, and it lies
    // flat when angle_ reaches 180.
    const double faceAngle = showingFront ? angle_ : angle_ - 180;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QTransform turn;
    // Points go through these steps last to first: the centre moves to the origin, the turn is
    // applied, and the centre moves back.
    turn.translate(width() / 2.0, height() / 2.0);
    turn.rotate(faceAngle, Qt::YAxis);
    turn.translate(-width() / 2.0, -height() / 2.0);
    painter.setTransform(turn);
    painter.drawPixmap(rect(), shot);
}
