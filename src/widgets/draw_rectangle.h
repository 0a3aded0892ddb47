#pragma once

#include <QColor>
#include <QRectF>
#include <QSizeF>

class QPainter;

// The one-colour indicator line of the coloured tab bar. It reaches one
// unit above its top edge, so that no gap shows over a line this thin.
class DrawRectangle
{
public:
    explicit DrawRectangle(const QColor &color)
        : color_(color)
    {
    }

    QColor color() const { return color_; }
    // What it fills in an area of `size`.
    static QRectF filledRect(const QSizeF &size) { return QRectF(0, -1, size.width(), size.height() + 1); }
    void paint(QPainter &painter, const QSizeF &size) const;

private:
    QColor color_;
};
