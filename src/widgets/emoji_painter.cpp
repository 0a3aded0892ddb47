#include "widgets/emoji_painter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBoundaryFinder>

namespace EmojiPainter {
namespace {

// Measured once at a large size, then scaled, so that the fit does not
// depend on the hinting of small sizes.
constexpr double kReferencePixelSize = 100;

QFont glyphFont(const QFont &base, int weight, double pixelSize)
{
    QFont font = base;
    // The main family first; emoji that it lacks come from the colour font
    // rather than from whatever monochrome fallback the system picks.
    QStringList families = font.families();
    if (families.isEmpty())
        families.append(font.family());
    families.append(QStringLiteral("Noto Color Emoji"));
    font.setFamilies(families);
    font.setWeight(QFont::Weight(weight));
    font.setPixelSize(std::max(1, qRound(pixelSize)));
    return font;
}

} // namespace

QString firstGrapheme(const QString &text)
{
    if (text.isEmpty())
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    return end <= 0 ? text : text.left(end);
}

void paint(QPainter &painter, const QRectF &canvas, const QString &glyph, const QColor &color, int weight)
{
    if (glyph.isEmpty() || canvas.isEmpty())
        return;
    const QFont reference = glyphFont(painter.font(), weight, kReferencePixelSize);
    const QFontMetricsF referenceMetrics(reference);
    // The em box fills the canvas height unless the glyph is wider than tall.
    const double advance = std::max(1.0, referenceMetrics.horizontalAdvance(glyph));
    const double scale = std::min(canvas.height() / kReferencePixelSize, canvas.width() / advance);
    const QFont font = glyphFont(painter.font(), weight, kReferencePixelSize * scale);
    const QFontMetricsF metrics(font);
    // Centred by the ink, not the line box: a letter sits in the middle of
    // its disc whatever the font's ascent and descent.
    const QRectF ink = metrics.tightBoundingRect(glyph);
    const QPointF baseline = ink.isEmpty() ? QPointF(canvas.center().x() - metrics.horizontalAdvance(glyph) / 2,
                                                     canvas.center().y() + (metrics.ascent() - metrics.descent()) / 2)
                                           : canvas.center() - ink.center();
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(baseline, glyph);
    painter.restore();
}

} // namespace EmojiPainter
