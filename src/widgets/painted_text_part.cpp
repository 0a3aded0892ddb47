/*
 * Measures and paints one run of text, plain or as a badge on a rounded tint. Measuring and
 * painting both derive the font through fontOf(), so a part given its widthOf() is drawn whole and
 * a narrower one is elided.
 */
#include "widgets/painted_text_part.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QRect>

#include <algorithm>
#include <cmath>

namespace PaintedText {

namespace {

constexpr int kBadgePadding = 6;

} // namespace

QFont fontOf(const QFont &base, const PaintedTextPart &part)
{
    QFont font = base;
    font.setPixelSize(part.pixelSize);
    font.setWeight(QFont::Weight(part.weight));
    return font;
}

int widthOf(const QFont &base, const PaintedTextPart &part)
{
    // Rounded up with a pixel to spare: an advance of 40.2 gives 42, or 54 as a badge.
    const int text = int(std::ceil(QFontMetricsF(fontOf(base, part)).horizontalAdvance(part.text))) + 1;
    return part.badge ? text + 2 * kBadgePadding : text;
}

int heightOf(const QFont &base, const PaintedTextPart &part)
{
    const int text = QFontMetrics(fontOf(base, part)).height();
    // The badge's 2 extra pixels must match the box height in paint().
    return part.badge ? text + 2 : text;
}

// The painter keeps the font, pen and, after a badge, the brush set here.
void paint(QPainter &painter, const QFont &base, const PaintedTextPart &part, const QColor &textColor, int x, int y,
           int width, int lineHeight)
{
    const QFont font = fontOf(base, part);
    const QFontMetrics metrics(font);
    painter.setFont(font);
    const QColor color = part.color.value_or(textColor);
    const int natural = widthOf(base, part);
    const int padding = part.badge ? 2 * kBadgePadding : 0;
    const auto fitted = [&](int room) {
        // `natural` includes the badge's padding but `room` does not, so it is added back: a 54
        // pixel badge in 40 elides its text to 28.
        return natural <= room + padding ? part.text : metrics.elidedText(part.text, Qt::ElideRight, room);
    };
    if (part.badge) {
        const int height = metrics.height() + 2;
        const QRect box(x, y + (lineHeight - height) / 2, std::min(width, natural), height);
        QColor fill = color;
        fill.setAlphaF(0.12);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(box, 4, 4);
        painter.setPen(color);
        painter.drawText(box.adjusted(kBadgePadding, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextDontClip,
                         fitted(box.width() - padding));
        return;
    }
    painter.setPen(color);
    painter.drawText(QRect(x, y, width, lineHeight), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextDontClip, fitted(width));
}

} // namespace PaintedText
