#pragma once

#include "app/app_theme.h"

#include <QLabel>
#include <QString>

// The text "＊＊＊＊" that stands for an amount the user chose to hide.
inline constexpr const char16_t *kMaskedAmountText = u"＊＊＊＊";

// `text` (an amount), or the mask where `place` draws amounts masked.
QString amountTextAt(const QWidget *place, const QString &text);

// The line box an amount of `style` always takes: the style's font size at
// a line height of 1, with no leading, whatever glyphs the line holds. An
// amount and its mask share it, so hiding amounts never moves a line.
struct StrutStyle
{
    int fontSize = 12;
    double height = 1.0;
    QString family;

    // The fixed height of one line, in pixels, for `base` (the widget's font).
    int lineHeight(const QFont &base) const;
};

StrutStyle buildStrutStyle(const TextStyleData &style);

// One line of `style` held at its strut: the amount when shown, the mask when
// hidden.
class MaskedAmountLabel : public QLabel
{
    Q_OBJECT
public:
    explicit MaskedAmountLabel(const TextStyleData &style, QWidget *parent = nullptr);

    void setAmount(const QString &text, bool shown);
    void setStyle(const TextStyleData &style);
    bool isMasked() const { return masked_; }
    const TextStyleData &style() const { return style_; }

    // The strut decides the height, whichever text shows.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    void applyStyle();

    TextStyleData style_;
    bool masked_ = false;
};

// The mask alone in `style`, at that style's strut.
MaskedAmountLabel *buildMaskedText(const TextStyleData &style, QWidget *parent = nullptr);
