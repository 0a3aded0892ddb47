#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

class QGraphicsOpacityEffect;
class QVariantAnimation;

// How a TipBubble opens.
struct TipBubbleOptions
{
    enum class Direction { down, up };

    // The side of the anchor it opens on; the other side when the window
    // has no room there.
    Direction direction = Direction::down;
    // What lies over the page behind the bubble.
    QColor barrier = Qt::transparent;
};

// A small information bubble over the window, pointing at an anchor view
// with an arrow: rounded corners, a light outline, a faint shadow and the
// caller's content inside. It fades in, and closes (fading out) on a click
// on it or anywhere outside, on Escape, and when the window resizes or the
// anchor goes.
class TipBubble : public QWidget
{
    Q_OBJECT
public:
    using Options = TipBubbleOptions;

    static constexpr double kRadius = 6;
    static constexpr int kPadding = 10;
    static constexpr int kArrowWidth = 12;
    static constexpr int kArrowHeight = 6;
    // Between the arrow's tip and the anchor.
    static constexpr int kAnchorGap = 2;
    // Between the bubble and the window's edges.
    static constexpr int kWindowMargin = 8;
    static constexpr int kFadeInMs = 150;
    static constexpr int kFadeOutMs = 100;

    // Opens `content` (taken over) from `anchor` in the anchor's window;
    // none when the anchor is not shown in one.
    static TipBubble *open(QWidget *anchor, QWidget *content, Options options = {});

    QWidget *content() const { return content_; }
    QWidget *anchor() const { return anchor_; }
    // The bubble's outline, arrow included, in the overlay's coordinates.
    QRect bubbleRect() const { return bubbleRect_; }
    Options::Direction openedDirection() const { return direction_; }
    bool isClosing() const { return closing_; }
    // Fades out and goes.
    void close();
    // Pictures of the gallery and tests: the fade at its end at once.
    void finishFade();

    // The bubble's shape: the rounded box and the arrow toward the anchor.
    QPainterPath shapePath() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TipBubble(QWidget *anchor, QWidget *content, Options options, QWidget *window);
    void place();

    QPointer<QWidget> anchor_;
    QWidget *content_;
    Options options_;
    Options::Direction direction_;
    QRect bubbleRect_;
    // The arrow tip's x in the overlay.
    double arrowX_ = 0;
    QGraphicsOpacityEffect *opacity_;
    QVariantAnimation *fade_;
    bool closing_ = false;
};
