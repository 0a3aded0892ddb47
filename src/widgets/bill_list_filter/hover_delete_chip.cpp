/*
 * Paints a chip and, once the pointer has rested on it, floats a delete bubble over it. The bubble
 * is a child of the overlay and not of the chip, so each holds the other through a QPointer and
 * the chip removes the bubble when it is destroyed. Enter and leave events of both widgets act on
 * the chip's two timers; starting one cancels both first, so at most one show or hide is pending.
 * A left release on the bubble goes back to the chip, which starts the delete action and removes
 * the bubble.
 */
#include "widgets/bill_list_filter/hover_delete_chip.h"

#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "widgets/app_icons.h"
#include "widgets/box_shadow.h"
#include "widgets/dialogs/zy_popup_layer.h"
#include "widgets/styled_font.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <chrono>

namespace {

// Margin on each side of the bubble's box for its shadow: the widget is 35 + 2 * 8 = 51 square and
// the box starts at (8, 8).
constexpr int kChipBubbleShadowRoom = 8;
constexpr int kChipBubbleOffsetY = 20;
constexpr double kChipLeadingGap = 4;
constexpr int kChipHeight = 22;

} // namespace

HoverDeleteChip::HoverDeleteChip(Options options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
{
    setObjectName(QStringLiteral("HoverDeleteChip"));
    setAccessibleName(options_.label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover, hasBubbleEnabled());
}

HoverDeleteChip::~HoverDeleteChip()
{
    // The overlay owns the bubble, so it would otherwise stay on screen after the chip is gone.
    removeBubble();
}

QFont HoverDeleteChip::labelFont() const
{
    return styledFont(font(), 13);
}

QSize HoverDeleteChip::sizeHint() const
{
    const double text = QFontMetricsF(labelFont()).horizontalAdvance(options_.label);
    const double leading = options_.leading ? options_.leadingSize + kChipLeadingGap : 0;
    // A 30 wide label with a 14 leading picture gives 10 + 18 + 30 + 1 = 59; the 1 is slack for
    // the text. There is no right margin.
    return QSize(int(std::ceil(kLeftMargin + leading + text + 1)), kChipHeight);
}

void HoverDeleteChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    double x = kLeftMargin;
    if (options_.leading) {
        options_.leading(
            painter, QRectF(x, (height() - options_.leadingSize) / 2.0, options_.leadingSize, options_.leadingSize));
        x += options_.leadingSize + kChipLeadingGap;
    }
    painter.setFont(labelFont());
    // hovered_ follows the bubble and not the pointer: the label takes the tint when the bubble
    // appears and loses it when the bubble is removed.
    const QColor ink = hovered_ ? ZyContextExtensions::tintColor(this)
                                : options_.textColor.value_or(ZyContextExtensions::color87(this));
    painter.setPen(ink);
    painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, options_.label);
}

void HoverDeleteChip::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    if (hasBubbleEnabled())
        showBubbleSoon();
}

void HoverDeleteChip::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (hasBubbleEnabled())
        hideBubbleSoon();
}

void HoverDeleteChip::cancelTimers()
{
    TimerSource &timers = TimerSource::current();
    if (showTimer_)
        timers.cancel(showTimer_);
    if (hideTimer_)
        timers.cancel(hideTimer_);
    // Id 0 stands for no timer, so a cancelled id is never cancelled again.
    showTimer_ = 0;
    hideTimer_ = 0;
}

void HoverDeleteChip::showBubbleSoon()
{
    cancelTimers();
    showTimer_ = TimerSource::current().start(std::chrono::milliseconds(kShowDelayMs), this, [this] {
        showTimer_ = 0;
        // Returning to the chip while the bubble is up starts this timer again, so there may
        // already be one.
        if (!bubble_)
            insertBubble();
    });
}

void HoverDeleteChip::hideBubbleSoon()
{
    // Also drops a pending show: a pointer that leaves after 80 ms never brings up the bubble.
    cancelTimers();
    hideTimer_ = TimerSource::current().start(std::chrono::milliseconds(kHideDelayMs), this, [this] {
        // Cleared before removeBubble, which calls cancelTimers and would otherwise cancel the
        // timer that is just firing.
        hideTimer_ = 0;
        removeBubble();
    });
}

void HoverDeleteChip::insertBubble()
{
    QWidget *overlay = ZyPopupLayer::areaOf(this);
    if (!overlay)
        overlay = window();
    hovered_ = true;
    update();
    const QSize box = isVisible() ? size() : QSize();
    // mapTo needs the overlay to be an ancestor of the chip.
    const QPoint anchor = mapTo(overlay, QPoint(0, 0));
    // Centres the box on the part right of the left margin. For a chip 59 wide, (59 + 10 - 35) / 2
    // = 17, so the box spans 17 to 52 around the middle of 10 to 59. At 20 down it overlaps the 22
    // high chip, leaving no gap for the pointer to cross.
    const QPoint offset((box.width() + kLeftMargin - HoverDeleteBubble::kSize) / 2, kChipBubbleOffsetY);
    bubble_ = new HoverDeleteBubble(this, overlay);
    // Takes the shadow margin off, so that the painted box and not the widget's corner lands on
    // the offset.
    bubble_->move(anchor + offset - QPoint(kChipBubbleShadowRoom, kChipBubbleShadowRoom));
    bubble_->show();
    bubble_->raise();
}

void HoverDeleteChip::removeBubble()
{
    hovered_ = false;
    cancelTimers();
    if (bubble_) {
        bubble_->hide();
        // Deferred because pressDelete comes here from the bubble's own mouse handler, which must
        // not lose its object while running. The pointer is cleared at once, so a new bubble can
        // be made before the old one is destroyed.
        bubble_->deleteLater();
        bubble_ = nullptr;
    }
    update();
}

void HoverDeleteChip::pressDelete()
{
    // The coroutine takes the action by value, so its frame keeps a copy alive even if the chip
    // goes away while the action is waiting.
    if (options_.onDelete) {
        // The action awaits the page; the bubble goes at once.
        [](DeleteAction action) -> QCoro::Task<> { co_await action(); }(options_.onDelete);
    }
    removeBubble();
}

HoverDeleteBubble::HoverDeleteBubble(HoverDeleteChip *chip, QWidget *overlay)
    : QWidget(overlay)
    , chip_(chip)
{
    setObjectName(QStringLiteral("HoverDeleteBubble"));
    setFixedSize(kSize + 2 * kChipBubbleShadowRoom, kSize + 2 * kChipBubbleShadowRoom);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("delete"));
}

void HoverDeleteBubble::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(kChipBubbleShadowRoom, kChipBubbleShadowRoom, kSize, kSize);
    QPainterPath path;
    path.addRoundedRect(box, 10, 10);
    const bool dark = ZyContextExtensions::isDarkAt(this);
    BoxShadows::paint(
        painter, path,
        BoxShadow {dark ? ColorExt::withSafeOpacity(Qt::white, 0.12) : ColorExt::withSafeOpacity(Qt::black, 0.10),
                   QPointF(0, 0), 8});
    painter.fillPath(path, QColor(0xF4, 0x43, 0x36, 200));
    painter.setPen(QPen(ColorExt::withSafeOpacity(ZyContextExtensions::color87(this), 0.1), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    AppIcons::paint(painter, box, AppIcon::close, Qt::white, 16);
}

void HoverDeleteBubble::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    // The chip can be gone already, since its destructor only schedules the bubble's deletion.
    if (chip_) {
        // Reaching the bubble keeps it: a pending hide is dropped.
        chip_->cancelTimers();
    }
}

void HoverDeleteBubble::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (chip_)
        chip_->hideBubbleSoon();
}

void HoverDeleteBubble::mouseReleaseEvent(QMouseEvent *event)
{
    // The release has to fall inside the widget, so pressing and then sliding off deletes nothing.
    // The shadow margin counts as inside.
    if (event->button() == Qt::LeftButton && chip_ && rect().contains(event->position().toPoint()))
        chip_->pressDelete();
}
