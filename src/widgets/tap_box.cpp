/*
 * Runs the tap callback on a left release inside the widget or on Return, Enter or Space; without
 * a callback these keys pass to QWidget like the others.
 */
#include "widgets/tap_box.h"

#include <QKeyEvent>
#include <QMouseEvent>

TapBox::TapBox(std::function<void()> onTap, QWidget *parent)
    : QWidget(parent)
    , onTap_(std::move(onTap))
{
}

void TapBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_)
        onTap_();
}

void TapBox::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) && onTap_) {
        onTap_();
        return;
    }
    QWidget::keyPressEvent(event);
}
