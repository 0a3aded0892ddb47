#include "widgets/zy_checkbox.h"

#include "app/zy_context_extensions.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

ZyCheckbox::ZyCheckbox(bool value, std::function<void(bool)> onChanged, QWidget *parent)
    : QWidget(parent)
    , value_(value)
{
    setOnChanged(std::move(onChanged));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ZyCheckbox::setValue(bool value)
{
    if (value_ == value)
        return;
    value_ = value;
    update();
}

void ZyCheckbox::setOnChanged(std::function<void(bool)> onChanged)
{
    onChanged_ = std::move(onChanged);
    if (onChanged_)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void ZyCheckbox::setColors(const Colors &colors)
{
    colors_ = colors;
    update();
}

void ZyCheckbox::setBoxSize(int size)
{
    boxSize_ = size;
    updateGeometry();
    update();
}

void ZyCheckbox::setPadding(int padding)
{
    padding_ = padding;
    updateGeometry();
    update();
}

QSize ZyCheckbox::sizeHint() const
{
    return QSize(boxSize_ + 2 * padding_, boxSize_ + 2 * padding_);
}

void ZyCheckbox::paint(QPainter &painter, const QRectF &rect, bool ticked, double size, const Colors &colors,
                       const QWidget *context)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect.center().x() - size / 2, rect.center().y() - size / 2, size, size);
    if (ticked) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.active.value_or(ZyContextExtensions::tintColor(context)));
        painter.drawEllipse(box);
        QPainterPath tick;
        tick.moveTo(box.left() + size * 0.27, box.top() + size * 0.52);
        tick.lineTo(box.left() + size * 0.44, box.top() + size * 0.68);
        tick.lineTo(box.left() + size * 0.74, box.top() + size * 0.36);
        QPen pen(colors.check.value_or(Qt::white), std::max(1.2, size / 10));
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
    } else {
        const double stroke = std::max(1.0, size / 12);
        painter.setPen(QPen(colors.border.value_or(ZyContextExtensions::color38(context)), stroke));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(box.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2));
    }
    painter.restore();
}

void ZyCheckbox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), value_, boxSize_, colors_, this);
}

void ZyCheckbox::mousePressEvent(QMouseEvent *event)
{
    if (onChanged_ && event->button() == Qt::LeftButton)
        event->accept();
    else
        event->ignore();
}

void ZyCheckbox::mouseReleaseEvent(QMouseEvent *event)
{
    if (!onChanged_ || event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) {
        event->ignore();
        return;
    }
    event->accept();
    onChanged_(!value_);
}
