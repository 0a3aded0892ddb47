/*
 * Paints one line of text at the largest pixel size that fits the widget's current width. The size
 * is worked out afresh at each paint and not stored, so new text or a new width needs no
 * bookkeeping beyond a repaint. The size hints use the largest size instead, which keeps the
 * layout independent of the shrinking.
 */
#include "widgets/auto_size_label.h"

#include "widgets/text_elide.h"

#include <QFontMetricsF>
#include <QPainter>

// A minimum above the maximum is lowered to the maximum, so the size range is never inverted.
AutoSizeLabel::AutoSizeLabel(const QString &text, const QFont &font, int maxPixelSize, int minPixelSize,
                             QWidget *parent)
    : QWidget(parent)
    , text_(text)
    , font_(font)
    , maxPixelSize_(maxPixelSize)
    , minPixelSize_(std::min(minPixelSize, maxPixelSize))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void AutoSizeLabel::setText(const QString &text)
{
    text_ = text;
    updateGeometry();
    update();
}

void AutoSizeLabel::setColor(const ThemeColor &color)
{
    color_ = color;
    update();
}

void AutoSizeLabel::useNumberFont()
{
    ThemeFollow::apply(
        this,
        [this] {
            // The family is changed in font_ itself, so measuring and painting both see it; the
            // geometry is updated because the new family may have other widths and heights.
            font_ = ThemeFollow::withNumberFamily(font_);
            updateGeometry();
            update();
        },
        QStringLiteral("numberFont"));
}

QFont AutoSizeLabel::fontAt(int pixelSize) const
{
    // What the given font leaves open (its family, when the figures use the
    // interface font) is the widget's.
    QFont font = font_.resolve(this->font());
    font.setPixelSize(pixelSize);
    return font;
}

int AutoSizeLabel::currentPixelSize() const
{
    return fittingPixelSize(text_, font_.resolve(font()), maxPixelSize_, minPixelSize_, width());
}

int AutoSizeLabel::fittingPixelSize(const QString &text, const QFont &font, int maxPixelSize, int minPixelSize,
                                    double width)
{
    QFont sized = font;
    // The smallest size is returned without being measured: with 20 and 12, the loop tries 20 down
    // to 13, then 12 is the answer whether it fits or not.
    for (int size = maxPixelSize; size > minPixelSize; --size) {
        sized.setPixelSize(size);
        if (QFontMetricsF(sized).horizontalAdvance(text) <= width)
            return size;
    }
    return minPixelSize;
}

QSize AutoSizeLabel::sizeHint() const
{
    const QFontMetricsF metrics(fontAt(maxPixelSize_));
    // Rounded up, so that a widget given its hint is not a fraction too narrow for the largest
    // size.
    return QSize(int(std::ceil(metrics.horizontalAdvance(text_))), int(std::ceil(metrics.height())));
}

QSize AutoSizeLabel::minimumSizeHint() const
{
    // The height stays that of the largest size, so rows do not jump while
    // the text shrinks.
    return QSize(0, sizeHint().height());
}

void AutoSizeLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QFont font = fontAt(currentPixelSize());
    painter.setFont(font);
    painter.setPen(color_.isValid() ? color_.at(this) : palette().color(QPalette::WindowText));
    // This matters at the smallest size, the one size that may be chosen although the text is too
    // wide.
    const QString shown = TextElide::elide(text_, font, width());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
}
