#include "features/settings/lock/gesture_view.h"

#include "common/timer_source.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

const QColor kGestureIdleGrey(0x9E, 0x9E, 0x9E);

QList<bool> selectionOf(const QList<Point> &points)
{
    QList<bool> selection;
    selection.reserve(points.size());
    for (const Point &point : points)
        selection.append(point.selected);
    return selection;
}

} // namespace

// ---- PointView ----

PointView::PointView(GestureState &state, QColor color, QWidget *parent)
    : QWidget(parent)
    , state_(state)
    , color_(std::move(color))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    state_.pointsNotifier.listen(this, [this](const QList<Point> &points) { follow(points); });
}

void PointView::follow(const QList<Point> &points)
{
    const QList<bool> selection = selectionOf(points);
    if (selection == drawnSelection_)
        return;
    update();
}

void PointView::setFocusIndex(int index)
{
    if (focusIndex_ == index)
        return;
    focusIndex_ = index;
    update();
}

void PointView::paintEvent(QPaintEvent *)
{
    ++paints_;
    const QList<Point> &points = state_.pointsNotifier.get();
    drawnSelection_ = selectionOf(points);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const Point &point : points) {
        const QColor color = point.selected ? color_ : kGestureIdleGrey;
        const QPointF centre(point.x, point.y);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(centre, GestureView::kPointRadius, GestureView::kPointRadius);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(color, GestureView::kRingStroke));
        painter.drawEllipse(centre, GestureView::kRingRadius, GestureView::kRingRadius);
        if (point.index == focusIndex_) {
            QPen ring(palette().color(QPalette::Highlight), 2, Qt::DashLine);
            painter.setPen(ring);
            const double radius = GestureView::kRingRadius + GestureView::kRingStroke;
            painter.drawEllipse(centre, radius, radius);
        }
    }
}

// ---- LineView ----

LineView::LineView(GestureState &state, QColor color, QWidget *parent)
    : QWidget(parent)
    , state_(state)
    , color_(std::move(color))
{
    state_.curPointNotifier.listen(this, [this](const Point &) { followChange(); });
    state_.pathPointsNotifier.listen(this, [this](const QList<Point> &) { followChange(); });
}

QPointF LineView::clampedPointer() const
{
    const Point &pointer = state_.curPointNotifier.get();
    return QPointF(std::clamp(pointer.x, 0.0, double(width())), std::clamp(pointer.y, 0.0, double(height())));
}

void LineView::followChange()
{
    QList<QPointF> path;
    for (const Point &point : state_.pathPointsNotifier.get())
        path.append(QPointF(point.x, point.y));
    if (path == drawnPath_ && (path.isEmpty() || clampedPointer() == drawnPointer_))
        return;
    update();
}

void LineView::paintEvent(QPaintEvent *)
{
    ++paints_;
    drawnPath_.clear();
    for (const Point &point : state_.pathPointsNotifier.get())
        drawnPath_.append(QPointF(point.x, point.y));
    drawnPointer_ = clampedPointer();
    if (drawnPath_.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color_, GestureView::kLineStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (qsizetype i = 1; i < drawnPath_.size(); ++i)
        painter.drawLine(drawnPath_.at(i - 1), drawnPath_.at(i));
    painter.drawLine(drawnPath_.last(), drawnPointer_);
}

void LineView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    if (onPress)
        onPress(event->position());
    event->accept();
}

void LineView::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return QWidget::mouseMoveEvent(event);
    if (onMove)
        onMove(event->position());
    event->accept();
}

void LineView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    if (onRelease)
        onRelease();
    event->accept();
}

// ---- GestureView ----

GestureView::GestureView(double size, QColor color, std::function<void()> onStrokeStart,
                         std::function<void(const QList<int> &)> onFinish, QWidget *parent)
    : QWidget(parent)
    , onStrokeStart_(std::move(onStrokeStart))
    , onFinish_(std::move(onFinish))
{
    setObjectName(QStringLiteral("gestureView"));
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
    setFocusPolicy(Qt::StrongFocus);
    const double cell = size / 6;
    for (int i = 0; i < 9; ++i)
        state_.points.append(Point {(2 * (i % 3) + 1) * cell, (2 * (i / 3) + 1) * cell, false, i});
    state_.pointsNotifier.replace(state_.points);

    pointView_ = new PointView(state_, color, this);
    pointView_->setGeometry(rect());
    lineView_ = new LineView(state_, color, this);
    lineView_->setGeometry(rect());
    lineView_->onPress = [this](QPointF) { pointerDown(); };
    lineView_->onMove = [this](QPointF position) { pointerMove(position); };
    lineView_->onRelease = [this] { pointerUp(); };
}

void GestureView::pointerDown()
{
    clearAllData();
    state_.lastMoveMs = TimerSource::current().elapsedMs();
    if (onStrokeStart_)
        onStrokeStart_();
}

void GestureView::pointerMove(QPointF position)
{
    const qint64 now = TimerSource::current().elapsedMs();
    if (state_.lastMoveMs && now - *state_.lastMoveMs < kMoveIntervalMs)
        return;
    state_.lastMoveMs = now;
    state_.curPoint = Point {position.x(), position.y(), false, -1};
    state_.curPointNotifier.replace(state_.curPoint);
    if (slideDealt(position))
        publishPath();
}

bool GestureView::slideDealt(QPointF position)
{
    if (state_.points.size() < 9)
        return false;
    int column = -1;
    for (int i = 0; i < 3 && column < 0; ++i) {
        const double x = state_.points.at(i).x;
        if (x - kHitHalfWidth <= position.x() && position.x() <= x + kHitHalfWidth)
            column = i;
    }
    int row = -1;
    for (int i = 0; i < 3 && row < 0; ++i) {
        const double y = state_.points.at(3 * i).y;
        if (y - kHitHalfWidth <= position.y() && position.y() <= y + kHitHalfWidth)
            row = i;
    }
    if (column < 0 || row < 0)
        return false;
    const int index = row * 3 + column;
    if (state_.points.at(index).selected)
        return false;
    choose(index);
    return true;
}

void GestureView::choose(int index)
{
    state_.points[index].selected = true;
    state_.path.append(state_.points.at(index));
    publishPoints();
}

void GestureView::pointerUp()
{
    if (state_.path.isEmpty())
        return;
    state_.curPoint = state_.path.last();
    state_.curPointNotifier.replace(state_.curPoint);
    QList<int> indices;
    for (const Point &point : std::as_const(state_.path))
        indices.append(point.index);
    if (onFinish_)
        onFinish_(indices);
    clearAllData();
}

void GestureView::clearAllData()
{
    for (Point &point : state_.points)
        point.selected = false;
    state_.path.clear();
    state_.curPoint = Point {};
    state_.curPointNotifier.replace(state_.curPoint);
    publishPath();
    publishPoints();
}

void GestureView::publishPoints()
{
    state_.pointsNotifier.replace(state_.points);
}

void GestureView::publishPath()
{
    state_.pathPointsNotifier.replace(state_.path);
}

void GestureView::keyPressEvent(QKeyEvent *event)
{
    const int column = focusIndex_ % 3;
    const int row = focusIndex_ / 3;
    switch (event->key()) {
    case Qt::Key_Left:
        focusIndex_ = row * 3 + std::max(0, column - 1);
        break;
    case Qt::Key_Right:
        focusIndex_ = row * 3 + std::min(2, column + 1);
        break;
    case Qt::Key_Up:
        focusIndex_ = std::max(0, row - 1) * 3 + column;
        break;
    case Qt::Key_Down:
        focusIndex_ = std::min(2, row + 1) * 3 + column;
        break;
    case Qt::Key_Space:
        if (state_.path.isEmpty() && onStrokeStart_)
            onStrokeStart_();
        if (!state_.points.at(focusIndex_).selected) {
            choose(focusIndex_);
            const Point &chosen = state_.points.at(focusIndex_);
            state_.curPoint = Point {chosen.x, chosen.y, false, -1};
            state_.curPointNotifier.replace(state_.curPoint);
            publishPath();
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        pointerUp();
        break;
    case Qt::Key_Escape:
        if (state_.path.isEmpty())
            return QWidget::keyPressEvent(event);
        clearAllData();
        break;
    default:
        return QWidget::keyPressEvent(event);
    }
    pointView_->setFocusIndex(focusIndex_);
    event->accept();
}

void GestureView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    pointView_->setFocusIndex(focusIndex_);
}

void GestureView::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    pointView_->setFocusIndex(-1);
}
