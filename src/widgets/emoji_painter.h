#pragma once

#include <QColor>
#include <QString>

class QPainter;
class QRectF;

// One text glyph (a letter, a Han character or an emoji, however many code
// points it takes) drawn as large as the canvas allows and centred in it.
// Emoji come from the colour emoji font, whatever the main font is.
namespace EmojiPainter {

// The first user-perceived character of `text` (an emoji with its modifiers
// and joined parts counts as one); empty for an empty text.
QString firstGrapheme(const QString &text);

// Paints `glyph` in `color` at `weight` (100–900), scaled so that its em box
// fits `canvas`.
void paint(QPainter &painter, const QRectF &canvas, const QString &glyph, const QColor &color, int weight);

} // namespace EmojiPainter
