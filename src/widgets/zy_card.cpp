#include "widgets/zy_card.h"

#include "widgets/device_clip.h"
#include "widgets/place_theme.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"

#include <QEvent>
#include <QGraphicsEffect>
#include <QLayout>
#include <QPainter>
#include <QPointer>

#include <cmath>

namespace {

// Clips what the card's child paints to the card's rounded shape, at the
// pixels of the device (so the corners stay smooth at every scale). It is
// switched off while the child keeps clear of the corners, which spares the
// detour through an offscreen picture.
class CardClipEffect : public QGraphicsEffect
{
public:
    CardClipEffect(ZyCard *card, QWidget *child)
        : QGraphicsEffect(child)
        , card_(card)
        , child_(child)
    {
        child->installEventFilter(this);
        card->installEventFilter(this);
    }

    void follow()
    {
        if (card_ && child_)
            setEnabled(reachesCorners());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool moved = event->type() == QEvent::Move || event->type() == QEvent::Resize;
        if (moved && (watched == child_ || (watched == card_ && event->type() == QEvent::Resize)))
            follow();
        return QGraphicsEffect::eventFilter(watched, event);
    }

    void draw(QPainter *painter) override
    {
        if (!card_ || !child_)
            return;
        // A child larger than the card (a name laid out unelided) would need
        // a picture as large as itself; the clip path paints it directly,
        // only where the card shows it, at no cost that grows with it.
        const QSize shown = card_->size();
        if (child_->width() > shown.width() + 1 || child_->height() > shown.height() + 1) {
            painter->save();
            painter->setClipPath(shape().translated(-QPointF(child_->pos())), Qt::IntersectClip);
            drawSource(painter);
            painter->restore();
            return;
        }
        QPoint offset;
        const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::NoPad);
        if (source.isNull())
            return;
        const QImage clipped
            = clippedToShape(source, offset, painter->worldTransform(), shape().translated(-QPointF(child_->pos())));
        painter->save();
        painter->setWorldTransform(QTransform());
        painter->drawImage(offset, clipped);
        painter->restore();
    }

private:
    // The card's shape, inside its outline where it has one: the outline
    // frames the content and is never painted over.
    QPainterPath shape() const
    {
        const BoxDecoration decoration = card_->decoration();
        if (!decoration.border.isValid() || decoration.border.alpha() == 0)
            return card_->clipPath();
        const double width = decoration.borderWidth;
        return decoration.cornerRadii().grown(-width).path(
            QRectF(card_->cardRect()).adjusted(width, width, -width, -width));
    }

    bool reachesCorners() const
    {
        const CornerRadii radii = card_->options().borderRadius.value_or(CornerRadii::all(ZyCard::kDefaultRadius));
        const QRectF card = QRectF(card_->cardRect());
        const QRectF child = QRectF(child_->geometry());
        const QRectF corners[] = {
            {card.left(), card.top(), radii.topLeft, radii.topLeft},
            {card.right() - radii.topRight, card.top(), radii.topRight, radii.topRight},
            {card.right() - radii.bottomRight, card.bottom() - radii.bottomRight, radii.bottomRight, radii.bottomRight},
            {card.left(), card.bottom() - radii.bottomLeft, radii.bottomLeft, radii.bottomLeft},
        };
        for (const QRectF &corner : corners) {
            if (!corner.isEmpty() && corner.intersects(child))
                return true;
        }
        // The child may also paint past the card itself, or over its outline.
        const double outline = card_->decoration().border.isValid() ? card_->decoration().borderWidth : 0;
        return !card.adjusted(outline, outline, -outline, -outline).contains(child);
    }

    QPointer<ZyCard> card_;
    QPointer<QWidget> child_;
};

} // namespace

ZyCard::ZyCard(QWidget *child, const Options &options, QWidget *parent)
    : DecoratedBox(
        child, [this](const QWidget *place) { return resolvedDecoration(options_, place); },
        resolvedMargin(options.margin, parent), options.padding, parent)
    , options_(options)
{
    setMarginProvider([this](const QWidget *place) { return resolvedMargin(options_.margin, place); });
    if (child && options_.alignment)
        layout()->setAlignment(child, *options_.alignment);
    if (child && !child->graphicsEffect()) {
        auto *clip = new CardClipEffect(this, child);
        child->setGraphicsEffect(clip);
        clip->follow();
    }
    // The dark theme's extra point follows a change of appearance.
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, &ZyCard::refreshMargin);
}

void ZyCard::refreshMargin()
{
    setMarginProvider([this](const QWidget *place) { return resolvedMargin(options_.margin, place); });
}

QMargins ZyCard::childInset() const
{
    const BoxDecoration outline = decoration();
    if (!outline.border.isValid() || outline.border.alpha() == 0 || outline.borderWidth <= 0)
        return {};
    const int width = int(std::ceil(outline.borderWidth));
    return {width, width, width, width};
}

StandardThemeData ZyCard::themeAt(const QWidget *place)
{
    return standardThemeAt(place);
}

QMargins ZyCard::resolvedMargin(const std::optional<QMargins> &margin, const QWidget *place)
{
    // The theme has no card margin of its own.
    QMargins resolved = margin.value_or(QMargins());
    if (ZyContextExtensions::isDarkAt(place))
        resolved += QMargins(1, 1, 1, 1);
    return resolved;
}

BoxDecoration ZyCard::resolvedDecoration(const Options &options, const QWidget *place)
{
    const StandardThemeData theme = themeAt(place);
    BoxDecoration decoration;
    decoration.fill = options.color.value_or(theme.cardFill);
    decoration.corners = options.borderRadius.value_or(CornerRadii::all(kDefaultRadius));
    decoration.shadowColor = options.shadow
        ? options.shadowColor.value_or(theme.cardShadow.isValid() ? theme.cardShadow : theme.shadow)
        : QColor(Qt::transparent);
    decoration.shadowOffset = QPointF(0, 0);
    decoration.shadowSpread = 0;
    decoration.shadowBlur = 1;
    // A card without a surface of its own (a row lying on another card) has
    // no edge to lose, so it takes no outline.
    if (theme.dark && decoration.fill.alpha() > 0)
        decoration.border = theme.divider;
    return decoration;
}

QPainterPath ZyCard::clipPath() const
{
    return options_.borderRadius.value_or(CornerRadii::all(kDefaultRadius)).path(QRectF(cardRect()));
}
