#pragma once

#include <QImage>
#include <QWidget>

// What a widget paints itself, on a transparent canvas: unlike grab(), no
// window background is filled in first, so clear pixels read as clear.
inline QImage paintedAlone(QWidget &widget, qreal scale = 1)
{
    if (widget.size().isEmpty())
        widget.resize(widget.sizeHint());
    QImage canvas(widget.size() * scale, QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(scale);
    canvas.fill(Qt::transparent);
    widget.render(&canvas, QPoint(), QRegion(), QWidget::DrawChildren);
    return canvas;
}
