#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

// A hue ring around a saturation-and-value square. Dragging on the ring
// turns the hue, dragging in the square sets saturation (left to right)
// and value (bottom to top); each change is reported opaque.
class ColorWheel : public QWidget
{
    Q_OBJECT
public:
    ColorWheel(const QColor &color, std::function<void(const QColor &)> onChanged, QWidget *parent = nullptr);

    QColor color() const;
    void setColor(const QColor &color);

    static constexpr double kRingWidth = 16;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    QSize sizeHint() const override { return QSize(220, 220); }

private:
    enum class Grip { none, ring, square };
    QRectF squareRect() const;
    double outerRadius() const;
    void pick(const QPointF &point);

    double hue_ = 0;
    double saturation_ = 0;
    double value_ = 1;
    Grip grip_ = Grip::none;
    std::function<void(const QColor &)> onChanged_;
};
