/*
 * Keeps the pointer state in flags that isLit() combines, repaints whenever one is set or cleared,
 * and runs the stored callback when a left press is released over the button.
 */
#include "widgets/field_clear_button.h"

#include <QMouseEvent>
#include <QPainter>

FieldClearButton::FieldClearButton(std::function<void()> onTap, QSize size, Look look, QWidget *parent)
    : QWidget(parent)
    , onTap_(std::move(onTap))
    , look_(std::move(look))
{
    setObjectName(QStringLiteral("clearButton"));
    setFixedSize(size);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void FieldClearButton::showHoveredForPreview()
{
    previewHovered_ = true;
    update();
}

void FieldClearButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = look_.color ? look_.color(this, isLit()) : palette().color(QPalette::WindowText);
    AppIcons::paint(painter, QRectF(rect()), look_.icon, color, look_.iconSize);
}

void FieldClearButton::mousePressEvent(QMouseEvent *event)
{
    // A press of another button clears pressed_, so its release can't count as a tap. Accepting
    // the event keeps it from passing on to the parent widget.
    pressed_ = event->button() == Qt::LeftButton;
    update();
    event->accept();
}

void FieldClearButton::mouseReleaseEvent(QMouseEvent *event)
{
    // pressed_ is read before it is cleared, and the callback runs last, once the press is over.
    const bool tapped = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    update();
    event->accept();
    if (tapped && onTap_)
        onTap_();
}

void FieldClearButton::enterEvent(QEnterEvent *)
{
    hovered_ = true;
    update();
}

void FieldClearButton::leaveEvent(QEvent *)
{
    hovered_ = false;
    update();
}
