#pragma once

#include "widgets/zy_tap_surface.h"

#include <QPointer>

#include <optional>

class QPainter;

class AnimationController;
class HostOverlay;

// The heart of a theme or a bill-type set with its like count: filled and
// red while liked, outlined in the 70 % text colour otherwise, the count
// beside it or under it ("收藏" while nobody liked it yet). A tap (or Space,
// Enter) toggles it at once: a like bursts (a ring and sparks around the
// heart, 1 s) and both ways the count rolls to its new value (500 ms). The
// owner asks the server on `toggled` and sets the old state back when the
// server refuses.
class LikeButton : public ZyTapSurface
{
    Q_OBJECT
public:
    enum class CountPlacement { right, below };

    static constexpr int kBurstMs = 1000;
    static constexpr int kCountMs = 500;

    // What one heart shows, for views that paint hearts without a button
    // of their own.
    struct Look
    {
        bool liked = false;
        int count = 0;
        // The figure rolling out while the count changes.
        int previousCount = 0;
        int iconSize = 24;
        CountPlacement placement = CountPlacement::right;
        bool focused = false;
    };

    explicit LikeButton(QWidget *parent = nullptr);
    ~LikeButton() override;

    // Paints a heart in `rect` as the button does, pixel for pixel: `burst`
    // is how far the burst has come (none while it does not run), `count`
    // how far the count has rolled (1: settled). `place` gives the colours
    // and the font. With `withBurst` off, the ring and sparks are left to
    // paintBurst(), drawn above what lies around.
    static void paint(QPainter *painter, const QRectF &rect, const Look &look, std::optional<double> burst,
                      double count, const QWidget *place, bool withBurst = true);
    static void paintBurst(QPainter &painter, const QPointF &centre, int iconSize, double progress);
    static QSize sizeFor(const Look &look, const QFont &font);
    // Where the heart stands in a button of `size`.
    static QRectF heartRectIn(const QSizeF &size, const Look &look, const QFont &font);
    // How far the sparks reach from the heart's centre.
    static double burstReach(int iconSize);

    // Both show the new state at once, without animation.
    void setLiked(bool liked);
    bool isLiked() const { return liked_; }
    // Never below 0.
    void setCount(int count);
    int count() const { return count_; }
    void setIconSize(int px);
    int iconSize() const { return iconSize_; }
    void setCountPlacement(CountPlacement placement);
    CountPlacement countPlacement() const { return placement_; }

    // The text by the heart: the count, or the translated "收藏" at 0.
    QString countText() const;
    bool isBursting() const;
    bool isCountChanging() const;
    // The heart's colour and the count's, as painted now.
    QColor heartColor() const;
    // Where the heart and the count stand in the button.
    QRectF heartRect() const;
    QRectF countRect() const;

    // Pictures of the gallery: the burst held at `progress` (0 to 1).
    void showBurstForPreview(double progress);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void toggled(bool liked);

protected:
    void paintEvent(QPaintEvent *event) override;
    void refreshColors() override;
    void statesChanged() override;
    void changeEvent(QEvent *event) override;

private:
    friend class LikeBurstLayer;

    void toggleByTap();
    void startBurst();
    void stopBurst();
    // How far the burst has come, none while it does not run.
    std::optional<double> burstProgress() const;
    void paintBurst(QPainter &painter, const QPointF &centre) const;
    Look look() const;
    static QFont countFont(const QFont &base, const QString &text);
    static QSizeF countSize(const QFont &base, const QString &text);
    static QRectF countRectIn(const QSizeF &size, const Look &look, const QFont &font);
    static QString textOf(int count);

    bool liked_ = false;
    int count_ = 0;
    int previousCount_ = 0;
    int iconSize_ = 24;
    CountPlacement placement_ = CountPlacement::right;
    std::optional<double> previewBurst_;
    AnimationController *burst_;
    AnimationController *countChange_;
    // The sparks fly beyond the button, so they are drawn on a layer over
    // the window while they last.
    QPointer<HostOverlay> burstLayer_;
};
