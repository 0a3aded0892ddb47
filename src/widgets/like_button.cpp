/*
 * Draws a heart with a count that can be toggled by a tap, with a burst when it becomes liked and
 * a rolling figure when the count changes. A tap updates the state, starts the animations and then
 * reports the new state, whereas the setters change it quietly. The burst reaches beyond the
 * button, so it is painted by a layer on the window that exists while the burst runs. Painting and
 * measuring are static functions of a Look, so both use the same sizes.
 */
#include "widgets/like_button.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "widgets/animation/animation_controller.h"
#include "widgets/app_icons.h"
#include "widgets/focus_ring.h"
#include "widgets/host_overlay.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kCountTextSize = 14;
constexpr double kGapRight = 4;
constexpr double kGapBelow = 2;
// Room around the heart for its overshoot while it pops back in.
constexpr double kHeartBoxFactor = 1.25;
constexpr int kSparkCount = 7;
// Room at the sides for the focus ring.
constexpr double kSidePad = 3;

// The burst's colours: the ring turns from deep orange to amber, the sparks
// alternate amber and orange, as on a lit fuse.
const QColor kRingStart = QColor::fromRgba(0xFFFF5722);
const QColor kRingEnd = QColor::fromRgba(0xFFFFC107);
const QColor kSparkPrimary = QColor::fromRgba(0xFFFFC107);
const QColor kSparkSecondary = QColor::fromRgba(0xFFFF9800);

double likeClamp01(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

// The part of [from, to] that `t` has covered, 0 to 1.
double likePhase(double t, double from, double to)
{
    // With 0.35 to 0.7, a t of 0.525 gives 0.5. The two ends must differ, or this divides by zero.
    return likeClamp01((t - from) / (to - from));
}

double likeEaseOut(double t)
{
    return 1 - (1 - t) * (1 - t);
}

// Runs from 0 to 1 but passes 1 on the way, peaking near 1.1 at about t = 0.58 before it settles.
double likeEaseOutBack(double t)
{
    constexpr double overshoot = 1.70158;
    const double u = t - 1;
    return 1 + (overshoot + 1) * u * u * u + overshoot * u * u;
}

QColor likeMix(const QColor &from, const QColor &to, double t)
{
    // Alpha is not mixed: the result is opaque.
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t,
                            from.greenF() + (to.greenF() - from.greenF()) * t,
                            from.blueF() + (to.blueF() - from.blueF()) * t);
}

} // namespace

// Draws the ring and the sparks of the button's burst above everything in
// the window; it lets every press through.
class LikeBurstLayer : public HostOverlay
{
public:
    LikeBurstLayer(QWidget *window, LikeButton *button)
        : HostOverlay(window)
        , button_(button)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The layer belongs to the window, so the button may be gone before it.
        if (!button_)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Mapped anew at each paint, so the burst stays on the heart when the button moves.
        button_->paintBurst(painter, QPointF(button_->mapTo(host(), button_->heartRect().center().toPoint())));
    }

private:
    QPointer<LikeButton> button_;
};

LikeButton::LikeButton(QWidget *parent)
    : ZyTapSurface(WithoutAction::inert, parent)
    , burst_(new AnimationController(std::chrono::milliseconds(kBurstMs), this))
    , countChange_(new AnimationController(std::chrono::milliseconds(kCountMs), this))
{
    // The heart's own burst is the feedback of a like.
    setPlaysClickSound(false);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(translate(QStringLiteral("收藏")));
    setOnTap([this] { toggleByTap(); });
    connect(burst_, &AnimationController::valueChanged, this, [this] {
        update();
        if (burstLayer_)
            burstLayer_->update();
    });
    connect(burst_, &AnimationController::statusChanged, this, [this](AnimationController::Status status) {
        if (status == AnimationController::Status::completed)
            stopBurst();
    });
    connect(countChange_, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&TranslationService::instance(), &TranslationService::localeChanged, this, [this] {
        setAccessibleName(translate(QStringLiteral("收藏")));
        // The word shown for a count of 0 changes its width with the language.
        updateGeometry();
        update();
    });
}

LikeButton::~LikeButton()
{
    // The layer is a child of the window, so it would not go with the button by itself.
    delete burstLayer_;
}

void LikeButton::setLiked(bool liked)
{
    // Comes before the comparison, so a burst is ended even when the button is already not liked.
    if (!liked)
        stopBurst();
    if (liked_ == liked)
        return;
    liked_ = liked;
    update();
}

void LikeButton::setCount(int count)
{
    count = std::max(0, count);
    // An equal count returns before the roll is touched, so a page that sets the count a tap has
    // just produced does not cut the animation short.
    if (count_ == count)
        return;
    // Ends a roll under way; with both counts equal, the new figure stands at once.
    countChange_->setValue(1);
    count_ = count;
    previousCount_ = count;
    updateGeometry();
    update();
}

void LikeButton::setIconSize(int px)
{
    iconSize_ = std::max(1, px);
    updateGeometry();
    update();
}

void LikeButton::setCountPlacement(CountPlacement placement)
{
    placement_ = placement;
    updateGeometry();
    update();
}

QString LikeButton::textOf(int count)
{
    return count == 0 ? translate(QStringLiteral("收藏")) : QString::number(count);
}

QString LikeButton::countText() const
{
    return textOf(count_);
}

bool LikeButton::isBursting() const
{
    return burst_->isAnimating();
}

std::optional<double> LikeButton::burstProgress() const
{
    // A held preview wins over a running animation.
    if (previewBurst_)
        return previewBurst_;
    if (burst_->isAnimating())
        return burst_->value();
    return std::nullopt;
}

void LikeButton::showBurstForPreview(double progress)
{
    liked_ = true;
    previewBurst_ = likeClamp01(progress);
    if (!burstLayer_ && window() != this)
        burstLayer_ = new LikeBurstLayer(window(), this);
    update();
}

bool LikeButton::isCountChanging() const
{
    return countChange_->isAnimating();
}

QColor LikeButton::heartColor() const
{
    return liked_ ? AppTheme::googleRed() : ZyContextExtensions::color70(this);
}

void LikeButton::toggleByTap()
{
    previousCount_ = count_;
    liked_ = !liked_;
    // Unliking at 0 stays at 0, and then the count does not roll.
    count_ = liked_ ? count_ + 1 : std::max(0, count_ - 1);
    updateGeometry();
    if (count_ != previousCount_)
        countChange_->forward(0);
    if (liked_)
        startBurst();
    else
        stopBurst();
    update();
    // Sent last, when state and animations are settled, so a receiver may call the setters and
    // have the final word.
    Q_EMIT toggled(liked_);
}

void LikeButton::startBurst()
{
    // A button that is its own window has nothing to lay the layer on; paintEvent then draws the
    // burst within the button.
    if (!burstLayer_ && window() != this)
        burstLayer_ = new LikeBurstLayer(window(), this);
    if (burstLayer_)
        burstLayer_->show();
    burst_->forward(0);
}

void LikeButton::stopBurst()
{
    // Moves a burst that is cut short to its end, so burstProgress no longer reports it.
    if (burst_->isAnimating())
        burst_->setValue(1);
    // Deleted later because this can run inside a signal of the animation that drives the layer.
    // The pointer is cleared at once, so the next like makes a new layer.
    if (burstLayer_)
        burstLayer_->deleteLater();
    burstLayer_ = nullptr;
    update();
}

QFont LikeButton::countFont(const QFont &base, const QString &text)
{
    QFont font = base;
    font.setPixelSize(int(kCountTextSize));
    // Figures are bold, the word shown for 0 is not, so a text must be measured with the font made
    // for it.
    font.setBold(text != translate(QStringLiteral("收藏")));
    return font;
}

QSizeF LikeButton::countSize(const QFont &base, const QString &text)
{
    const QFontMetricsF metrics(countFont(base, text));
    return QSizeF(metrics.horizontalAdvance(text), metrics.height());
}

LikeButton::Look LikeButton::look() const
{
    return {liked_, count_, previousCount_, iconSize_, placement_, showsFocus()};
}

// For an icon of 24 the box is 24 * 1.25 = 30 wide and high, and the icon is centred in it. With
// the count below, heart and text are centred as one block.
QRectF LikeButton::heartRectIn(const QSizeF &size, const Look &look, const QFont &font)
{
    const double side = std::ceil(look.iconSize * kHeartBoxFactor);
    const QSizeF text = countSize(font, textOf(look.count));
    if (look.placement == CountPlacement::right)
        return QRectF(kSidePad, (size.height() - side) / 2, side, side);
    const double top = (size.height() - side - kGapBelow - text.height()) / 2;
    // In a button too low for both, the heart keeps to the top edge and the text is what runs
    // over.
    return QRectF((size.width() - side) / 2, std::max(0.0, top), side, side);
}

QRectF LikeButton::countRectIn(const QSizeF &size, const Look &look, const QFont &font)
{
    const QRectF heart = heartRectIn(size, look, font);
    const QSizeF text = countSize(font, textOf(look.count));
    if (look.placement == CountPlacement::right)
        return QRectF(heart.right() + kGapRight, (size.height() - text.height()) / 2, text.width(), text.height());
    return QRectF((size.width() - text.width()) / 2, heart.bottom() + kGapBelow, text.width(), text.height());
}

QRectF LikeButton::heartRect() const
{
    return heartRectIn(QSizeF(size()), look(), font());
}

QRectF LikeButton::countRect() const
{
    return countRectIn(QSizeF(size()), look(), font());
}

// Must add up the same parts as heartRectIn and countRectIn. With an icon of 24 and a text of 20
// by 17, the count at the right gives 3 + 30 + 4 + 20 + 3 = 60 by 30; below, it gives 36 by 30 + 2
// + 17 = 49.
QSize LikeButton::sizeFor(const Look &look, const QFont &font)
{
    const double side = std::ceil(look.iconSize * kHeartBoxFactor);
    const QSizeF text = countSize(font, textOf(look.count));
    if (look.placement == CountPlacement::right)
        return QSize(int(std::ceil(2 * kSidePad + side + kGapRight + text.width())),
                     int(std::ceil(std::max(side, text.height()))));
    return QSize(int(std::ceil(2 * kSidePad + std::max(side, text.width()))),
                 int(std::ceil(side + kGapBelow + text.height())));
}

QSize LikeButton::sizeHint() const
{
    return sizeFor(look(), font());
}

// Uses the factors of paintBurst and must change with them. An icon of 24 gives 31.2 + 2.16 + 1 =
// 34.36; the sparks stay within it, as they have shrunk to nothing at their farthest point.
double LikeButton::burstReach(int iconSize)
{
    // The sparks' farthest travel and their largest radius.
    return iconSize * (0.55 + 0.75) + iconSize * 0.09 + 1;
}

void LikeButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const double v = countChange_->isAnimating() ? countChange_->value() : 1.0;
    // While a layer exists it draws the burst, so the button leaves it out rather than painting it
    // twice.
    paint(&painter, QRectF(rect()), look(), burstProgress(), v, this, !burstLayer_);
}

void LikeButton::paint(QPainter *painter, const QRectF &rect, const Look &look, std::optional<double> burst,
                       double count, const QWidget *place, bool withBurst)
{
    painter->save();
    painter->translate(rect.topLeft());
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    const QSizeF size = rect.size();
    const QFont base = place ? place->font() : QFont();

    // The heart shrinks to a seed at the burst's start and pops back in as
    // the ring opens.
    const double t = burst.value_or(1.0);
    double scale = 1;
    // Without a burst the scale stays 1. During one it is 0.2 until t = 0.35, rises to about 1.08
    // through the overshoot and is back at 1 from t = 0.7.
    if (burst)
        scale = t < 0.35 ? 0.2 : 0.2 + 0.8 * likeEaseOutBack(likePhase(t, 0.35, 0.7));
    const QColor heartColor = look.liked ? AppTheme::googleRed() : ZyContextExtensions::color70(place);
    const QRectF heart = heartRectIn(size, look, base);
    painter->save();
    // Moving the centre to the origin and back makes the heart scale about its own middle instead
    // of the corner.
    painter->translate(heart.center());
    painter->scale(scale, scale);
    painter->translate(-heart.center());
    AppIcons::paint(*painter, heart, look.liked ? AppIcon::favorite : AppIcon::favoriteBorder, heartColor,
                    look.iconSize);
    painter->restore();
    if (withBurst && burst)
        paintBurst(*painter, heart.center(), look.iconSize, *burst);

    // The count rolls: the new figure comes up from below when it grew,
    // down from above when it fell, and pushes the old one out.
    const QRectF box = countRectIn(size, look, base);
    const double v = count < 1 ? likeEaseOut(count) : 1.0;
    painter->save();
    // Cuts the rolling figures at the top and bottom of the box. The sides are wider because the
    // old figure can be longer than the new one.
    painter->setClipRect(box.adjusted(-kGapRight, 0, size.width(), 0));
    // Equal counts take the upward direction, which has no effect once v is 1.
    const double direction = look.count >= look.previousCount ? 1 : -1;
    auto drawText = [&](const QString &text, double offset, double opacity) {
        if (opacity <= 0)
            return;
        painter->setOpacity(opacity);
        painter->setFont(countFont(base, text));
        painter->setPen(heartColor);
        const QSizeF textSize = countSize(base, text);
        const double x = look.placement == CountPlacement::right ? box.left() : (size.width() - textSize.width()) / 2;
        painter->drawText(QRectF(x, box.top() + offset, textSize.width(), textSize.height()), Qt::AlignCenter, text);
    };
    // From 5 to 6 at v = 0.25 in a box 20 high, the 5 stands 5 above its place at opacity 0.75 and
    // the 6 stands 15 below at 0.25.
    if (v < 1)
        drawText(textOf(look.previousCount), -direction * v * box.height(), 1 - v);
    drawText(textOf(look.count), direction * (1 - v) * box.height(), v);
    painter->restore();

    if (look.focused) {
        QPainterPath outline;
        outline.addRoundedRect(QRectF(QPointF(), size).adjusted(1, 1, -1, -1), 4, 4);
        FocusRing::paint(*painter, outline, place);
    }
    painter->restore();
}

void LikeButton::paintBurst(QPainter &painter, const QPointF &centre) const
{
    if (const std::optional<double> progress = burstProgress())
        paintBurst(painter, centre, iconSize_, *progress);
}

void LikeButton::paintBurst(QPainter &painter, const QPointF &centre, int iconSize, double t)
{
    const double reach = iconSize * 0.8;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    // The ring: fills out to its reach, then its hole opens until it is gone.
    const double outer = reach * likeEaseOut(likePhase(t, 0, 0.3));
    // For an icon of 24 the ring is full at 19.2 from t = 0.3. At 0.35 the hole is half as wide,
    // 9.6, and at 0.5 it equals the ring, so nothing is drawn from then on.
    const double inner = outer * likePhase(t, 0.2, 0.5);
    if (outer > inner) {
        QPainterPath ring;
        ring.addEllipse(centre, outer, outer);
        QPainterPath hole;
        hole.addEllipse(centre, inner, inner);
        painter.setBrush(likeMix(kRingStart, kRingEnd, likePhase(t, 0, 0.3)));
        painter.drawPath(ring.subtracted(hole));
    }

    // The sparks: pairs that fly out and dwindle away.
    if (t >= 0.1) {
        // For an icon of 24 the sparks start 13.2 from the centre and end at 31.2, fast at first.
        // Their radius stays 2.16 until t = 0.6, is 1.08 at 0.8 and reaches 0 at 1, where the loop
        // draws nothing.
        const double travel = likeEaseOut(likePhase(t, 0.1, 1));
        const double distance = iconSize * (0.55 + 0.75 * travel);
        const double radius = iconSize * 0.09 * (1 - likePhase(t, 0.6, 1));
        for (int i = 0; i < kSparkCount && radius > 0; ++i) {
            // Starts straight up, as y grows downwards, and spreads the pairs evenly around the
            // circle.
            const double angle = -std::numbers::pi / 2 + i * 2 * std::numbers::pi / kSparkCount;
            painter.setBrush(i % 2 ? kSparkSecondary : kSparkPrimary);
            painter.drawEllipse(centre + QPointF(std::cos(angle), std::sin(angle)) * distance, radius, radius);
            // The second spark of a pair is turned by 0.3 radians, nearer to the centre and
            // smaller, with the two colours swapped.
            const double near = angle + 0.3;
            painter.setBrush(i % 2 ? kSparkPrimary : kSparkSecondary);
            painter.drawEllipse(centre + QPointF(std::cos(near), std::sin(near)) * distance * 0.78, radius * 0.8,
                                radius * 0.8);
        }
    }
    painter.restore();
}

void LikeButton::refreshColors()
{
    update();
}

void LikeButton::statesChanged()
{
    ZyTapSurface::statesChanged();
    // The focus outline is part of the painting, so a change of state needs a repaint.
    update();
}

void LikeButton::changeEvent(QEvent *event)
{
    ZyTapSurface::changeEvent(event);
    // The count is measured with the widget's font, so a new font changes the size hint.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
}
