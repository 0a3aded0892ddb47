#pragma once

#include "widgets/zy_tap_surface.h"

#include <QPointer>

#include <optional>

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

    explicit LikeButton(QWidget *parent = nullptr);
    ~LikeButton() override;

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
    QFont countFont(const QString &text) const;
    QSizeF countSize(const QString &text) const;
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
