/*
 * Paints a round tick box and reports clicks and keys without changing its own value: toggle hands
 * the opposite of value_ to the callback, and the tick moves once the owner calls setValue.
 * Whether a callback is set decides the cursor, the focus policy, the hover wash and the keys. The
 * static paint draws the disc and tick from its arguments alone; paintEvent lays the wash beneath
 * them and the focus ring on top.
 */
#include "widgets/zy_checkbox.h"

#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "widgets/app_icons.h"
#include "widgets/focus_ring.h"
#include "widgets/press_feedback.h"
#include "widgets/box_shadow.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr double kTickScale = 0.78;
// The hover wash reaches this far around the disc, as far as the margin allows.
constexpr double kHoverReach = 5;
constexpr double kFocusGap = 2.5;

// Centres a square on the middle of the rect: a size of 16 in a 20 by 20 rect at the origin starts
// at 2, 2.
QRectF discIn(const QRectF &rect, double size)
{
    return QRectF(rect.center().x() - size / 2, rect.center().y() - size / 2, size, size);
}

} // namespace

ZyCheckbox::ZyCheckbox(bool value, std::function<void(bool)> onChanged, QWidget *parent)
    : KeyboardFocusShown(parent)
    , value_(value)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setOnChanged(std::move(onChanged));
}

void ZyCheckbox::setValue(bool value)
{
    // Setting the same value costs no repaint, and a new one does not call the callback, so an
    // owner may call this from within it.
    if (value_ == value)
        return;
    value_ = value;
    update();
}

void ZyCheckbox::setOnChanged(std::function<void(bool)> onChanged)
{
    onChanged_ = std::move(onChanged);
    if (onChanged_) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    } else {
        unsetCursor();
        setFocusPolicy(Qt::NoFocus);
    }
    update();
}

void ZyCheckbox::setColors(const Colors &colors)
{
    colors_ = colors;
    update();
}

void ZyCheckbox::setBoxSize(double size)
{
    boxSize_ = size;
    // The size policy is fixed, so the layout must ask for the size hint again.
    updateGeometry();
    update();
}

void ZyCheckbox::setMargin(const QMargins &margin)
{
    margin_ = margin;
    updateGeometry();
    update();
}

void ZyCheckbox::showHoverForPreview()
{
    hovered_ = true;
    update();
}

QSize ZyCheckbox::sizeHint() const
{
    // Rounded up so that a fractional disc is not cut off: 16.5 across with margins of 4 gives a
    // side of 25.
    const int side = int(std::ceil(boxSize_));
    return QSize(side + margin_.left() + margin_.right(), side + margin_.top() + margin_.bottom());
}

void ZyCheckbox::paint(QPainter &painter, const QRectF &rect, bool ticked, double size, const Colors &colors,
                       const QWidget *context)
{
    // The painter may belong to another view, so its pen, brush and hints are put back at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF disc = discIn(rect, size);
    if (ticked) {
        const QColor active = colors.active.value_or(ZyContextExtensions::foregroundColor(context));
        // Both shadows go first, so that the disc covers their middle.
        paintSoftShadow(painter, disc, size / 2, ColorExt::withSafeOpacity(active, 0.4), QPointF(0, 2), 2);
        paintSoftShadow(painter, disc, size / 2, ColorExt::withSafeOpacity(Qt::white, 0.3), QPointF(0, -1), 1, -1);

        QLinearGradient fill(disc.topLeft(), disc.bottomRight());
        fill.setColorAt(0, active);
        fill.setColorAt(1, ColorExt::withSafeOpacity(active, 0.85));
        painter.setBrush(fill);
        painter.drawEllipse(disc);
        AppIcons::paint(painter, disc, AppIcon::check, colors.check.value_or(Qt::white), size * kTickScale);
    } else {
        painter.setBrush(colors.inactive.value_or(ZyContextExtensions::color12(context)));
        painter.drawEllipse(disc);
    }
    painter.restore();
}

void ZyCheckbox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF inside = QRectF(rect()).marginsRemoved(QMarginsF(margin_));
    if (hovered_ && onChanged_) {
        // The narrowest margin limits the wash: margins of 3 and 8 give a reach of 3, so a disc of
        // 16 gets a wash of 22. A negative margin counts as 0.
        const double reach = std::min<double>(
            kHoverReach, std::min({margin_.left(), margin_.top(), margin_.right(), margin_.bottom()}));
        const QRectF wash = discIn(inside, boxSize_ + 2 * std::max(0.0, reach));
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The wash takes the checked colour, so the pointer shows what a
        // click will do.
        const QColor active = colors_.active.value_or(ZyContextExtensions::foregroundColor(this));
        painter.setBrush(ColorExt::withSafeOpacity(active, 0.16));
        painter.drawEllipse(wash);
    }
    paint(painter, inside, value_, boxSize_, colors_, this);
    if (showsFocusRing()) {
        QPainterPath ring;
        ring.addEllipse(discIn(inside, boxSize_ + 2 * kFocusGap));
        FocusRing::paint(painter, ring, this);
    }
}

void ZyCheckbox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Taken with or without a callback: the box covers what lies behind it.
    pressed_ = true;
    event->accept();
}

void ZyCheckbox::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    // A press that is dragged off the widget and released there does not count.
    const bool tapped = pressed_ && rect().contains(event->position().toPoint());
    // Cleared before toggle, since the callback runs arbitrary owner code.
    pressed_ = false;
    if (tapped)
        toggle();
}

void ZyCheckbox::keyPressEvent(QKeyEvent *event)
{
    if (onChanged_
        && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        toggle();
        return;
    }
    // Without a callback the keys go on to QWidget, which leaves them to the parent.
    QWidget::keyPressEvent(event);
}

void ZyCheckbox::enterEvent(QEnterEvent *event)
{
    // Noted even without a callback; paintEvent tests both, so a callback set while the pointer is
    // inside shows the wash at once.
    hovered_ = true;
    update();
    QWidget::enterEvent(event);
}

void ZyCheckbox::leaveEvent(QEvent *event)
{
    hovered_ = false;
    update();
    QWidget::leaveEvent(event);
}

void ZyCheckbox::toggle()
{
    if (!onChanged_)
        return;
    // A copy, so that a callback which replaces onChanged_ does not destroy itself while it runs.
    const auto report = onChanged_;
    const bool next = !value_;
    PressFeedback::tap([&report, next] { report(next); });
}
