/*
 * Opens a card beside a control, keeps it inside the window and paints the arrow that joins the
 * two. The trigger creates a layer and, inside it, an overlay that builds the card; closing goes
 * through the layer, whose closed signal clears the trigger's pointers and tells the listeners.
 * The overlay sizes the card, places it, then picks a side and corrects the overhang in passes run
 * from the event loop. Changes to the content, the control or the layer's area start that settling
 * again. The arrow is worked out afresh from the card and the control at each paint.
 */
#include "widgets/zy_arrow_popup_trigger.h"

#include "app/zy_context_extensions.h"
#include "widgets/dialogs/zy_popup_layer.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The blur of a shadow given as the sigma of a normal blur, in the blur
// radius that BoxShadows speaks (which it turns back into that sigma).
double blurRadiusForSigma(double sigma)
{
    // Undoes sigma = radius * 0.57735 + 0.5: a sigma of 2.5 gives about 3.46, and 0.5 or less
    // gives no blur.
    return std::max(0.0, (sigma - 0.5) / 0.57735);
}

} // namespace

ArrowPainter::ArrowPainter(QColor color, double width, double height, QList<BoxShadow> shadows, bool pointsUp,
                           bool dark)
    : color_(std::move(color))
    , width_(width)
    , height_(height)
    , shadows_(std::move(shadows))
    , pointsUp_(pointsUp)
    , dark_(dark)
{
}

double ArrowPainter::sigma() const
{
    if (shadows_.isEmpty())
        return 2.5;
    // The card's blur of 20 gives 5.6 here and 4.4 in stroke().
    return std::clamp(shadows_.first().blurRadius * 0.28, 1.5, 6.0);
}

double ArrowPainter::stroke() const
{
    if (shadows_.isEmpty())
        return 3;
    return std::clamp(shadows_.first().blurRadius * 0.22, 2.0, 6.0);
}

QColor ArrowPainter::shadowColor() const
{
    if (!shadows_.isEmpty())
        return shadows_.first().color;
    // ARGB values: translucent white on a dark theme, translucent black on a light one.
    return dark_ ? QColor::fromRgba(0x66FFFFFF) : QColor::fromRgba(0x59000000);
}

double ArrowPainter::extent() const
{
    // Half the stroke lies outside the side it follows, and the blur adds to that: 5.6 + 4.4 / 2 =
    // 7.8. The floor of 3 matters for small blurs, where the sum can be as low as 2.5.
    return std::max(sigma() + stroke() / 2, 3.0);
}

void ArrowPainter::paint(QPainter &painter) const
{
    const QPointF tip(width_ / 2, pointsUp_ ? 0 : height_);
    const double baseY = pointsUp_ ? height_ : 0;
    const QPointF baseLeft(0, baseY);
    const QPointF baseRight(width_, baseY);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Only the slanted sides cast a shadow, and none of it falls on the
    // card's side of the base.
    const double reach = extent();
    // With a height of 8 and a reach of 7.8, an upward arrow's shadow shows only above y = 0.2,
    // and a downward one's only below 7.8. The 40 on the other sides leaves room for the blur.
    const QRectF shadowArea = pointsUp_ ? QRectF(QPointF(-40, -40), QPointF(width_ + 40, height_ - reach))
                                        : QRectF(QPointF(-40, reach), QPointF(width_ + 40, height_ + 40));
    // Left open, so the base has no stroke and casts no shadow.
    QPainterPath sides(baseLeft);
    sides.lineTo(tip);
    sides.lineTo(baseRight);
    QPainterPathStroker stroker;
    stroker.setWidth(stroke());
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    painter.setClipRect(shadowArea);
    BoxShadows::paint(painter, stroker.createStroke(sides), BoxShadow {shadowColor(), {}, blurRadiusForSigma(sigma())});
    // The clip has to go before the triangle is filled, or most of it would be cut away.
    painter.setClipping(false);

    // Filled after the shadow, so it covers the part that falls inside the arrow.
    QPainterPath triangle(tip);
    triangle.lineTo(baseLeft);
    triangle.lineTo(baseRight);
    triangle.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color_);
    painter.drawPath(triangle);
    painter.restore();
}

bool ArrowPainter::shouldRepaint(const ArrowPainter &old) const
{
    const auto sameShadows = [](const QList<BoxShadow> &a, const QList<BoxShadow> &b) {
        // Given both ends, std::equal also reports lists of different lengths as unequal.
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const BoxShadow &x, const BoxShadow &y) {
            return x.color == y.color && x.offset == y.offset && x.blurRadius == y.blurRadius;
        });
    };
    return color_ != old.color_ || !sameShadows(shadows_, old.shadows_) || pointsUp_ != old.pointsUp_;
}

ZyArrowPopupTrigger::ZyArrowPopupTrigger(ControlBuilder builder, PopupBuilder arrowPopupBuilder, Options options,
                                         QWidget *parent)
    : QWidget(parent)
    , arrowPopupBuilder_(std::move(arrowPopupBuilder))
    , options_(std::move(options))
{
    setObjectName(QStringLiteral("ZyArrowPopupTrigger"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Calling an empty std::function would throw. Without a control the trigger stays an empty
    // widget, and showPopup() does nothing.
    if (builder) {
        control_ = builder(this, [this] { togglePopup(); });
        if (control_) {
            layout->addWidget(control_);
            // The card points at nothing once its control is gone.
            connect(control_, &QObject::destroyed, this, [this] { dismissRoute(); });
        }
    }
}

ZyArrowPopupTrigger::~ZyArrowPopupTrigger()
{
    // The dismiss callback given to the content points back to this object, so an open card is
    // closed along with it.
    dismissRoute();
}

QColor ZyArrowPopupTrigger::cardColor(const QWidget *place)
{
    return ZyContextExtensions::isDarkAt(place) ? ZyContextExtensions::popupBackgroundColor(place)
                                                : ZyContextExtensions::backgroundColor();
}

BoxShadow ZyArrowPopupTrigger::cardShadow(const QWidget *place)
{
    const QColor color = ZyContextExtensions::isDarkAt(place) ? QColor::fromRgba(0x30FFFFFF) : QColor(0, 0, 0, 0x1F);
    // The arrow takes its colour and blur from this shadow as well, but not the drop of 8.
    return BoxShadow {color, QPointF(0, 8), 20};
}

void ZyArrowPopupTrigger::togglePopup()
{
    if (route_)
        dismissRoute();
    else
        showPopup();
}

void ZyArrowPopupTrigger::dismissRoute()
{
    // Only asks the layer to close. The pointers are cleared in the handler of its closed signal,
    // so a click beside the card and a call from here end in the same way.
    if (route_)
        route_->close();
}

void ZyArrowPopupTrigger::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A control that leaves the screen (its page switched away) takes its
    // card with it rather than leave it pointing at nothing.
    if (!event->spontaneous())
        dismissRoute();
}

void ZyArrowPopupTrigger::showPopup()
{
    if (route_ || !control_)
        return;
    auto *layer = new ZyPopupLayer(this);
    // Set before the overlay is built, so isOpen() already holds while the content's builder runs.
    route_ = layer;
    connect(layer, &ZyPopupLayer::closed, this, [this] {
        // Cleared before the callback and the signal, so that both find the trigger closed.
        route_ = nullptr;
        overlay_ = nullptr;
        if (options_.onClosed)
            options_.onClosed();
        Q_EMIT openChanged(false);
    });
    // Colours and options are read once, at opening; the overlay keeps its own copy.
    ZyArrowPopupOverlay::Look look;
    look.color = cardColor(this);
    look.shadow = cardShadow(this);
    look.padding = options_.popupPadding;
    look.gap = options_.gap;
    look.showArrow = options_.showArrow;
    overlay_ = new ZyArrowPopupOverlay(layer, control_, arrowPopupBuilder_, look, [this] { dismissRoute(); });
    // The keyboard moves into the pop-up, so that Escape and Tab act on it.
    layer->takeFocusInside();
    // Comes after the overlay exists and the focus has moved, so the callback can reach the
    // finished card through overlay().
    if (options_.onOpened)
        options_.onOpened();
    Q_EMIT openChanged(true);
}

ZyArrowPopupOverlay::ZyArrowPopupOverlay(ZyPopupLayer *layer, QWidget *control,
                                         const ZyArrowPopupTrigger::PopupBuilder &builder, const Look &look,
                                         std::function<void()> dismiss)
    : QWidget(layer)
    , control_(control)
    , look_(look)
{
    setObjectName(QStringLiteral("ZyArrowPopupOverlay"));
    // Filling the layer gives the overlay room to paint the shadow and the arrow outside the card.
    setGeometry(layer->rect());
    auto *card = new ZyPopupCard(
        look_.color,
        [](const QSizeF &size) {
            QPainterPath path;
            // paintEvent() uses the same radius for the shadow's shape; the two must change
            // together.
            path.addRoundedRect(QRectF(QPointF(), size), ZyArrowPopupTrigger::kRadius, ZyArrowPopupTrigger::kRadius);
            return path;
        },
        this);
    card->setObjectName(QStringLiteral("ZyArrowPopupCard"));
    card->layout()->setContentsMargins(look_.padding);
    card_ = card;
    if (builder) {
        content_ = builder(card_, std::move(dismiss));
        if (content_)
            card_->layout()->addWidget(content_);
    }
    // From here on, layout requests of the card and moves of the control reach eventFilter(),
    // which settles the card again.
    card_->installEventFilter(this);
    if (control_)
        control_->installEventFilter(this);
    connect(layer, &ZyPopupLayer::areaResized, this, [this] {
        // The geometry goes first because safeArea() is taken from this widget's rectangle.
        // Resetting the count allows a full set of corrections for the new area.
        setGeometry(parentWidget()->rect());
        place();
        shiftPasses_ = 0;
        updatePlacementAndClamp();
    });
    // The size must be known before placing, since the card is centred by its width.
    resizeCard();
    place();
    show();
    // The boxes have their sizes at once here; the first pass need not wait.
    updatePlacementAndClamp();
}

QRectF ZyArrowPopupOverlay::controlRect() const
{
    if (!control_ || control_->window() != window() || control_->size().isEmpty())
        return {};
    // Neither widget need be the other's ancestor, so the point goes up to the shared window and
    // down again. The test above makes sure that they share one.
    const QPoint inWindow = control_->mapTo(control_->window(), QPoint());
    return QRectF(QPointF(mapFrom(window(), inWindow)), QSizeF(control_->size()));
}

double ZyArrowPopupOverlay::arrowAllowance() const
{
    return look_.showArrow ? ZyArrowPopupTrigger::kArrowHeight : 0;
}

QRectF ZyArrowPopupOverlay::safeArea() const
{
    const double margin = ZyArrowPopupTrigger::kWindowMargin;
    // An overlay of 400 x 300 leaves the area from (12, 12) to (388, 288).
    return QRectF(rect()).adjusted(margin, margin, -margin, -margin);
}

QRectF ZyArrowPopupOverlay::arrowRect() const
{
    const QRectF control = controlRect();
    if (!look_.showArrow || control.isEmpty())
        return {};
    const QRectF card(card_->geometry());
    const double width = ZyArrowPopupTrigger::kArrowWidth;
    const double height = ZyArrowPopupTrigger::kArrowHeight;
    double left = control.center().x() - width / 2;
    // The arrow stays on the card's straight edge even where the control
    // lies closer to the window's edge than the card may come.
    const double inset = ZyArrowPopupTrigger::kRadius;
    // Below a width of 14 + 2 * 8 = 30 the bounds would cross, so the arrow stays centred on the
    // control. For a card from 12 to 212 and a control centred at 15, the left edge moves from 8
    // to 20.
    if (card.width() >= width + 2 * inset)
        left = std::clamp(left, card.left() + inset, card.right() - inset - width);
    // The base lies right on the card's edge, so arrow and card join without a gap.
    const double top = placement_ == ZyArrowPopupPlacement::below ? card.top() - height : card.bottom();
    return QRectF(left, top, width, height);
}

ArrowPainter ZyArrowPopupOverlay::arrowPainter() const
{
    return ArrowPainter(look_.color, ZyArrowPopupTrigger::kArrowWidth, ZyArrowPopupTrigger::kArrowHeight,
                        {look_.shadow}, placement_ == ZyArrowPopupPlacement::below,
                        ZyContextExtensions::isDarkAt(this));
}

void ZyArrowPopupOverlay::resizeCard()
{
    // Brings the layout up to date first, so that the hint counts the present content.
    card_->layout()->activate();
    QSize size = card_->sizeHint();
    // The last step turns an invalid hint of -1 into 0.
    size = size.expandedTo(card_->minimumSizeHint()).expandedTo(QSize(0, 0));
    card_->resize(size);
}

void ZyArrowPopupOverlay::place()
{
    const QRectF control = controlRect();
    if (control.isEmpty())
        return;
    const QSizeF size(card_->size());
    const double left = control.center().x() - size.width() / 2 + shift_.x();
    // With a gap of 6 and an arrow of 8 the reach is 14: below a control ending at 100 the card
    // starts at 114; above one starting at 200, a card 120 high starts at 66.
    const double reach = look_.gap + arrowAllowance();
    const double top = placement_ == ZyArrowPopupPlacement::below ? control.bottom() + reach + shift_.y()
                                                                  : control.top() - reach - size.height() + shift_.y();
    card_->move(int(std::lround(left)), int(std::lround(top)));
    // The shadow and the arrow are painted by the overlay, not the card, so moving the card alone
    // would leave them behind.
    update();
}

void ZyArrowPopupOverlay::scheduleLayoutPass()
{
    // Several requests before the next pass become one. The zero timer runs it from the event
    // loop, and a deleted overlay drops it.
    if (passPending_)
        return;
    passPending_ = true;
    QTimer::singleShot(0, this, [this] { updatePlacementAndClamp(); });
}

void ZyArrowPopupOverlay::updatePlacementAndClamp()
{
    // Cleared first, so that this pass can schedule the next.
    passPending_ = false;
    const QRectF control = controlRect();
    const QRectF card(card_->geometry());
    if (control.isEmpty() || card.isEmpty()) {
        // Boxes without a size get up to kMaxRetries further passes; a pass that finds both sizes
        // resets the count.
        if (retries_ < kMaxRetries) {
            ++retries_;
            scheduleLayoutPass();
        }
        return;
    }
    retries_ = 0;
    if (size().isEmpty())
        return;

    const QRectF safe = safeArea();
    // For a card 120 high this is 6 + 8 + 120 = 134. With a safe area from 12 to 288 and a control
    // from 150 to 180, 108 is left below and 138 above, so the card goes above. If neither side
    // fits, the roomier one wins, and a tie goes below.
    const double needed = look_.gap + arrowAllowance() + card.height();
    const double spaceBelow = safe.bottom() - control.bottom();
    const double spaceAbove = control.top() - safe.top();
    ZyArrowPopupPlacement next = ZyArrowPopupPlacement::below;
    if (spaceBelow >= needed)
        next = ZyArrowPopupPlacement::below;
    else if (spaceAbove >= needed)
        next = ZyArrowPopupPlacement::above;
    else
        next = spaceAbove > spaceBelow ? ZyArrowPopupPlacement::above : ZyArrowPopupPlacement::below;
    // The shift belonged to the old side and is dropped; the next pass corrects the new place. The
    // choice rests on the control and the card's height, not on the card's position, so a shift
    // cannot flip it back.
    if (next != placement_) {
        placement_ = next;
        shift_ = {};
        shiftPasses_ = 0;
        place();
        scheduleLayoutPass();
        return;
    }

    // Gives the way back into the range: a card from 350 to 450 with a limit of 388 moves by -62.
    // One larger than the range is aligned with its start, so its left or top edge stays in view.
    const auto correction = [](double start, double end, double low, double high) {
        if (end - start > high - low)
            return low - start;
        if (start < low)
            return low - start;
        if (end > high)
            return high - end;
        return 0.0;
    };
    // std::round takes halves away from zero.
    const double dx = std::round(correction(card.left(), card.right(), safe.left(), safe.right()));
    const double dy = std::round(correction(card.top(), card.bottom(), safe.top(), safe.bottom()));
    // place() rounds to whole pixels, so an overhang of one pixel counts as settled.
    if (std::abs(dx) <= 1 && std::abs(dy) <= 1)
        return;
    if (shiftPasses_ >= kMaxShiftPasses)
        return;
    ++shiftPasses_;
    // Added to the earlier shift, because the card's measured position already contains it.
    shift_ += QPointF(dx, dy);
    place();
    if (shiftPasses_ < kMaxShiftPasses)
        scheduleLayoutPass();
}

void ZyArrowPopupOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath cardShape;
    cardShape.addRoundedRect(QRectF(card_->geometry()), ZyArrowPopupTrigger::kRadius, ZyArrowPopupTrigger::kRadius);
    // The card is a child widget and paints over this, so only the part of the shadow outside it
    // shows.
    BoxShadows::paint(painter, cardShape, look_.shadow);
    const QRectF arrow = arrowRect();
    if (arrow.isEmpty())
        return;
    // ArrowPainter draws from (0, 0), so the origin moves to the arrow's box.
    painter.translate(arrow.topLeft());
    arrowPainter().paint(painter);
}

void ZyArrowPopupOverlay::mousePressEvent(QMouseEvent *event)
{
    // The arrow belongs to the card; everywhere else the layer beneath
    // takes the press and closes the pop-up.
    if (arrowRect().contains(event->position()))
        event->accept();
    else
        event->ignore();
}

bool ZyArrowPopupOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == card_ && event->type() == QEvent::LayoutRequest) {
        // New content can change the card's size, so it is measured before it is centred again; a
        // move of the control needs only the placing.
        resizeCard();
        place();
        shiftPasses_ = 0;
        scheduleLayoutPass();
    } else if (watched == control_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        // The card follows its control.
        place();
        shiftPasses_ = 0;
        scheduleLayoutPass();
    }
    // The event is only observed here; the base class leaves it to go on to the card or the
    // control.
    return QWidget::eventFilter(watched, event);
}

bool ZyArrowPopupTrigger::isOpen() const
{
    // The guarded pointer also turns null when the layer is deleted, so a vanished layer counts as
    // closed.
    return route_ != nullptr;
}
