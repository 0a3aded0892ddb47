#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>

class ZyPopupLayer;

// The side of its anchor a bubble opens on.
enum class TipBubbleDirection { up, down };

// How a TipBubble opens.
struct TipBubbleOptions
{
    using Direction = TipBubbleDirection;

    // The side of the anchor it opens on; the other side when the window
    // has no room there.
    Direction direction = Direction::down;
    // What lies over the page behind the bubble.
    QColor barrier = Qt::transparent;
    // A click anywhere closes the bubble and reaches what lies beneath; any
    // key closes it (the tips of a tour).
    bool passesClicks = false;
};

// A small information bubble pointing at an anchor view with an arrow: a
// rounded card in the card colour, outlined in the light line colour over a
// faint shadow, with the caller's content inside. It opens in a pop-up layer
// over the window, fading in, and closes (fading out) on a click on it or
// anywhere beside it, on Escape, Enter or Space, and when the anchor moves
// or hides. When the window is resized it follows its anchor.
class TipBubble : public QWidget
{
    Q_OBJECT
public:
    using Options = TipBubbleOptions;

    static constexpr double kRadius = 6;
    static constexpr int kPadding = 10;
    static constexpr double kArrowHeight = 6;
    // Between the arrow's tip and the anchor.
    static constexpr int kAnchorGap = 2;
    // Between the bubble and the window's edges.
    static constexpr int kWindowMargin = 8;
    static constexpr int kFadeInMs = 150;
    static constexpr int kFadeOutMs = 100;

    // Opens `content` (taken over) from `anchor` in the anchor's window;
    // none when the anchor is hidden in it.
    static TipBubble *open(QWidget *anchor, QWidget *content, Options options = {});

    QWidget *content() const { return content_; }
    QWidget *anchor() const { return anchor_; }
    ZyPopupLayer *layer() const;
    // The card's outline, arrow included, in the layer's coordinates.
    QRect bubbleRect() const;
    Options::Direction openedDirection() const { return direction_; }
    bool isClosing() const;
    // Fades out and goes.
    void close();
    // Pictures of the gallery and tests: the fade at its end at once.
    void finishFade();

    // The card's shape, the arrow toward the anchor included, in the
    // layer's coordinates.
    QPainterPath shapePath() const;
    // The same in the bubble's own coordinates.
    QPainterPath outline() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TipBubble(QWidget *anchor, QWidget *content, Options options);
    // The bubble's rectangle in a layer of `layer`, the shadow's room
    // included; sets the direction and the arrow.
    QRect place(const QSize &layer);
    void setDirection(Options::Direction direction);

    QPointer<QWidget> anchor_;
    QWidget *content_;
    Options options_;
    Options::Direction direction_;
    // The arrow tip's x from the bubble's left edge.
    double arrowX_ = 0;
};
