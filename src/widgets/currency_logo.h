#pragma once

#include "core/beans/others/currency_bean.h"

#include <QWidget>

class QPainter;

// A currency's logo, 28 × 28: its emoji, else its web icon clipped to a
// circle, else the first character of its name in white bold on the
// palette's first colour; an empty name leaves the box empty. Only http(s)
// icons are loaded: a currency record comes from the server or a backup and
// never names a local file that would be read.
class CurrencyLogo : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSize = 28;
    static constexpr int kEmojiSize = 21;

    enum class Shown { emoji, icon, letter, empty };

    explicit CurrencyLogo(const CurrencyBean &currency, QWidget *parent = nullptr);

    static Shown shownFor(const CurrencyBean &currency);
    Shown shown() const { return shownFor(currency_); }
    // Paints the logo centred in `rect` (for rows painted without widgets);
    // `ink` is the emoji's text colour.
    static void paint(QPainter &painter, const QRectF &rect, const CurrencyBean &currency, const QColor &ink);

    QSize sizeHint() const override { return {kSize, kSize}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CurrencyBean currency_;
};
