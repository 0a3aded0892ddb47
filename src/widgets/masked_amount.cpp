/*
 * Draws an amount or its mask in a line box whose height comes from the style and font alone,
 * never from the text, so switching between the two leaves the height unchanged. applyStyle fixes
 * that height on the label, and both size hints repeat it.
 */
#include "widgets/masked_amount.h"

#include "app/zy_context_extensions.h"

#include "widgets/text_styles.h"

#include <QFontMetrics>

#include <cmath>

int StrutStyle::lineHeight(const QFont &base) const
{
    QFont font = base;
    if (!family.isEmpty())
        font.setFamily(family);
    font.setPixelSize(fontSize);
    // The font's own line (ascent and descent, no leading) at least, so that
    // no glyph of either text is cut; the same box for both texts.
    const QFontMetrics metrics(font);
    // At size 12 and height 1.0, a font with ascent 11 and descent 3 gives max(12, 14) = 14.
    return std::max(int(std::ceil(fontSize * height)), metrics.ascent() + metrics.descent());
}

StrutStyle buildStrutStyle(const TextStyleData &style)
{
    return StrutStyle {style.size, 1.0, style.family};
}

MaskedAmountLabel::MaskedAmountLabel(const TextStyleData &style, QWidget *parent)
    : QLabel(parent)
    , style_(style)
{
    // Keeps QLabel from reading markup in an amount.
    setTextFormat(Qt::PlainText);
    applyStyle();
}

void MaskedAmountLabel::setAmount(const QString &text, bool shown)
{
    masked_ = !shown;
    // The hidden amount is not kept; showing it again takes another call with the text.
    setText(shown ? text : QString::fromUtf16(kMaskedAmountText));
}

void MaskedAmountLabel::setStyle(const TextStyleData &style)
{
    style_ = style;
    applyStyle();
}

void MaskedAmountLabel::applyStyle()
{
    setFont(fontOfStyle(style_, font()));
    // A style without a valid colour leaves the palette as it is, including a colour set by an
    // earlier style.
    if (style_.color.isValid()) {
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, style_.color);
        setPalette(palette);
    }
    // Comes after setFont, because the height is measured with the label's new font.
    setFixedHeight(buildStrutStyle(style_).lineHeight(font()));
}

QSize MaskedAmountLabel::sizeHint() const
{
    return {QLabel::sizeHint().width(), buildStrutStyle(style_).lineHeight(font())};
}

QSize MaskedAmountLabel::minimumSizeHint() const
{
    return {QLabel::minimumSizeHint().width(), buildStrutStyle(style_).lineHeight(font())};
}

MaskedAmountLabel *buildMaskedText(const TextStyleData &style, QWidget *parent)
{
    auto *label = new MaskedAmountLabel(style, parent);
    label->setAmount(QString(), false);
    return label;
}

QString amountTextAt(const QWidget *place, const QString &text)
{
    // The masking is read at the time of the call, so a caller must ask again when it changes.
    return ZyContextExtensions::amountsMaskedAt(place) ? QString::fromUtf16(kMaskedAmountText) : text;
}
