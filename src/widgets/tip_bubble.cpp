/*
 * Opens a bubble beside an anchor widget inside a pop-up layer and keeps it placed, drawn and
 * closable. open() builds both and gives the layer place() as a callback; that picks the side,
 * sets the margins through setDirection() and stores arrowX_. outline() turns this state into the
 * path that paintEvent() draws, so the arrow is only right after a placement. Clicks, the handled
 * keys and the anchor's events all end in close(), which passes the request to the layer.
 */
#include "widgets/tip_bubble.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "widgets/bill_arrow_clipper.h"
#include "widgets/box_shadow.h"
#include "widgets/dialogs/zy_popup_layer.h"
#include "widgets/place_theme.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const BoxShadow kShadow {QColor(0, 0, 0, 10), QPointF(0, 0), 2};

} // namespace

TipBubble *TipBubble::open(QWidget *anchor, QWidget *content, Options options)
{
    // Shown within its window; the window itself may still be unshown, as
    // for a picture of it.
    if (!anchor || !anchor->isVisibleTo(anchor->window())) {
        // The content is taken over even when no bubble opens, so the caller has nothing to free
        // and must not use it after a null result.
        delete content;
        return nullptr;
    }
    ZyPopupLayerOptions layerOptions;
    layerOptions.barrierColor = options.barrier;
    layerOptions.passesClicks = options.passesClicks;
    layerOptions.transitionMs = kFadeInMs;
    layerOptions.closingTransitionMs = kFadeOutMs;
    auto *layer = new ZyPopupLayer(anchor, layerOptions);
    auto *bubble = new TipBubble(anchor, content, options);
    const QPointer<TipBubble> self(bubble);
    // The guarded pointer makes a call after the bubble's end yield an empty rectangle instead of
    // reaching a dead object.
    layer->holdView(bubble, [self](const QSize &area) { return self ? self->place(area) : QRect(); });
    layer->takeFocus(bubble, Qt::PopupFocusReason);
    return bubble;
}

TipBubble::TipBubble(QWidget *anchor, QWidget *content, Options options)
    : anchor_(anchor)
    , content_(content)
    , options_(options)
    , direction_(options.direction)
{
    setFocusPolicy(Qt::StrongFocus);
    // Clicks over the content fall through to the bubble, whose mousePressEvent() closes it.
    content_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(content_);
    // Needs the layout set up above, since it changes that layout's margins.
    setDirection(direction_);
    anchor->installEventFilter(this);
}

ZyPopupLayer *TipBubble::layer() const
{
    return qobject_cast<ZyPopupLayer *>(parentWidget());
}

void TipBubble::setDirection(Options::Direction direction)
{
    direction_ = direction;
    const QMargins room = BoxShadows::room(kShadow);
    const int arrow = int(kArrowHeight);
    // The arrow's height is added on the side facing the anchor: the top when the bubble opens
    // below, the bottom when above. The margins add up to the same either way, so the card size
    // that place() measured before a flip still holds.
    layout()->setContentsMargins(room.left() + kPadding,
                                 room.top() + kPadding + (direction == Options::Direction::down ? arrow : 0),
                                 room.right() + kPadding,
                                 room.bottom() + kPadding + (direction == Options::Direction::up ? arrow : 0));
    layout()->activate();
}

QRect TipBubble::place(const QSize &area)
{
    const ZyPopupLayer *layer = this->layer();
    if (!anchor_ || !layer)
        return geometry();
    const QMargins room = BoxShadows::room(kShadow);
    const QRect anchorRect = layer->rectOf(anchor_);
    // The card alone, without the shadow's room.
    const QSize card = sizeHint() - QSize(room.left() + room.right(), room.top() + room.bottom());
    const int total = card.height() + kAnchorGap;
    // bottom() is the last row inside the rectangle, hence the + 1. In an area 600 high, with an
    // anchor on rows 560 to 579 and a card 60 high, below would end at 580 + 62 = 642, past 592,
    // while above starts at 560 - 62 = 498; a bubble asked to open down then opens up.
    const bool roomBelow = anchorRect.bottom() + 1 + total <= area.height() - kWindowMargin;
    const bool roomAbove = anchorRect.top() - total >= kWindowMargin;
    // Each placement starts from the requested side, so the bubble returns there once it fits;
    // with no room on either side the request stands.
    Options::Direction direction = options_.direction;
    if (direction == Options::Direction::down && !roomBelow && roomAbove)
        direction = Options::Direction::up;
    else if (direction == Options::Direction::up && !roomAbove && roomBelow)
        direction = Options::Direction::down;
    if (direction != direction_)
        setDirection(direction);

    const int centre = anchorRect.center().x();
    // Never below the margin, as clamp needs an upper bound no smaller than the lower one; too
    // wide a card starts at the left margin.
    const int maxLeft = std::max(kWindowMargin, area.width() - kWindowMargin - card.width());
    // With the anchor's centre at 20 and a card 100 wide, 20 - 50 = -30 becomes 8, and the arrow
    // sits 12.5 into the card.
    const int left = std::clamp(centre - card.width() / 2, kWindowMargin, maxLeft);
    const int top = direction == Options::Direction::down ? anchorRect.bottom() + 1 + kAnchorGap
                                                          : anchorRect.top() - kAnchorGap - card.height();
    // The arrow keeps clear of the rounded corners.
    arrowX_ = room.left()
        + std::clamp(double(centre - left) + 0.5, kRadius + kArrowHeight, card.width() - kRadius - kArrowHeight);
    update();
    return QRect(QPoint(left, top), card).marginsAdded(room);
}

QPainterPath TipBubble::outline() const
{
    const QMargins room = BoxShadows::room(kShadow);
    const QRectF card = QRectF(rect()).marginsRemoved(QMarginsF(room));
    const BillArrowClipper shape(kRadius, arrowX_ - card.left(), kArrowHeight);
    QPainterPath path = shape.getClip(card.size());
    // Mirrors the shape for a bubble above its anchor: y becomes height - y, so the top edge lands
    // at the bottom.
    if (direction_ == Options::Direction::up)
        path = QTransform(1, 0, 0, -1, 0, card.height()).map(path);
    return path.translated(card.topLeft());
}

QPainterPath TipBubble::shapePath() const
{
    return outline().translated(pos());
}

QRect TipBubble::bubbleRect() const
{
    return geometry().marginsRemoved(BoxShadows::room(kShadow));
}

bool TipBubble::isClosing() const
{
    const ZyPopupLayer *layer = this->layer();
    return !layer || layer->isClosing();
}

void TipBubble::close()
{
    if (ZyPopupLayer *layer = this->layer())
        layer->close();
}

void TipBubble::finishFade()
{
    ZyPopupLayer *layer = this->layer();
    if (!layer)
        return;
    if (layer->isClosing())
        layer->close(false);
    else
        layer->settleForPreview();
}

void TipBubble::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = outline();
    BoxShadows::paint(painter, shape, kShadow);
    painter.fillPath(shape, standardThemeAt(this).card);
    // The line lies just inside the shape, so the view's edge does not cut
    // it.
    painter.setClipPath(shape);
    painter.setPen(QPen(ZyContextExtensions::color12(this), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}

void TipBubble::mousePressEvent(QMouseEvent *event)
{
    // A click on the bubble closes it too, and goes no further.
    event->accept();
    close();
}

void TipBubble::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        event->accept();
        close();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

bool TipBubble::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // The anchor also gets a hide event when a parent of it is hidden, so that closes the bubble
    // too.
    if (watched == anchor_ && (type == QEvent::Hide || type == QEvent::Move))
        close();
    return QWidget::eventFilter(watched, event);
}
