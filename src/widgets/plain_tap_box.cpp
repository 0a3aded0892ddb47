/*
 * Runs a stored action on a mouse release or a key press; with an empty action the mouse does
 * nothing and the keys go to the base class.
 */
#include "widgets/plain_tap_box.h"

#include <QKeyEvent>
#include <QMouseEvent>

PlainTapBox::PlainTapBox(std::function<void()> onTap, QWidget *parent)
    : QWidget(parent)
    , onTap_(std::move(onTap))
{
}

void PlainTapBox::mouseReleaseEvent(QMouseEvent *event)
{
    // A press dragged outside before release runs nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_)
        onTap_();
}

void PlainTapBox::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) && onTap_) {
        onTap_();
        return;
    }
    QWidget::keyPressEvent(event);
}
