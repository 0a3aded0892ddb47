#pragma once

#include "common/timer_source.h"

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QRectF>

#include <optional>

class QPainter;
class QPainterPath;
class QWidget;

// The ink of a tappable surface: a splash that spreads from the pressed
// point until it covers the surface and then fades, a highlight while the
// surface is held down, and the lighter hover and focus washes. The owner
// feeds it its pointer events and paints it inside its own clip shape. Its
// time is that of the timer source in effect when it was made.
class InkRipple : public QObject
{
    Q_OBJECT
public:
    struct Colors
    {
        QColor splash;
        QColor highlight;
        QColor hover;
        QColor focus;
    };

    // How the ink stands at one moment, for views that paint ink without a
    // ripple of their own.
    struct State
    {
        bool hovered = false;
        bool focused = false;
        // 0 to 1 each.
        double highlight = 0;
        double splash = 0;
        QPointF origin;
        double splashRadius = 0;
    };

    explicit InkRipple(QWidget *host);

    // The ink over `area` pressed at `origin` `sincePressMs` ago, released
    // `sinceReleaseMs` ago (none: still held), as a ripple of the same
    // press paints it.
    static State stateAfter(const QRectF &area, const QPointF &origin, qint64 sincePressMs,
                            std::optional<qint64> sinceReleaseMs);
    // Whether ink pressed and released so long ago still moves.
    static bool movesAfter(qint64 sincePressMs, std::optional<qint64> sinceReleaseMs);
    // Paints `state` inside `clip`, as the ripple's own paint() does.
    static void paint(QPainter &painter, const QPainterPath &clip, const Colors &colors, const State &state);

    // The standard colours of ink over `place`: the splash and highlight
    // wash the text colour at low alpha, lighter still on hover and focus.
    static Colors standardColors(const QWidget *place);
    // Ink whose every state is `color` (hover and focus at half its alpha).
    static Colors uniformColors(const QColor &color);

    void press(const QPointF &position);
    // The press ends: the splash finishes spreading, then fades.
    void release();
    // The press moved off the surface or was taken away: everything fades.
    void cancel();
    void setHovered(bool hovered);
    void setFocused(bool focused);

    bool isPressed() const { return pressed_; }
    bool isHovered() const { return hovered_; }
    bool isFocused() const { return focused_; }
    bool isAnimating() const { return frame_ != 0; }

    // Pictures of the gallery: the surface held down with its splash spread
    // halfway from `position`, without animating.
    void showPressedForPreview(const QPointF &position);

    void paint(QPainter &painter, const QPainterPath &clip, const Colors &colors) const;

private:
    void startFrames();
    void tick();
    qint64 msSince(const std::optional<qint64> &moment) const;
    State stateNow() const;
    static double splashRadiusAt(const QRectF &area, const QPointF &origin, double progress);
    static double splashOpacityAt(qint64 sincePressMs, std::optional<qint64> sinceReleaseMs);
    static double highlightOpacityAt(qint64 sincePressMs, std::optional<qint64> sinceReleaseMs);

    QWidget *host_;
    TimerSource *timers_;
    TimerSource::Id frame_ = 0;
    std::optional<qint64> pressedAtMs_;
    std::optional<qint64> releasedAtMs_;
    QPointF origin_;
    bool pressed_ = false;
    bool splashing_ = false;
    bool hovered_ = false;
    bool focused_ = false;
    double frozenProgress_ = -1;
};
