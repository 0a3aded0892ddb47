/*
 * Opens a card with a pointed tab beside an anchor view and closes it again. show() dismisses a
 * card still up, makes a popup layer, has calculateOffset() place the card, then fills the card
 * from the builder and fits its height to that content. A surface between layer and card paints
 * the shadow. dismiss() clears the shared state before it closes the layer; when the layer goes
 * another way, its closed signal clears it.
 */
#include "widgets/popup_widget.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "widgets/box_shadow.h"
#include "widgets/dialogs/zy_popup_layer.h"

#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QWidgetItem>

#include <algorithm>
#include <cmath>

namespace {

// The shadow of a surface raised by `elevation` in `color`.
BoxShadow raisedShadow(double elevation, QColor color)
{
    if (elevation <= 0)
        return {};
    // The colour's own alpha is replaced, whatever the caller passed. An elevation of 2 gives an
    // offset of about 1.1 downwards and 3 as the last value.
    color.setAlpha(80);
    return BoxShadow {color, QPointF(0, elevation / 1.8), elevation * 1.5};
}

// Covers the layer and paints the card's shadow beneath the card; presses
// beside the card go on to the layer, which closes.
class PopupMenuSurface : public QWidget
{
public:
    PopupMenuSurface(QWidget *layer, const BoxShadow &shadow)
        : QWidget(layer)
        , shadow_(shadow)
    {
        setObjectName(QStringLiteral("PopupMenuSurface"));
        setGeometry(layer->rect());
    }

    void setCard(ZyPopupCard *card) { card_ = card; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!card_)
            return;
        QPainter painter(this);
        BoxShadows::paint(painter, card_->outline().translated(QPointF(card_->pos())), shadow_);
    }
    void mousePressEvent(QMouseEvent *event) override { event->ignore(); }

private:
    BoxShadow shadow_;
    ZyPopupCard *card_ = nullptr;
};

} // namespace

QPainterPath PopupMenuClipper::getClip(const QSizeF &size) const
{
    const double w = size.width();
    const double h = size.height();
    // The box leaves a strip of 6 on the tab's side: a card of 100 by 50 below its anchor has its
    // box from y 6 to 50 and its tip at y 0.
    const QRectF box = isAbove_ ? QRectF(0, 0, w, std::max(0.0, h - kTabHeight))
                                : QRectF(0, kTabHeight, w, std::max(0.0, h - kTabHeight));
    const double base = isAbove_ ? h - kTabHeight : kTabHeight;
    const double tip = isAbove_ ? h : 0;
    // Subtracted, because the offset says how far the card lies to the right of the anchor: with
    // width 100 and offset 20 the tip is at 30.
    const double x = w / 2 - arrowOffset_;
    QPainterPath card;
    card.addRoundedRect(box, kRadius, kRadius);
    QPainterPath tab;
    tab.moveTo(x - kTabHeight, base);
    tab.lineTo(x, tip);
    tab.lineTo(x + kTabHeight, base);
    tab.closeSubpath();
    return card.united(tab);
}

PopupWidget::PopupWidget(QWidget *context, QSizeF size, Builder builder, double elevation,
                         std::optional<QColor> shadowColor)
    : context_(context)
    , size_(size)
    , builder_(std::move(builder))
    , elevation_(elevation)
    , shadowColor_(std::move(shadowColor))
{
}

PopupWidget::~PopupWidget()
{
    dismiss();
}

QRectF PopupWidget::getWidgetGlobalRect(const QWidget *key)
{
    if (!key)
        return {};
    return QRectF(QPointF(key->mapTo(key->window(), QPoint())), QSizeF(key->size()));
}

QColor PopupWidget::background() const
{
    return ZyContextExtensions::popupBackgroundColor(context_);
}

QWidget *PopupWidget::card() const
{
    return isShowing_ ? card_.data() : nullptr;
}

PopupWidget::LayoutP PopupWidget::calculateOffset(const QRectF &anchor, double width, double height,
                                                  const QSizeF &window) const
{
    double left = anchor.center().x() - width / 2;
    if (left < kSideMargin)
        left = kSideMargin;
    // In a window 400 wide, a card of 200 centred on 350 would run from 250 to 450, so it moves
    // left to 400 - 200 - 10 = 190.
    if (left + width > window.width() && left > kSideMargin) {
        const double candidate = window.width() - width - kSideMargin;
        if (candidate > kSideMargin)
            left = candidate;
    }
    const double limit = window.height() - kBottomMargin;
    // In a window 600 high the limit is 550: an anchor from 380 to 400 with a card of 160 would
    // need 566, so the card goes above, at 380 - 160 - 6 = 214.
    bool isAbove = anchor.bottom() + height + kTabRoom > limit;
    // Above an anchor near the top of a low window the card would start
    // outside it; below, where there is more room, it stays in sight.
    if (isAbove && anchor.top() - height - kTabRoom < 0 && window.height() - anchor.bottom() > anchor.top())
        isAbove = false;
    const double top = isAbove ? anchor.top() - height - kTabRoom : anchor.bottom() + kTabRoom;
    return LayoutP {width, QPointF(left, top), anchor, isAbove};
}

void PopupWidget::show(QWidget *anchor)
{
    if (!context_ || !anchor || anchor->window() != context_->window())
        return;
    dismiss();
    ZyPopupLayer::Options options;
    options.closesOnDrag = closesOnDrag_;
    auto *layer = new ZyPopupLayer(context_, options);
    entry_ = layer;
    isShowing_ = true;
    QObject::connect(layer, &ZyPopupLayer::closed, layer, [this, layer] {
        // A layer that is no longer the current one must not clear the state of a newer card. The
        // callback stays outside this check, since dismiss() has already emptied entry_ by then.
        if (entry_ == layer) {
            entry_ = nullptr;
            card_ = nullptr;
            isShowing_ = false;
        }
        if (onClosed_)
            onClosed_();
    });

    const QRectF inWindow = getWidgetGlobalRect(anchor);
    const QRectF anchorRect(QPointF(layer->mapFrom(layer->window(), inWindow.topLeft().toPoint())), inWindow.size());
    const LayoutP placed = calculateOffset(anchorRect, size_.width(), size_.height(), QSizeF(layer->size()));
    isAbove_ = placed.isAbove;

    QColor shadowColor = shadowColor_.value_or(AppTheme::instance().installed().shadow);
    auto *surface = new PopupMenuSurface(layer, raisedShadow(elevation_, shadowColor));
    // Undoes the shift made at the window's edge: a card of 200 at 190 for an anchor centred on
    // 350 gives -60, which puts the tip at 160 in the card, 350 in the layer.
    const PopupMenuClipper clipper(placed.isAbove, placed.width / 2 + placed.position.x() - anchorRect.center().x());
    auto *card = new ZyPopupCard(
        background(), [clipper](const QSizeF &cardSize) { return clipper.getClip(cardSize); }, surface);
    card->setObjectName(QStringLiteral("PopupMenuCard"));
    // The content keeps clear of the tab's side.
    const int room = int(kTabRoom);
    card->layout()->setContentsMargins(0, placed.isAbove ? 0 : room, 0, placed.isAbove ? room : 0);
    // A click on the card where no control takes it closes the card.
    card->setOnEmptyClick([this] { dismiss(); });
    surface->setCard(card);
    card_ = card;
    QWidget *content = builder_ ? builder_(card, [this] { dismiss(); }) : nullptr;
    int contentHeight = 0;
    const int width = int(std::floor(placed.width));
    if (content) {
        card->layout()->addWidget(content);
        const QWidgetItem item(content);
        // Content that wraps is measured at the card's real width, as its plain size hint could be
        // too low or too high.
        contentHeight = item.hasHeightForWidth() ? item.heightForWidth(width) : item.sizeHint().height();
        contentHeight = std::min(contentHeight, int(std::floor(size_.height())));
    }
    // A card whose content is lower than the room it was given still ends
    // at its anchor when it opens above it.
    const double top = placed.isAbove ? anchorRect.top() - contentHeight - kTabRoom : placed.position.y();
    // Above an anchor whose top is 380, content 100 high gives a top of 274 and a height of 106,
    // so the card ends at 380.
    card->setGeometry(int(std::lround(placed.position.x())), int(std::lround(top)), width,
                      contentHeight + int(kTabRoom));
    surface->show();
    layer->takeFocusInside();
}

void PopupWidget::dismiss()
{
    if (!isShowing_)
        return;
    // Cleared before the layer closes, so that a nested call returns at once and the closed
    // handler finds nothing left to reset.
    isShowing_ = false;
    card_ = nullptr;
    QPointer<ZyPopupLayer> layer = entry_;
    entry_ = nullptr;
    if (layer)
        layer->close();
}
