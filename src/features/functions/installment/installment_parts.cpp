/*
 * Paints a picture cropped to a rounded square and, when given a callback, lets that square act as
 * a button. Painting asks the shared ImageLoader for the picture each time, and the loader's ready
 * signal just triggers a repaint, so no pixels are kept in the widget. Mouse and key events reach
 * the callback if there is one and otherwise go on to QWidget.
 */
#include "features/functions/installment/installment_parts.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/theme_follow.h"

#include "app/zy_context_extensions.h"
#include "widgets/image_loader.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

InstallmentPhotoView::InstallmentPhotoView(ImageSource source, int side, double radius, std::function<void()> onTap,
                                           QWidget *parent)
    : QWidget(parent)
    , source_(std::move(source))
    , radius_(radius)
    , onTap_(std::move(onTap))
{
    setFixedSize(side, side);
    if (onTap_) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
    // The signal is not matched against source_, so another picture's arrival repaints this one
    // too.
    connect(&ImageLoader::instance(), &ImageLoader::imageReady, this, [this] { update(); });
}

void InstallmentPhotoView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), radius_, radius_);
    painter.setClipPath(clip);
    painter.fillRect(rect(), ZyContextExtensions::color12(this));
    ImageLoader::instance().paint(painter, QRectF(rect()), source_, ImageFit::cover);
}

void InstallmentPhotoView::mouseReleaseEvent(QMouseEvent *event)
{
    // Letting go outside the square cancels the tap.
    if (onTap_ && rect().contains(event->position().toPoint()))
        onTap_();
    else
        QWidget::mouseReleaseEvent(event);
}

void InstallmentPhotoView::keyPressEvent(QKeyEvent *event)
{
    const bool press = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    if (onTap_ && press)
        onTap_();
    else
        QWidget::keyPressEvent(event);
}
