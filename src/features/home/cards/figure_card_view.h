#pragma once

#include "common/image_source.h"
#include "core/beans/home/home_card_bean.h"
#include "features/home/cards/card_views.h"
#include "widgets/keyboard_focus_shown.h"

#include <QWidget>

#include <functional>
#include <optional>

class BaseCard;
class QPainter;

// What a figure card paints behind its content.
struct FigureCardBackground
{
    // A picture covering the card; none paints the fallback.
    std::optional<ImageSource> picture;
    // Without a picture: the default card picture in the accent's hue, else
    // the plain card colour.
    bool defaultPicture = true;
    // A black veil over the picture, 0..1.
    double veil = 0;
    // How strongly the picture is blurred behind the content, in points;
    // 0 leaves it sharp.
    double blur = 0;
    // The dark theme's darkening of the card's own picture.
    bool darkenInDark = true;
};

// One line of text a figure card paints: shrunk a pixel at a time down to
// `minPixelSize` until it fits its box (0: never shrunk, elided instead).
struct FigureText
{
    QString text;
    QFont font;
    QColor color;
    int minPixelSize = 0;
};

// The common body of the painted dashboard cards: the rounded frame with
// its background, the height its shape gives it, and the one tap of the
// card, reached by a click, or by Tab and Enter. Configuration mode (the
// layout editor and previews) takes no taps.
class FigureCardView : public KeyboardFocusShown<QWidget>
{
    Q_OBJECT
public:
    FigureCardView(const BaseCard &card, const CardBuildArgs &args, QWidget *parent = nullptr);
    ~FigureCardView() override;

    CardShape shape() const { return shape_; }
    bool isConfig() const { return config_; }
    const QString &title() const { return title_; }

    // What a tap runs; none in configuration mode, whatever is set.
    void setTapAction(std::function<void()> action);
    bool isTappable() const { return !config_ && bool(tap_); }
    // The card's tap, as a click on it runs it.
    void tap();

    // The texts the card shows now, in painting order, for tests and the
    // screen reader.
    QStringList shownTexts() const;

    // The colour of the card's "param_color_key", none when it has none.
    static std::optional<QColor> storedColor(const BaseCard &card);
    // The card's own background picture, when it names an available one.
    static std::optional<ImageSource> ownPicture(const BaseCard &card);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    // Width over height; square shapes are 1 unless a card says otherwise.
    virtual double aspectRatio() const;
    // A fixed height instead of the aspect ratio, for strip cards.
    virtual std::optional<int> fixedHeight(int width) const;
    virtual FigureCardBackground background() const;
    // The corners of the card's frame.
    virtual double frameRadius() const;
    // The content over the background; `box` is the whole card.
    virtual void paintContent(QPainter &painter, const QRectF &box) = 0;
    // The empty card's veil, title and message instead of the content.
    void paintNull(QPainter &painter, const QRectF &box);

    // Paints `text` in `box` aligned by `align`; records it for shownTexts.
    void paintText(QPainter &painter, const QRectF &box, Qt::Alignment align, const FigureText &text);
    // Texts side by side on one baseline, the row placed in `box` by
    // `align`; returns the row's box.
    QRectF paintRuns(QPainter &painter, const QRectF &box, Qt::Alignment align, const QList<FigureText> &runs);
    // The size a text takes (after shrinking to `width`, when given).
    static QSizeF textSize(const FigureText &text, double width = -1);
    // A share on a ring: the track, then the arc clockwise from twelve.
    static void paintRing(QPainter &painter, const QPointF &centre, double radius, double lineWidth, double share,
                          const QColor &color, const QColor &track);
    // A faint picture, 0.8 of the card's height at 0.2 opacity, its left and
    // bottom edges 0.2 of the height outside the card.
    static void paintFaintPicture(QPainter &painter, const QRectF &box, const ImageSource &source);
    // The number font at `pixelSize` and `weight`.
    static QFont numberFont(int pixelSize, int weight);
    QFont textFont(int pixelSize, int weight) const;
    static double desktopFontScale();

    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    const BaseCard &card_;

private:
    QString title_;
    CardShape shape_;
    bool config_;
    int maxWidth_;
    std::function<void()> tap_;
    QStringList painted_;
};
