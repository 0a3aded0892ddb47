#pragma once

#include "core/beans/app_config.h"

#include <QColor>
#include <QRectF>
#include <QWidget>

#include <functional>

class MarqueeText;
class ZyGestureDetector;

// The strip of the server's notice across the top of the overview: the
// notice picture, the text running sideways and, when a tap leads somewhere,
// a small arrow. The whole strip is one tap target.
class NoticeBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPadding = 8;
    static constexpr int kPictureHeight = 24;
    static constexpr int kPictureGap = 4;
    static constexpr int kTextHeight = 20;
    static constexpr int kTextSize = 13;
    static constexpr int kTextWeight = 600;
    static constexpr int kArrowSize = 12;
    static constexpr int kArrowGap = 8;
    static QString pictureAsset();

    NoticeBar(const NoticeBean &notice, std::function<void()> onTap, QWidget *parent = nullptr);

    const NoticeBean &notice() const { return notice_; }
    bool showsArrow() const { return showsArrow_; }
    QColor background() const;
    // Dark or light, whichever reads better on the fill over the page.
    QColor foreground() const;
    MarqueeText *marquee() const { return marquee_; }
    ZyGestureDetector *tapArea() const { return tapArea_; }

    struct Parts
    {
        QRectF picture;
        QRect text;
        QRectF arrow;
    };
    Parts partsFor(const QSize &size) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshColors();
    double pictureWidth() const;

    NoticeBean notice_;
    bool showsArrow_ = false;
    MarqueeText *marquee_ = nullptr;
    ZyGestureDetector *tapArea_ = nullptr;
};
