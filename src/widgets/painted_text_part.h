#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

class QPainter;

// One end of a line that a list card paints itself instead of holding a
// label widget: plain text, or a small rounded tag tinted by its colour.
// A card of a few such lines builds and paints in a fraction of the time
// of one made of labels, which counts in lists of hundreds.
struct PaintedTextPart
{
    QString text;
    int pixelSize = 12;
    int weight = QFont::Normal;
    std::optional<QColor> color; // the text colour given to paint() when none
    bool badge = false;
};

namespace PaintedText {

QFont fontOf(const QFont &base, const PaintedTextPart &part);
// The whole width the part takes, a tag's padding included, rounded up with
// a pixel to spare (the painter's hinting may make a text a fraction wider).
int widthOf(const QFont &base, const PaintedTextPart &part);
int heightOf(const QFont &base, const PaintedTextPart &part);
// Draws the part with its left edge at `x` inside `width`, centred on a line
// `lineHeight` high from `y`; cut with an ellipsis only where it does not fit.
void paint(QPainter &painter, const QFont &base, const PaintedTextPart &part, const QColor &textColor, int x, int y,
           int width, int lineHeight);

} // namespace PaintedText
