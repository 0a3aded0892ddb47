/*
 * Shows a pixmap at a settable opacity and can fade it out by itself. `fadeOut` ties a variant
 * animation to `setOpacity` and deletes the widget when the animation finishes.
 */
#include "widgets/animation/fading_picture.h"

#include <QPainter>
#include <QVariantAnimation>

FadingPicture::FadingPicture(QPixmap picture, QWidget *parent)
    : QWidget(parent)
    , picture_(std::move(picture))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FadingPicture::setOpacity(double opacity)
{
    opacity_ = opacity;
    update();
}

// The widget is returned without being placed or shown. It deletes itself after the fade, so the
// pointer must not be used past that.
FadingPicture *FadingPicture::fadeOut(QPixmap picture, QWidget *parent, int durationMs)
{
    auto *fading = new FadingPicture(std::move(picture), parent);
    // Owned by the picture, so deleting the picture early also ends the fade.
    auto *fade = new QVariantAnimation(fading);
    fade->setDuration(durationMs);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    QObject::connect(fade, &QVariantAnimation::valueChanged, fading,
                     [fading](const QVariant &value) { fading->setOpacity(value.toDouble()); });
    QObject::connect(fade, &QVariantAnimation::finished, fading, &QObject::deleteLater);
    fade->start();
    return fading;
}

void FadingPicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setOpacity(opacity_);
    painter.drawPixmap(0, 0, picture_);
}
