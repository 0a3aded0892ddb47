/*
 * Paints a two-colour checkerboard into any rectangle, and offers a widget that fills itself with
 * it.
 */
#include "widgets/checkerboard.h"

#include <QPainter>

#include <cmath>

void paintCheckerboard(QPainter &painter, const QRectF &area, const CheckerboardColors &colors)
{
    painter.save();
    painter.setClipRect(area, Qt::IntersectClip);
    painter.fillRect(area, colors.even);
    // Rounding up covers a partial last square: a width of 20 gives 3 columns, the third cut to 4.
    const int columns = int(std::ceil(area.width() / kCheckerboardSquare));
    const int rows = int(std::ceil(area.height() / kCheckerboardSquare));
    for (int row = 0; row < rows; ++row) {
        // Only odd squares are drawn over the even fill: row 0 starts at column 1, row 1 at column
        // 0.
        for (int column = (row + 1) % 2; column < columns; column += 2) {
            const QRectF square(area.left() + column * kCheckerboardSquare, area.top() + row * kCheckerboardSquare,
                                kCheckerboardSquare, kCheckerboardSquare);
            painter.fillRect(square.intersected(area), colors.odd);
        }
    }
    painter.restore();
}

Checkerboard::Checkerboard(CheckerboardColors colors, QWidget *parent)
    : QWidget(parent)
    , colors_(colors)
{
    // Qt then skips clearing the background, so the painting must cover the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Checkerboard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintCheckerboard(painter, rect(), colors_);
}
