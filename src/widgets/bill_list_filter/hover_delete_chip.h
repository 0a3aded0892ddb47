#pragma once

#include "common/timer_source.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class HoverDeleteBubble;

// One chip of the filter bar: an optional leading picture and the label.
// A chip that may be deleted on its own shows a round red delete bubble
// once the pointer rested on it for 120 ms; the bubble stays while the
// pointer moves onto it within 150 ms and goes 150 ms after it left both.
class HoverDeleteChip : public QWidget
{
    Q_OBJECT
public:
    using DeleteAction = std::function<QCoro::Task<>()>;
    using LeadingPainter = std::function<void(QPainter &painter, const QRectF &box)>;

    struct Options
    {
        QString label;
        DeleteAction onDelete;
        bool enableHoverOverlay = true;
        std::optional<QColor> textColor;
        LeadingPainter leading;
        double leadingSize = 14;
    };

    explicit HoverDeleteChip(Options options, QWidget *parent = nullptr);
    ~HoverDeleteChip() override;

    static constexpr int kShowDelayMs = 120;
    static constexpr int kHideDelayMs = 150;
    static constexpr int kLeftMargin = 10;

    QString label() const { return options_.label; }
    bool hasBubbleEnabled() const { return options_.enableHoverOverlay && bool(options_.onDelete); }
    bool isHovered() const { return hovered_; }
    HoverDeleteBubble *bubble() const { return bubble_; }

    // What the pointer does, also reachable by tests.
    void showBubbleSoon();
    void hideBubbleSoon();
    void removeBubble();
    // The bubble's button: runs the delete action and removes the bubble at
    // once, without waiting for the action.
    void pressDelete();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    friend class HoverDeleteBubble;
    void cancelTimers();
    void insertBubble();
    QFont labelFont() const;

    Options options_;
    bool hovered_ = false;
    QPointer<HoverDeleteBubble> bubble_;
    TimerSource::Id showTimer_ = 0;
    TimerSource::Id hideTimer_ = 0;
};

// The delete bubble over a chip: 35 square, corners of 10, red at alpha
// 200 with a faint border and a soft shadow, a white close mark.
class HoverDeleteBubble : public QWidget
{
    Q_OBJECT
public:
    HoverDeleteBubble(HoverDeleteChip *chip, QWidget *overlay);

    static constexpr int kSize = 35;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPointer<HoverDeleteChip> chip_;
};
