#pragma once

#include "app/app_theme.h"
#include "core/beans/home/home_card_bean.h"

#include <QWidget>

#include <optional>

class BaseCard;
class BackgroundParam;
class QPainter;
struct ImageSource;

// The dashboard grid: 12 columns with gaps of 8.
namespace HomeGrid {
inline constexpr int kColumns = 12;
inline constexpr double kGap = 8;
// The columns a card of `shape` spans; the whole row for a list card.
int columnsOf(CardShape shape);
} // namespace HomeGrid

// The width of a card of `shape` in a grid row `width` wide; without one, the
// dashboard's content width as last laid out, else the window's width less 16.
double cardWidthOf(CardShape shape, std::optional<double> width = std::nullopt);
// The width of the whole grid row that holds a card of this shape and width.
double homeGridFullRowWidth(CardShape shape, double cardWidth);
// The height of half-width strip cards: the width of a quarter-width square
// in the same row, so that a strip stands as tall as the square beside it.
double homeRectangleStripHeight(CardShape shape, double cardWidth);

// Size 14, weight 600, in the application's font: every card title.
TextStyleData baseTitleStyle();

// The picture source of a background parameter: the web picture, the store's
// file, else the default card picture.
ImageSource backgroundImageSource(const BackgroundParam &background);

// What every card view draws behind its content.
namespace CardFrame {
inline constexpr double kRadius = 8;
// The black veil of the empty card (alpha 0x42).
inline constexpr int kNullVeilAlpha = 0x42;
// The dark theme's darkening of card pictures (alpha 41).
inline constexpr int kDarkFilterAlpha = 41;

// The background picture, covering `box`, darkened in the dark
// theme; false (nothing drawn) when the card has no available picture.
bool paintBackgroundDecoration(QPainter &painter, const QRectF &box, const BackgroundParam &background, bool dark);
// The default card picture, covering `box`, in the hue of `tint`.
void paintDefaultBackgroundDecoration(QPainter &painter, const QRectF &box, const QColor &tint);
} // namespace CardFrame

// The card shown when a card has nothing to show: its background (or the
// default one) under a veil, the card's title and "无数据", or "点击设置" in
// configuration mode.
class NullCardView : public QWidget
{
    Q_OBJECT
public:
    NullCardView(const BaseCard &card, CardShape shape, bool config, QWidget *parent = nullptr);

    QString title() const { return title_; }
    QString message() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString title_;
    QString backgroundValue_;
    CardShape shape_;
    bool config_;
};
