#include "widgets/color_wheel.h"

#include <QConicalGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <algorithm>

ColorWheel::ColorWheel(const QColor &color, std::function<void(const QColor &)> onChanged, QWidget *parent)
    : QWidget(parent)
    , onChanged_(std::move(onChanged))
{
    setObjectName(QStringLiteral("ColorWheel"));
    setMinimumSize(160, 160);
    setColor(color);
}

QColor ColorWheel::color() const
{
    return QColor::fromHsvF(float(hue_), float(saturation_), float(value_));
}

void ColorWheel::setColor(const QColor &color)
{
    float hue = 0, saturation = 0, value = 0;
    color.toHsv().getHsvF(&hue, &saturation, &value);
    // A grey has no hue of its own: the ring stays where it was.
    if (hue >= 0)
        hue_ = hue;
    saturation_ = saturation;
    value_ = value;
    update();
}

double ColorWheel::outerRadius() const
{
    return std::min(width(), height()) / 2.0 - 2;
}

QRectF ColorWheel::squareRect() const
{
    const double inner = outerRadius() - kRingWidth - 6;
    const double side = inner * std::sqrt(2.0);
    const QPointF centre = QRectF(rect()).center();
    return QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side);
}

void ColorWheel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const double outer = outerRadius();
    QConicalGradient ring(centre, 0);
    for (int step = 0; step <= 12; ++step)
        ring.setColorAt(step / 12.0, QColor::fromHsvF(float(step == 12 ? 0.0 : step / 12.0), 1, 1));
    QPainterPath band;
    band.addEllipse(centre, outer, outer);
    band.addEllipse(centre, outer - kRingWidth, outer - kRingWidth);
    painter.fillPath(band, ring);

    const QRectF square = squareRect();
    QLinearGradient across(square.topLeft(), square.topRight());
    across.setColorAt(0, Qt::white);
    across.setColorAt(1, QColor::fromHsvF(float(hue_), 1, 1));
    painter.fillRect(square, across);
    QLinearGradient down(square.topLeft(), square.bottomLeft());
    down.setColorAt(0, QColor(0, 0, 0, 0));
    down.setColorAt(1, Qt::black);
    painter.fillRect(square, down);

    const double angle = hue_ * 2 * M_PI;
    const double middle = outer - kRingWidth / 2;
    const QPointF ringMark(centre.x() + middle * std::cos(angle), centre.y() - middle * std::sin(angle));
    const QPointF squareMark(square.left() + saturation_ * square.width(),
                             square.top() + (1 - value_) * square.height());
    painter.setBrush(Qt::NoBrush);
    for (const QPointF &mark : {ringMark, squareMark}) {
        painter.setPen(QPen(Qt::white, 2));
        painter.drawEllipse(mark, 6, 6);
        painter.setPen(QPen(QColor(0, 0, 0, 90), 1));
        painter.drawEllipse(mark, 7.5, 7.5);
    }
}

void ColorWheel::pick(const QPointF &point)
{
    const QPointF centre = QRectF(rect()).center();
    if (grip_ == Grip::ring) {
        double angle = std::atan2(centre.y() - point.y(), point.x() - centre.x());
        if (angle < 0)
            angle += 2 * M_PI;
        hue_ = angle / (2 * M_PI);
    } else if (grip_ == Grip::square) {
        const QRectF square = squareRect();
        saturation_ = std::clamp((point.x() - square.left()) / square.width(), 0.0, 1.0);
        value_ = 1 - std::clamp((point.y() - square.top()) / square.height(), 0.0, 1.0);
    } else {
        return;
    }
    update();
    if (onChanged_)
        onChanged_(color());
}

void ColorWheel::mousePressEvent(QMouseEvent *event)
{
    const QPointF point = event->position();
    const double distance = QLineF(QRectF(rect()).center(), point).length();
    if (squareRect().contains(point))
        grip_ = Grip::square;
    else if (distance <= outerRadius() && distance >= outerRadius() - kRingWidth - 4)
        grip_ = Grip::ring;
    else
        grip_ = Grip::none;
    pick(point);
}

void ColorWheel::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        pick(event->position());
}

void ColorWheel::mouseReleaseEvent(QMouseEvent *)
{
    grip_ = Grip::none;
}
