#include "widgets/pull_down_menu.h"

#include "app/zy_context_extensions.h"
#include "widgets/box_shadow.h"
#include "widgets/dialogs/zy_dialog_route.h"
#include "widgets/dialogs/zy_popup_layer.h"
#include "widgets/divider_line.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Between the button and the menu.
constexpr int kButtonGap = 4;
// The least the menu keeps from the window's top and bottom edges.
constexpr int kVerticalMargin = 8;
constexpr int kFadeInMs = 150;
constexpr int kFadeOutMs = 100;

const BoxShadow kShadow {QColor(0, 0, 0, 40), QPointF(0, 4), 12};

bool takesFocus(const QWidget *widget)
{
    return widget->isVisibleTo(widget->window()) && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus);
}

} // namespace

PullDownMenu *PullDownMenu::open(QWidget *button, const ItemBuilder &itemBuilder, PullDownMenuOptions options)
{
    Q_ASSERT(button);
    auto *menu = new PullDownMenu(std::move(options));
    if (itemBuilder)
        menu->entries_ = itemBuilder(menu);
    menu->arrange(menu->options_.itemsOrder == PullDownMenuItemsOrder::upwards);
    const QMargins room = BoxShadows::room(kShadow);
    ZyPopupLayerOptions layerOptions;
    layerOptions.transitionMs = kFadeInMs;
    layerOptions.closingTransitionMs = kFadeOutMs;
    auto *layer = new ZyPopupLayer(button, layerOptions);
    const QPointer<QWidget> anchor(button);
    layer->holdView(menu, [menu, anchor, room, layer](const QSize &layerSize) {
        const int width = int(std::round(menu->options_.routeTheme.width));
        const QLayout *layout = menu->layout();
        const int outerWidth = width + room.left() + room.right();
        const int outerHeight
            = layout->hasHeightForWidth() ? layout->heightForWidth(outerWidth) : layout->sizeHint().height();
        const QSize card(width, outerHeight - room.top() - room.bottom());
        const QRect buttonRect = anchor ? layer->rectOf(anchor) : QRect();
        bool above = false;
        const QRect placed = placement(buttonRect, card, layerSize, menu->options_.offset, &above);
        const PullDownMenuItemsOrder order = menu->options_.itemsOrder;
        menu->above_ = above;
        menu->arrange(order == PullDownMenuItemsOrder::upwards
                      || (order == PullDownMenuItemsOrder::automatic && above));
        return placed.marginsAdded(room);
    });
    menu->layer_ = layer;
    layer->takeFocus(menu, Qt::PopupFocusReason);
    return menu;
}

PullDownMenu::PullDownMenu(PullDownMenuOptions options)
    : options_(std::move(options))
{
    // The menu holds the keyboard until an arrow key reaches an entry; the
    // Tab key goes round the entries alone.
    setFocusPolicy(Qt::ClickFocus);
    // The arrows walk the entries in the order they show, which turns when
    // the menu opens upwards.
    setZyPopupOwnArrowKeys(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(BoxShadows::room(kShadow));
    outer->setSpacing(0);
    // The entries lie on a body clipped to the card's corners, so that an
    // entry's hover wash keeps to them.
    auto *body = new QWidget(this);
    body_ = body;
    auto *clip = new ZyDialogBoxEffect(body, [body, this] {
        QPainterPath outline;
        const double radius = options_.routeTheme.borderRadius;
        outline.addRoundedRect(QRectF(body->rect()), radius, radius);
        return outline;
    });
    clip->setProgress(1);
    body->setGraphicsEffect(clip);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    outer->addWidget(body);
}

void PullDownMenu::arrange(bool upwards)
{
    // Moving an entry drops its focus: the entries stay put unless their
    // order turns.
    if (arrangedUpwards_ == upwards)
        return;
    arrangedUpwards_ = upwards;
    auto *column = static_cast<QVBoxLayout *>(body_->layout());
    while (QLayoutItem *item = column->takeAt(0)) {
        if (auto *divider = dynamic_cast<DividerLine *>(item->widget()))
            delete divider;
        delete item;
    }
    shownOrder_ = entries_;
    if (upwards)
        std::reverse(shownOrder_.begin(), shownOrder_.end());
    for (qsizetype index = 0; index < shownOrder_.size(); ++index) {
        if (index > 0)
            column->addWidget(new DividerLine);
        shownOrder_[index]->setParent(body_);
        column->addWidget(shownOrder_[index]);
        shownOrder_[index]->show();
    }
}

bool PullDownMenu::isClosing() const
{
    return !layer_ || layer_->isClosing();
}

void PullDownMenu::close()
{
    if (layer_)
        layer_->close();
}

QRect PullDownMenu::placement(const QRect &button, const QSize &menuSize, const QSize &window, int offset, bool *above)
{
    const int roomBelow = window.height() - (button.bottom() + 1 + kButtonGap) - kVerticalMargin;
    const int roomAbove = button.top() - kButtonGap - kVerticalMargin;
    const bool goesAbove = menuSize.height() > roomBelow && roomAbove > roomBelow;
    if (above)
        *above = goesAbove;
    int top = goesAbove ? button.top() - kButtonGap - menuSize.height() : button.bottom() + 1 + kButtonGap;
    top = std::max(kVerticalMargin, std::min(top, window.height() - kVerticalMargin - menuSize.height()));
    // Aligned with the side of the button nearer to the window's edge, so
    // that the menu opens toward the middle.
    const bool onLeftHalf = button.center().x() < window.width() / 2;
    int left = onLeftHalf ? button.left() : button.right() + 1 - menuSize.width();
    left = std::min(left, window.width() - offset - menuSize.width());
    left = std::max(left, offset);
    return QRect(QPoint(left, top), menuSize);
}

QRect PullDownMenu::cardRect() const
{
    return rect().marginsRemoved(BoxShadows::room(kShadow));
}

QColor PullDownMenu::backgroundColor() const
{
    return options_.routeTheme.backgroundColor.value_or(ZyContextExtensions::popupBackgroundColor(this));
}

void PullDownMenu::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card(cardRect());
    const double radius = options_.routeTheme.borderRadius;
    QPainterPath outline;
    outline.addRoundedRect(card, radius, radius);
    BoxShadows::paint(painter, outline, kShadow);
    painter.fillPath(outline, backgroundColor());
}

void PullDownMenu::focusEntry(int step)
{
    // In the order the entries show, each entry's own controls in their tab
    // order.
    QList<QWidget *> targets;
    for (QWidget *entry : shownOrder_) {
        if (takesFocus(entry))
            targets.append(entry);
        for (QWidget *inner = entry->nextInFocusChain(); inner != entry && entry->isAncestorOf(inner);
             inner = inner->nextInFocusChain()) {
            if (takesFocus(inner))
                targets.append(inner);
        }
    }
    if (targets.isEmpty())
        return;
    const qsizetype at = targets.indexOf(focusWidget());
    qsizetype next = 0;
    if (at < 0)
        next = step > 0 ? 0 : targets.size() - 1;
    else
        next = (at + step + targets.size()) % targets.size();
    targets[next]->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

bool PullDownMenu::focusNextPrevChild(bool next)
{
    // The keyboard stays in the menu while it is open.
    focusEntry(next ? 1 : -1);
    return true;
}

void PullDownMenu::mousePressEvent(QMouseEvent *event)
{
    // A press on the menu beside its entries leaves it open.
    event->accept();
}

void PullDownMenu::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) {
        focusEntry(event->key() == Qt::Key_Down ? 1 : -1);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
