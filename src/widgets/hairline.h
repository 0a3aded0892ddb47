#pragma once

#include <QColor>
#include <QPointF>

class QPainter;

// A thin antialiased horizontal line (a divider), drawn as QPainter's
// drawLine() with a pen of `width` draws it, pixel for pixel. The raster
// stroker draws such a line one pixel at a time, which in a long list of
// rows costs as much as the rows' text; the same stroke is drawn once into a
// strip of its own and laid where it goes. A single stroke laid over the
// target blends each pixel as drawing it there does (source over, its
// coverage in the strip's alpha), so the strip is used only where that
// holds: the raster engine, full opacity, source over, no clip of the
// painter's own (the stroker cuts the line at it; the paint event's region
// is no such clip), and a translation or an even scale of at most two
// device pixels a point; elsewhere the line is drawn in place.
namespace Hairline {

void drawHorizontal(QPainter &painter, double left, double right, double y, const QColor &color, double width);

} // namespace Hairline
