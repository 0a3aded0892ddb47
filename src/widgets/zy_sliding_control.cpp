/*
 * Draws a row of equal-width segments with a sliding thumb and turns clicks and arrow keys into
 * reports of a chosen key. value_ decides which segment is selected, and indexOf maps it to a
 * position in items_, or -1 when no key matches. Both kinds of input end in choose, which runs the
 * callback and leaves value_ alone; the thumb moves when the owner answers with setValue. That
 * starts slide_, whose ticks update thumbPosition_ and repaint. Painting and hit testing share one
 * geometry: segment i starts at kInnerSpace + i * fixedWidth.
 */
#include "widgets/zy_sliding_control.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "widgets/animation/animation_controller.h"
#include "widgets/auto_size_label.h"
#include "widgets/focus_ring.h"
#include "widgets/place_theme.h"
#include "widgets/press_feedback.h"
#include "widgets/box_shadow.h"

#include <QEasingCurve>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr double kSlidingRadius = 6;
constexpr double kInnerSpace = 2;
constexpr int kSegmentSlideMs = 200;
constexpr int kLabelSize = 14;
constexpr int kMiniLabelSize = 12;
// At this size a label stops shrinking, and paintEvent cuts it with an ellipsis instead.
constexpr int kSmallestLabelSize = 8;
constexpr int kSelectedWeight = 600;
constexpr int kOtherWeight = 400;

const QEasingCurve &slideEaseInOut()
{
    static const QEasingCurve curve = [] {
        QEasingCurve bezier(QEasingCurve::BezierSpline);
        bezier.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
        return bezier;
    }();
    return curve;
}

} // namespace

ZySlidingControl::ZySlidingControl(const QVariant &value, std::function<void(const QVariant &)> onValueChanged,
                                   const QList<Segment> &items, const Options &options, QWidget *parent)
    : KeyboardFocusShown(parent)
    , value_(value)
    , onValueChanged_(std::move(onValueChanged))
    , items_(items)
    , options_(options)
    , slide_(new AnimationController(std::chrono::milliseconds(kSegmentSlideMs), this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Without tracking, Qt sends moves only while a button is held, and hovering would go
    // unnoticed.
    setMouseTracking(true);
    connect(slide_, &AnimationController::valueChanged, this, [this](double progress) {
        // The end of the slide lands exactly on the segment.
        const double eased = progress >= 1 ? 1.0 : slideEaseInOut().valueForProgress(progress);
        // With eased at 0.5, a slide from 0 to 2 draws the thumb at 1.0.
        thumbPosition_ = slideFrom_ + (slideTo_ - slideFrom_) * eased;
        update();
    });
    thumbPosition_ = indexOf(value_);
}

// Does not run the callback, so an owner can call it from inside its own report without starting a
// loop.
void ZySlidingControl::setValue(const QVariant &value)
{
    if (value == value_)
        return;
    value_ = value;
    const int target = indexOf(value_);
    // Stopped before the position changes, since a running slide would go on writing
    // thumbPosition_ over the value set below.
    slide_->stop();
    if (target < 0 || thumbPosition_ < 0 || !isVisible()) {
        thumbPosition_ = target;
    } else {
        // Starts from where the thumb is drawn now, not from the old segment: a slide from 0 to 2
        // interrupted at 0.6 by a change to 1 runs from 0.6 to 1 without a jump.
        slideFrom_ = thumbPosition_;
        slideTo_ = double(target);
        slide_->forward(0.0);
    }
    update();
}

void ZySlidingControl::setItems(const QList<Segment> &items)
{
    items_ = items;
    slide_->stop();
    // The same value may sit at another index in the new list, or nowhere, so the thumb jumps
    // there. Hover and press are indexes into the old list and are dropped with it.
    thumbPosition_ = indexOf(value_);
    hovered_ = -1;
    pressed_ = -1;
    updateGeometry();
    update();
}

void ZySlidingControl::setOnValueChanged(std::function<void(const QVariant &)> onValueChanged)
{
    onValueChanged_ = std::move(onValueChanged);
}

void ZySlidingControl::setOptions(const Options &options)
{
    // The thumb position is counted in segments, not pixels, so it stays right when the width
    // changes, even in mid-slide.
    options_ = options;
    updateGeometry();
    update();
}

std::optional<double> ZySlidingControl::thumbPosition() const
{
    if (thumbPosition_ < 0)
        return std::nullopt;
    return thumbPosition_;
}

// With duplicate keys the first one wins, so a later twin never shows as selected.
int ZySlidingControl::indexOf(const QVariant &key) const
{
    for (int index = 0; index < items_.size(); ++index) {
        if (items_.at(index).key == key)
            return index;
    }
    return -1;
}

QString ZySlidingControl::labelText(int index) const
{
    if (index < 0 || index >= items_.size())
        return {};
    return items_.at(index).label.value_or(QString());
}

QFont ZySlidingControl::labelFont(int index, int pixelSize) const
{
    QFont font;
    const QString family = standardThemeAt(this).fontFamily;
    if (!family.isEmpty())
        font.setFamily(family);
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(index == indexOf(value_) ? kSelectedWeight : kOtherWeight));
    return font;
}

int ZySlidingControl::labelPixelSize(int index) const
{
    const int largest = options_.mini ? kMiniLabelSize : kLabelSize;
    const double room = options_.fixedWidth - 2 * options_.padding;
    return AutoSizeLabel::fittingPixelSize(labelText(index), labelFont(index, largest), largest, kSmallestLabelSize,
                                           room);
}

// Takes a fraction so that the thumb can be drawn between segments. With the default sizes,
// position 1.5 gives x = 2 + 1.5 * 60 = 92, width 60 and height 34 - 2 * 2 = 30.
QRectF ZySlidingControl::segmentRect(double position) const
{
    return QRectF(kInnerSpace + position * options_.fixedWidth, kInnerSpace, options_.fixedWidth,
                  options_.height - 2 * kInnerSpace);
}

int ZySlidingControl::segmentAt(const QPointF &position) const
{
    if (position.y() < 0 || position.y() > height())
        return -1;
    // floor, not a plain cast: at x = 1 the quotient is -1/60, which a cast would turn into
    // segment 0, while floor gives -1, the inner space left of the row.
    const int index = int(std::floor((position.x() - kInnerSpace) / options_.fixedWidth));
    return index >= 0 && index < items_.size() ? index : -1;
}

QSize ZySlidingControl::sizeHint() const
{
    return QSize(int(std::ceil(items_.size() * options_.fixedWidth + 2 * kInnerSpace)),
                 int(std::ceil(options_.height)));
}

void ZySlidingControl::showHoverForPreview(int index)
{
    hovered_ = index;
    update();
}

void ZySlidingControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = ZyContextExtensions::isDarkAt(this);
    const StandardThemeData theme = standardThemeAt(this);
    const QColor track = dark ? theme.divider : ZyContextExtensions::buttonBackground(this);
    const QColor selectedText = dark ? QColor(Qt::white) : ZyContextExtensions::color87(this);
    const QColor otherText = ZyContextExtensions::color54(this);
    const QRectF whole(0, 0, sizeHint().width(), options_.height);

    painter.setPen(Qt::NoPen);
    painter.setBrush(track);
    painter.drawRoundedRect(whole, kSlidingRadius, kSlidingRadius);

    const int selected = indexOf(value_);
    // The upper bound matters because showHoverForPreview stores its index unchecked.
    if (hovered_ >= 0 && hovered_ != selected && hovered_ < items_.size()) {
        QColor wash = theme.card;
        wash.setAlphaF(0.5f);
        painter.setBrush(wash);
        painter.drawRoundedRect(segmentRect(hovered_), kSlidingRadius, kSlidingRadius);
    }
    if (thumbPosition_ >= 0) {
        const QRectF thumb = segmentRect(thumbPosition_);
        // The platform's thumb lifts off the track on a faint shadow.
        if (!dark)
            paintSoftShadow(painter, thumb, kSlidingRadius, QColor(0, 0, 0, 0x1F), QPointF(0, 2), 3);
        painter.setBrush(theme.card);
        painter.drawRoundedRect(thumb, kSlidingRadius, kSlidingRadius);
    }

    for (int index = 0; index < items_.size(); ++index) {
        const QString text = labelText(index);
        if (text.isEmpty())
            continue;
        const QFont font = labelFont(index, labelPixelSize(index));
        QColor color = index == selected ? selectedText : otherText;
        if (index == pressed_ && index != selected)
            color.setAlphaF(color.alphaF() * 0.5f);
        const QRectF room = segmentRect(index).adjusted(options_.padding, 0, -options_.padding, 0);
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(room, Qt::AlignCenter, QFontMetricsF(font).elidedText(text, Qt::ElideRight, room.width()));
    }

    if (showsFocusRing()) {
        QPainterPath ring;
        ring.addRoundedRect(whole.adjusted(1, 1, -1, -1), kSlidingRadius - 1, kSlidingRadius - 1);
        FocusRing::paint(painter, ring, this);
    }
}

void ZySlidingControl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    pressed_ = segmentAt(event->position());
    event->accept();
    update();
}

void ZySlidingControl::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The index is kept aside so that the press is over, and the repaint asked for, before the
    // callback runs.
    const int pressed = pressed_;
    pressed_ = -1;
    event->accept();
    update();
    if (pressed >= 0 && segmentAt(event->position()) == pressed)
        choose(pressed);
}

void ZySlidingControl::mouseMoveEvent(QMouseEvent *event)
{
    const int hovered = segmentAt(event->position());
    if (hovered != hovered_) {
        hovered_ = hovered;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void ZySlidingControl::leaveEvent(QEvent *event)
{
    hovered_ = -1;
    update();
    QWidget::leaveEvent(event);
}

void ZySlidingControl::keyPressEvent(QKeyEvent *event)
{
    const int selected = indexOf(value_);
    int next = -1;
    // With nothing selected, either arrow picks the first segment. The ends do not wrap: Left on
    // segment 0 gives -1, so the key is swallowed and nothing is reported.
    if (event->key() == Qt::Key_Left)
        next = selected < 0 ? 0 : selected - 1;
    else if (event->key() == Qt::Key_Right)
        next = selected < 0 ? 0 : selected + 1;
    else {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (next >= 0 && next < items_.size())
        choose(next);
}

void ZySlidingControl::choose(int index)
{
    // The selected segment is already the value: the platform control only
    // reports a change.
    if (index == indexOf(value_) || index < 0 || index >= items_.size())
        return;
    // Copies, because the callback may lead to setItems or setOnValueChanged, which replace the
    // originals while they are in use.
    const QVariant key = items_.at(index).key;
    const auto report = onValueChanged_;
    PressFeedback::tap([&report, &key] {
        if (report)
            report(key);
    });
}
