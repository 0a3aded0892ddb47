#include "widgets/dialogs/zy_popup_layer.h"

#include "widgets/dialogs/zy_dialog_route.h"

#include "app/toast_overlay.h"
#include "app/zy_context_extensions.h"
#include "widgets/zy_tap_surface.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace {

// Where the pop-ups of the window of `context` live: beside the dialogs, in
// the root view that also carries the toasts when it is this window's.
QWidget *layerParent(const QWidget *context)
{
    QWidget *window = context->window();
    QWidget *root = overlayHost();
    return root && root->window() == window ? root : window;
}

constexpr char kOwnArrowKeysProperty[] = "zyPopupOwnArrowKeys";

bool isPlainKey(const QKeyEvent *event)
{
    return (event->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier)) == Qt::NoModifier;
}

} // namespace

ZyPopupCard::ZyPopupCard(const QColor &color, Outline outline, QWidget *parent)
    : QWidget(parent)
    , color_(color)
    , outline_(std::move(outline))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    auto *clip = new ZyDialogBoxEffect(this, [this] { return this->outline(); });
    clip->setProgress(1);
    setGraphicsEffect(clip);
}

QPainterPath ZyPopupCard::outline() const
{
    return outline_ ? outline_(QSizeF(size())) : QPainterPath();
}

void ZyPopupCard::setOutline(Outline outline)
{
    outline_ = std::move(outline);
    update();
}

void ZyPopupCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color_);
    painter.drawPath(outline());
}

void ZyPopupCard::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    pressed_ = true;
}

void ZyPopupCard::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    const bool wasClick = pressed_ && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (wasClick && onEmptyClick_)
        onEmptyClick_();
}

ZyPopupLayer::ZyPopupLayer(const QWidget *context, Options options)
    : QWidget(layerParent(context))
    , options_(std::move(options))
    , motion_(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("ZyPopupLayer"));
    QWidget *root = parentWidget();
    focusBefore_ = root->window()->focusWidget();
    if (const auto *control = qobject_cast<const ZyTapSurface *>(focusBefore_.data()))
        openedByKeyboard_ = control->showsFocus();
    // The pop-up keeps the appearance of the place it was opened from, also
    // where that place forces one of its own.
    if (ZyContextExtensions::isDarkAt(context) != ZyContextExtensions::isDarkAt(root))
        ZyContextExtensions::setPlaceDark(this, ZyContextExtensions::isDarkAt(context));

    motion_->setEasingCurve(QEasingCurve::Linear);
    connect(motion_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        transition_ = value.toDouble();
        update();
        fadeHeldView();
        Q_EMIT transitionChanged(transition_);
    });
    connect(motion_, &QVariantAnimation::finished, this, [this] {
        if (isClosing_)
            leave();
    });

    if (options_.passesClicks)
        setAttribute(Qt::WA_TransparentForMouseEvents);
    root->installEventFilter(this);
    // The keyboard's arrow keys and the start of drags are watched before
    // the views inside take them.
    qApp->installEventFilter(this);
    setGeometry(root->rect());
    show();
    raise();
    animateTo(1);
}

ZyPopupLayer::~ZyPopupLayer()
{
    qApp->removeEventFilter(this);
    if (!isClosing_) {
        // The window goes with the pop-up still open: whoever opened it
        // learns that it closed, without any focus moving in a window that
        // is being torn down.
        isClosing_ = true;
        Q_EMIT closed();
    }
}

ZyPopupLayer *ZyPopupLayer::containing(const QWidget *inside)
{
    for (const QWidget *widget = inside; widget; widget = widget->parentWidget()) {
        if (auto *layer = qobject_cast<ZyPopupLayer *>(const_cast<QWidget *>(widget)))
            return layer->isClosing() ? nullptr : layer;
    }
    return nullptr;
}

QWidget *ZyPopupLayer::areaOf(const QWidget *context)
{
    return context ? layerParent(context) : nullptr;
}

QList<ZyPopupLayer *> ZyPopupLayer::openOver(const QWidget *context)
{
    QList<ZyPopupLayer *> open;
    if (!context)
        return open;
    for (ZyPopupLayer *layer : layerParent(context)->findChildren<ZyPopupLayer *>(Qt::FindDirectChildrenOnly)) {
        if (!layer->isClosing())
            open.append(layer);
    }
    return open;
}

bool ZyPopupLayer::isSettled() const
{
    return motion_->state() != QAbstractAnimation::Running;
}

void ZyPopupLayer::close(bool animated)
{
    if (isClosing_)
        return;
    isClosing_ = true;
    qApp->removeEventFilter(this);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    restoreFocus();
    Q_EMIT closed();
    if (animated) {
        animateTo(0);
    } else {
        motion_->stop();
        leave();
    }
}

void ZyPopupLayer::leave()
{
    hide();
    // Deleted from the event loop's next turn, wherever the close came from.
    QTimer::singleShot(0, this, &QObject::deleteLater);
}

void ZyPopupLayer::restoreFocus()
{
    QWidget *focus = window()->focusWidget();
    const bool focusInside = !focus || focus == this || isAncestorOf(focus);
    if (!focusInside)
        return;
    clearFocus();
    if (focus && focus != this)
        focus->clearFocus();
    // The focus comes back as it showed before: a control that the keyboard
    // had reached shows its focus again, one that was clicked does not.
    if (focusBefore_ && focusBefore_->isVisible() && focusBefore_->isEnabled())
        focusBefore_->setFocus(openedByKeyboard_ ? Qt::TabFocusReason : Qt::PopupFocusReason);
}

void ZyPopupLayer::takeFocus(QWidget *widget, Qt::FocusReason reason)
{
    if (isClosing_)
        return;
    if (widget && isAncestorOf(widget))
        widget->setFocus(reason);
    else
        setFocus(Qt::PopupFocusReason);
}

void ZyPopupLayer::takeFocusInside()
{
    // A view that took the keyboard for itself as it came up (a search
    // field) keeps it, however the pop-up was opened.
    const QWidget *focus = window()->focusWidget();
    if (!isClosing_ && focus && focus != this && isAncestorOf(focus))
        return;
    const QList<QWidget *> controls = focusableControls();
    if (openedByKeyboard_ && !controls.isEmpty())
        takeFocus(controls.first(), Qt::TabFocusReason);
    else
        takeFocus();
}

void ZyPopupLayer::settleForPreview()
{
    motion_->stop();
    transition_ = 1;
    update();
    fadeHeldView();
    Q_EMIT transitionChanged(transition_);
}

void ZyPopupLayer::animateTo(double transition)
{
    motion_->stop();
    const int duration
        = isClosing_ && options_.closingTransitionMs ? *options_.closingTransitionMs : options_.transitionMs;
    if (duration <= 0) {
        transition_ = transition;
        update();
        fadeHeldView();
        Q_EMIT transitionChanged(transition_);
        if (isClosing_)
            leave();
        return;
    }
    motion_->setStartValue(transition_);
    motion_->setEndValue(transition);
    motion_->setDuration(std::max(1, int(std::lround(duration * std::abs(transition - transition_)))));
    motion_->start();
}

void ZyPopupLayer::holdView(QWidget *view, Placement place)
{
    Q_ASSERT(view && !heldView_);
    heldView_ = view;
    place_ = std::move(place);
    view->setParent(this);
    placeHeldView();
    view->show();
    fadeHeldView();
}

void ZyPopupLayer::placeHeldView()
{
    if (heldView_ && place_)
        heldView_->setGeometry(place_(size()));
}

QRect ZyPopupLayer::rectOf(const QWidget *widget) const
{
    const QWidget *window = this->window();
    return QRect(widget->mapTo(window, QPoint(0, 0)) - mapTo(window, QPoint(0, 0)), widget->size());
}

void ZyPopupLayer::fadeHeldView()
{
    if (!heldView_)
        return;
    // The whole layer fades, barrier and view together, so the view itself
    // paints as it is. Shown in full it paints directly, not through a
    // picture of it.
    if (transition_ >= 1) {
        if (heldFade_) {
            setGraphicsEffect(nullptr);
            repaintOpaqueDescendants(this);
        }
        return;
    }
    if (!heldFade_) {
        heldFade_ = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(heldFade_);
    }
    heldFade_->setOpacity(transition_);
    repaintOpaqueDescendants(this);
}

QList<QWidget *> ZyPopupLayer::focusableControls() const
{
    return tabChainInside(this);
}

void ZyPopupLayer::stepFocus(bool forward, Qt::FocusReason reason)
{
    focusAround(focusableControls(), forward, reason);
}

bool ZyPopupLayer::walksOwnArrowKeys(const QWidget *widget) const
{
    for (const QWidget *up = widget; up && up != this; up = up->parentWidget()) {
        if (up->property(kOwnArrowKeysProperty).toBool())
            return true;
    }
    return false;
}

bool ZyPopupLayer::isOwnWidget(const QObject *object) const
{
    const auto *widget = qobject_cast<const QWidget *>(object);
    return widget && (widget == this || isAncestorOf(widget));
}

void ZyPopupLayer::paintEvent(QPaintEvent *)
{
    if (options_.barrierColor.alpha() == 0)
        return;
    QPainter painter(this);
    QColor barrier = options_.barrierColor;
    // With a held view the layer's own fade covers the barrier.
    if (!heldView_)
        barrier.setAlphaF(barrier.alphaF() * float(transition_));
    painter.fillRect(rect(), barrier);
}

void ZyPopupLayer::mousePressEvent(QMouseEvent *event)
{
    // Nothing beneath the pop-up takes a press while it is open.
    event->accept();
    pressStartedHere_ = true;
}

void ZyPopupLayer::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    const bool wasClick = pressStartedHere_ && rect().contains(event->position().toPoint());
    pressStartedHere_ = false;
    if (wasClick)
        close();
}

void ZyPopupLayer::wheelEvent(QWheelEvent *event)
{
    // The page beneath does not scroll away from under its pop-up.
    event->accept();
}

void ZyPopupLayer::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && isPlainKey(event)) {
        event->accept();
        close();
        return;
    }
    // Keys nothing inside took stop here, away from the page beneath.
    event->accept();
}

bool ZyPopupLayer::focusNextPrevChild(bool next)
{
    // Tab goes round the pop-up's own controls, never to the page beneath.
    stepFocus(next, next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool ZyPopupLayer::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Resize:
        if (watched == parent()) {
            setGeometry(parentWidget()->rect());
            placeHeldView();
            Q_EMIT areaResized();
        }
        break;
    case QEvent::KeyPress: {
        // The arrow keys step from one tappable control to the next, as in
        // a menu; views that use them themselves (text fields, sliders)
        // keep them. Lists inside would otherwise scroll instead.
        auto *key = static_cast<QKeyEvent *>(event);
        if (options_.passesClicks && !isClosing_ && isOwnWidget(watched)) {
            close();
            return true;
        }
        const bool steps = key->key() == Qt::Key_Down || key->key() == Qt::Key_Up;
        const bool jumps = key->key() == Qt::Key_Home || key->key() == Qt::Key_End;
        if (isClosing_ || (!steps && !jumps) || !isPlainKey(key) || watched != QApplication::focusWidget()
            || !isOwnWidget(watched))
            break;
        if (watched != this && !qobject_cast<ZyTapSurface *>(watched))
            break;
        if (steps && walksOwnArrowKeys(static_cast<QWidget *>(watched)))
            break;
        if (steps) {
            stepFocus(key->key() == Qt::Key_Down, Qt::TabFocusReason);
        } else {
            const QList<QWidget *> controls = focusableControls();
            if (!controls.isEmpty())
                (key->key() == Qt::Key_Home ? controls.first() : controls.last())->setFocus(Qt::TabFocusReason);
        }
        return true;
    }
    case QEvent::MouseButtonPress:
        if (options_.passesClicks && !isClosing_ && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == window()) {
            close();
            break;
        }
        if (options_.closesOnDrag && isOwnWidget(watched)) {
            dragWatched_ = true;
            dragOrigin_ = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        }
        break;
    case QEvent::MouseMove: {
        auto *move = static_cast<QMouseEvent *>(event);
        if (dragWatched_ && move->buttons() != Qt::NoButton
            && (move->globalPosition().toPoint() - dragOrigin_).manhattanLength()
                >= QApplication::startDragDistance()) {
            dragWatched_ = false;
            close();
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        dragWatched_ = false;
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void setZyPopupOwnArrowKeys(QWidget *view)
{
    view->setProperty(kOwnArrowKeysProperty, true);
}
