/*
 * Lays a dark veil with two actions over a card and lets at most one card at a time be open. A tap
 * does not open the veil directly: it changes the controller's current card, and the overlays
 * listening to it compare it with their own card and animate towards open or closed. The
 * animations write opacity_ and slideValue_, which placeOverlay turns into geometry together with
 * the measured size. The veil and the action columns read the opacity back from their owner
 * whenever they paint.
 */
#include "widgets/layout_card_overlay.h"

#include "common/translation_service.h"
#include "widgets/app_icons.h"
#include "widgets/styled_font.h"
#include "widgets/zy_gesture_detector.h"

#include <QEasingCurve>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace {

constexpr double kGlyphSize = 20;
constexpr double kLabelGap = 4;
constexpr int kActionPadding = 8;

QEasingCurve easeCurve()
{
    // The standard "ease" timing: a quick start that settles gently.
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.25, 0.1), QPointF(0.25, 1.0), QPointF(1.0, 1.0));
    return curve;
}

// The dark veil, at the overlay's opacity now.
class Veil : public QWidget
{
public:
    Veil(const LayoutCardOverlay *owner, QWidget *parent)
        : QWidget(parent)
        , owner_(owner)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const double opacity = owner_->opacityNow();
        if (opacity <= 0)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), LayoutCardOverlay::kRadius, LayoutCardOverlay::kRadius);
        // The two opacities multiply into the alpha: half faded in, 255 * 0.7 * 0.5 = 89.25 gives
        // 89.
        painter.fillPath(shape, QColor(0, 0, 0, int(std::lround(255 * LayoutCardOverlay::kVeilOpacity * opacity))));
    }

private:
    const LayoutCardOverlay *owner_;
};

// A glyph over its label, in white at the overlay's opacity.
class ActionColumn : public QWidget
{
public:
    ActionColumn(const LayoutCardOverlay *owner, AppIcon icon, QString label)
        : owner_(owner)
        , icon_(icon)
        , label_(std::move(label))
    {
        // Presses pass through to the gesture detector that holds this column.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(sizeHint());
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(labelFont());
        // Rounded up, so that a fraction of a pixel never cuts the label.
        return QSize(int(std::ceil(std::max(kGlyphSize, metrics.horizontalAdvance(label_)))),
                     int(std::ceil(kGlyphSize + kLabelGap + metrics.height())));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        painter.setOpacity(owner_->opacityNow());
        AppIcons::paint(painter, QRectF(0, 0, width(), kGlyphSize), icon_, Qt::white, kGlyphSize);
        painter.setFont(labelFont());
        painter.setPen(Qt::white);
        painter.drawText(QRectF(0, kGlyphSize + kLabelGap, width(), height() - kGlyphSize - kLabelGap),
                         Qt::AlignHCenter | Qt::AlignTop, label_);
    }

private:
    QFont labelFont() const { return styledFont(font(), 10, QFont::DemiBold); }

    const LayoutCardOverlay *owner_;
    AppIcon icon_;
    QString label_;
};

// One half of the veil: its action centred in it.
QWidget *half(ZyGestureDetector *action, QWidget *parent)
{
    // A plain widget ignores mouse presses, so one beside the button travels up to the card's tap
    // area.
    auto *box = new QWidget(parent);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(action, 0, Qt::AlignCenter);
    return box;
}

ZyGestureDetector *actionButton(const LayoutCardOverlay *owner, AppIcon icon, const QString &label,
                                std::function<void()> onTap)
{
    // The padding lies inside the detector, so the button is 8 larger on each side than its glyph
    // and label.
    auto *padded = new QWidget;
    auto *layout = new QVBoxLayout(padded);
    layout->setContentsMargins(kActionPadding, kActionPadding, kActionPadding, kActionPadding);
    layout->addWidget(new ActionColumn(owner, icon, label));
    auto *button = new ZyGestureDetector(padded, std::move(onTap), HitTestBehavior::opaque);
    button->setFocusRingRadius(LayoutCardOverlay::kRadius);
    return button;
}

} // namespace

LayoutCardOverlayController &LayoutCardOverlayController::instance()
{
    // Never deleted, so no overlay can outlive it during shutdown.
    static LayoutCardOverlayController *controller = new LayoutCardOverlayController;
    return *controller;
}

void LayoutCardOverlayController::showOverlay(const Card &card)
{
    current_.set(card);
}

void LayoutCardOverlayController::hideOverlay()
{
    current_.set(nullptr);
}

// The nesting is tapArea_, stack, box_, child. The veil is a second child of stack but in no
// layout, so its place and size come from placeOverlay alone, and it does not influence the card's
// size.
LayoutCardOverlay::LayoutCardOverlay(Card card, QWidget *child, std::function<void()> onExchange,
                                     std::function<void()> onConfig, QWidget *parent)
    : QWidget(parent)
    , card_(std::move(card))
    , child_(child)
    , onExchange_(std::move(onExchange))
    , onConfig_(std::move(onConfig))
    , fade_(new QVariantAnimation(this))
    , slide_(new QVariantAnimation(this))
{
    auto *stack = new QWidget;
    box_ = new QWidget(stack);
    auto *boxLayout = new QVBoxLayout(box_);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->addWidget(child_);
    auto *stackLayout = new QVBoxLayout(stack);
    stackLayout->setContentsMargins(0, 0, 0, 0);
    stackLayout->addWidget(box_);
    box_->installEventFilter(this);

    overlay_ = new Veil(this, stack);
    exchange_ = actionButton(this, AppIcon::swapHoriz, translate(QStringLiteral("替换")), [this] {
        // The copy lives on the stack, so the function stays whole even if running it destroys
        // this overlay.
        const std::function<void()> action = onExchange_;
        showOrHideOverlay();
        if (action)
            action();
    });
    config_ = actionButton(this, AppIcon::settings, translate(QStringLiteral("设置")), [this] {
        const std::function<void()> action = onConfig_;
        showOrHideOverlay();
        if (action)
            action();
    });
    exchangeHalf_ = half(exchange_, overlay_);
    configHalf_ = half(config_, overlay_);
    overlay_->raise();

    tapArea_ = new ZyGestureDetector(
        stack, [this] { showOrHideOverlay(); }, HitTestBehavior::opaque);
    tapArea_->setFocusRingRadius(kRadius);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tapArea_);

    fade_->setDuration(kAnimationMs);
    slide_->setDuration(kAnimationMs);
    // Only the slide is eased; the fade keeps the linear default.
    slide_->setEasingCurve(easeCurve());
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        opacity_ = value.toDouble();
        placeOverlay();
    });
    connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        slideValue_ = value.toDouble();
        placeOverlay();
    });

    LayoutCardOverlayController &controller = LayoutCardOverlayController::instance();
    controller.current().listen(this, [this](const Card &) { refresh(); });
    width_.listen(this, [this](double) { placeOverlay(); });
    height_.listen(this, [this](double) { placeOverlay(); });
    // A card already current (the same card shown again) opens at once.
    if (isShown()) {
        // The box may not have its final size yet. When the layout resizes it, eventFilter
        // measures again, since the card is already shown.
        getWidgetInfo();
        showForPreview();
    }
    placeOverlay();
}

bool LayoutCardOverlay::isShown() const
{
    // Without the test for null, an overlay that has no card would count as open whenever no card
    // is current.
    return card_ && LayoutCardOverlayController::instance().current().get() == card_;
}

double LayoutCardOverlay::opacityNow() const
{
    return opacity_;
}

double LayoutCardOverlay::slideNow() const
{
    return slideValue_;
}

void LayoutCardOverlay::getWidgetInfo()
{
    width_.set(box_->width());
    height_.set(box_->height());
}

void LayoutCardOverlay::showOrHideOverlay()
{
    // Measured before the controller changes, because that change leads to refresh, which places
    // the veil by this size.
    getWidgetInfo();
    LayoutCardOverlayController &controller = LayoutCardOverlayController::instance();
    if (isShown())
        controller.hideOverlay();
    else
        controller.showOverlay(card_);
}

void LayoutCardOverlay::refresh()
{
    const double goal = isShown() ? 1.0 : 0.0;
    const auto animate = [goal](QVariantAnimation *animation, double now) {
        animation->stop();
        // Already at the goal: the animation stays stopped. The exact comparison works because a
        // finished run ends on the goal itself.
        if (now == goal)
            return;
        animation->setStartValue(now);
        animation->setEndValue(goal);
        animation->start();
    };
    animate(fade_, opacity_);
    animate(slide_, slideValue_);
    placeOverlay();
}

void LayoutCardOverlay::showForPreview(double progress)
{
    fade_->stop();
    slide_->stop();
    opacity_ = std::clamp(progress, 0.0, 1.0);
    // The slide is put where its curve would have it at that moment, so a held picture matches a
    // frame of the running animation.
    slideValue_ = slide_->easingCurve().valueForProgress(opacity_);
    placeOverlay();
}

// Turns the measured size and the slide into geometry. With width 200 and slide 0.25, the hidden
// share is 0.75: the left half stands at -75 and the right one at 100 + 75 = 175. Both are
// children of the veil, which clips what lies beyond its edges.
void LayoutCardOverlay::placeOverlay()
{
    const int width = int(std::lround(width_.get()));
    const int height = int(std::lround(height_.get()));
    overlay_->setGeometry(0, 0, width, height);
    const double halfWidth = width / 2.0;
    const double hiddenShare = 1.0 - slideNow();
    // Rounding up leaves no gap at odd widths: at 201, fully shown, the left half covers 0 to 101
    // and the right one starts at 101.
    exchangeHalf_->setGeometry(int(std::lround(-halfWidth * hiddenShare)), 0, int(std::ceil(halfWidth)), height);
    configHalf_->setGeometry(int(std::lround(halfWidth + halfWidth * hiddenShare)), 0, int(std::ceil(halfWidth)),
                             height);
    // Hidden, the actions leave the keyboard's way.
    const bool reachable = isShown() || opacityNow() > 0;
    exchangeHalf_->setVisible(reachable);
    configHalf_->setVisible(reachable);
    overlay_->update();
    exchangeHalf_->update();
    configHalf_->update();
}

void LayoutCardOverlay::keyPressEvent(QKeyEvent *event)
{
    // With the veil closed, Escape goes on to the base class, so a surrounding dialog can still
    // use it.
    if (event->key() == Qt::Key_Escape && isShown()) {
        event->accept();
        LayoutCardOverlayController::instance().hideOverlay();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool LayoutCardOverlay::eventFilter(QObject *watched, QEvent *event)
{
    // An open veil follows the card when the window resizes it.
    if (watched == box_ && event->type() == QEvent::Resize && (isShown() || opacity_ > 0))
        getWidgetInfo();
    // The event is only watched, not swallowed: box_ still handles its own resize.
    return QWidget::eventFilter(watched, event);
}
