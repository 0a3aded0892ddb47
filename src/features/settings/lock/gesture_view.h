#pragma once

#include "common/observable.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

// One point of the 3 × 3 grid (index 0 to 8, row by row from the top left),
// or the pointer's position (index -1), in the view's logical pixels.
struct Point
{
    double x = 0;
    double y = 0;
    bool selected = false;
    int index = -1;

    bool operator==(const Point &) const = default;
};

// What one stroke has chosen so far, and what the two painters follow.
struct GestureState
{
    QList<Point> points;
    QList<Point> path;
    Point curPoint;
    std::optional<qint64> lastMoveMs;

    Observable<QList<Point>> pointsNotifier {{}};
    Observable<QList<Point>> pathPointsNotifier {{}};
    Observable<Point> curPointNotifier {{}};
};

// The nine points: a filled disc and a ring each, in the chosen colour once
// chosen. Paints again only when the colour, the number of points or a
// point's selection changed.
class PointView : public QWidget
{
public:
    PointView(GestureState &state, QColor color, QWidget *parent);
    int paintCount() const { return paints_; }
    // The keyboard's point, ringed while the pad has the focus; -1 none.
    void setFocusIndex(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void follow(const QList<Point> &points);

    GestureState &state_;
    QColor color_;
    QList<bool> drawnSelection_;
    int focusIndex_ = -1;
    int paints_ = 0;
};

// The lines from chosen point to chosen point and on to the pointer, which
// is held inside the square. It also takes the drag for the whole square.
class LineView : public QWidget
{
public:
    LineView(GestureState &state, QColor color, QWidget *parent);
    int paintCount() const { return paints_; }

    std::function<void(QPointF)> onPress;
    std::function<void(QPointF)> onMove;
    std::function<void()> onRelease;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void followChange();
    QPointF clampedPointer() const;

    GestureState &state_;
    QColor color_;
    QList<QPointF> drawnPath_;
    QPointF drawnPointer_;
    int paints_ = 0;
};

// The square on which an unlock pattern is drawn across a 3 × 3 grid. It
// judges nothing: `onFinish` receives the chosen indices in drawing order
// once per stroke that chose at least one point. By keyboard: the arrows
// move a ring over the points, Space chooses the ringed one, Enter finishes
// the stroke and Escape clears it.
class GestureView : public QWidget
{
public:
    static constexpr double kPointRadius = 20;
    static constexpr double kRingRadius = 30;
    static constexpr double kRingStroke = 4;
    static constexpr double kLineStroke = 6;
    static constexpr double kHitHalfWidth = 32;
    static constexpr qint64 kMoveIntervalMs = 16;

    GestureView(double size, QColor color, std::function<void()> onStrokeStart,
                std::function<void(const QList<int> &)> onFinish, QWidget *parent = nullptr);

    const GestureState &state() const { return state_; }
    PointView *pointView() const { return pointView_; }
    LineView *lineView() const { return lineView_; }
    int focusIndex() const { return focusIndex_; }

    // The pointer's way through a stroke, in the view's coordinates.
    void pointerDown();
    void pointerMove(QPointF position);
    void pointerUp();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool slideDealt(QPointF position);
    void choose(int index);
    void clearAllData();
    void publishPoints();
    void publishPath();

    GestureState state_;
    std::function<void()> onStrokeStart_;
    std::function<void(const QList<int> &)> onFinish_;
    PointView *pointView_ = nullptr;
    LineView *lineView_ = nullptr;
    int focusIndex_ = 4;
};
