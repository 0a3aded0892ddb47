#include "features/home/cards/target_day_card_views.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "core/beans/home/cards/target_day_cards.h"
#include "core/beans/home/param/record_params.h"
#include "core/beans/home/param/value_params.h"
#include "core/db/beans/side_ledger_computations.h"
#include "core/managers/target_day_manager.h"
#include "features/home/cards/card_frame.h"
#include "features/home/cards/card_hooks.h"
#include "widgets/app_icons.h"
#include "widgets/auto_size_label.h"
#include "widgets/text_styles.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDayInset = 10;
// The count's own face, bundled (its Latin subset: the digits).
constexpr const char *kCountFontResource = ":/assets/fonts/yusei-magic-latin.woff";

bool isWideShape(CardShape shape)
{
    return shape == CardShape::rectangle || shape == CardShape::rectangle2;
}

} // namespace

QString TargetDayFigureView::countText(const TargetDayBean &day)
{
    return TargetDays::isToday(day) ? translate(QStringLiteral("今天")) : QString::number(day.days());
}

QString TargetDayFigureView::countFamily()
{
    // Registered once, on the first card that paints a count; "今天" and any
    // glyph outside the subset fall back to the application's font.
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(kCountFontResource));
        return id < 0 ? QString() : QFontDatabase::applicationFontFamilies(id).value(0);
    }();
    return family.isEmpty() ? AppTheme::instance().numberStyleFamily() : family;
}

double TargetDayFigureView::aspectRatio() const
{
    return isWideShape(shape()) ? 2.5 : 1;
}

std::optional<int> TargetDayFigureView::fixedHeight(int width) const
{
    if (hasStrip() && shape() == CardShape::rectangle2)
        return int(std::ceil(homeRectangleStripHeight(shape(), width)));
    return std::nullopt;
}

void TargetDayFigureView::paintCount(QPainter &painter, const QRectF &box, const TargetDayBean &day, int pixelSize)
{
    const bool today = TargetDays::isToday(day);
    QFont face(countFamily());
    face.setPixelSize(pixelSize);
    face.setWeight(QFont::DemiBold);
    const FigureText count {countText(day), face, textColor(), 12};
    const QFont badgeFont = textFont(10, QFont::Bold);
    const double badgeWidth = today ? 0 : QFontMetricsF(badgeFont).horizontalAdvance(QStringLiteral("Days")) + 8;
    const QRectF countBox(box.left(), box.top(), box.width() - badgeWidth, box.height());
    const QSizeF size = textSize(count, countBox.width());
    const QRectF drawn(box.left() + (box.width() - badgeWidth - size.width()) / 2, box.top(), size.width(),
                       box.height());
    paintText(painter, drawn, Qt::AlignCenter, count);
    if (today)
        return;
    const double badgeHeight = QFontMetricsF(badgeFont).height() + 2;
    const QRectF badge(drawn.right() + 2, drawn.center().y() - size.height() / 2, badgeWidth, badgeHeight);
    QPainterPath pill;
    pill.addRoundedRect(badge, 3, 3);
    painter.fillPath(pill, markColor());
    paintText(painter, badge, Qt::AlignCenter, {QStringLiteral("Days"), badgeFont, Qt::white});
}

void TargetDayFigureView::paintHeader(QPainter &painter, const QRectF &box, const TargetDayBean &day, int nameWeight)
{
    const FigureText name {day.name, textFont(16, nameWeight), textColor(), 10};
    const FigureText action {TargetDays::actionDesc(day), textFont(12, QFont::DemiBold), textColor()};
    const double glyph = 16;
    const double nameHeight = QFontMetricsF(name.font).height();
    const double actionWidth = textSize(action).width();
    const double nameWidth = std::min(textSize(name).width(), box.width() - 2 * glyph - actionWidth - 4);
    double x = box.left();
    AppIcons::paint(painter, QRectF(x, box.top(), glyph, glyph), AppIcon::formatQuote, markColor(), glyph);
    x += glyph;
    paintText(painter, QRectF(x, box.top(), std::max(0.0, nameWidth), nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
              name);
    x += std::max(0.0, nameWidth);
    // The closing quote is the opening one turned over, at the line's foot.
    painter.save();
    painter.translate(x + glyph / 2, box.top() + nameHeight - glyph / 2);
    painter.rotate(180);
    AppIcons::paint(painter, QRectF(-glyph / 2, -glyph / 2, glyph, glyph), AppIcon::formatQuote, markColor(), glyph);
    painter.restore();
    x += glyph + 2;
    paintText(painter, QRectF(x, box.top(), actionWidth, nameHeight), Qt::AlignLeft | Qt::AlignBottom, action);
}

void TargetDayFigureView::paintContent(QPainter &painter, const QRectF &box)
{
    const std::optional<TargetDayBean> shown = day();
    if (!shown) {
        paintNull(painter, box);
        return;
    }
    const QRectF inner = box.adjusted(kDayInset, kDayInset, -kDayInset, -kDayInset);
    const FigureText next {TargetDays::nextDateDesc(*shown), textFont(12, QFont::Normal), textColor(), 8};
    const double nextHeight = textSize(next).height();
    if (hasStrip() && shape() == CardShape::rectangle2) {
        const FigureText head {shown->name + QLatin1Char(' ') + TargetDays::actionDesc(*shown),
                               fontOfStyle(baseTitleStyle(), font()), ZyContextExtensions::color87(this), 10};
        const double headHeight = textSize(head).height();
        paintText(painter, QRectF(inner.left(), inner.top(), inner.width(), headHeight),
                  Qt::AlignLeft | Qt::AlignVCenter, head);
        FigureText small = next;
        small.font = textFont(10, QFont::DemiBold);
        const double smallHeight = textSize(small).height();
        paintText(painter, QRectF(inner.left(), inner.bottom() - smallHeight, inner.width(), smallHeight),
                  Qt::AlignCenter, small);
        paintCount(
            painter,
            QRectF(inner.left(), inner.top() + headHeight, inner.width(), inner.height() - headHeight - smallHeight),
            *shown, 30);
        return;
    }
    if (isWideShape(shape())) {
        const double headHeight = QFontMetricsF(textFont(16, QFont::Bold)).height();
        paintHeader(painter, QRectF(inner.left(), inner.top(), inner.width() / 2, headHeight), *shown, QFont::Bold);
        paintText(painter, QRectF(inner.left(), inner.bottom() - nextHeight, inner.width(), nextHeight),
                  Qt::AlignCenter, next);
        paintCount(
            painter,
            QRectF(inner.left(), inner.top() + headHeight, inner.width(), inner.height() - headHeight - nextHeight),
            *shown, 36);
        return;
    }
    if (shape() == CardShape::square || shape() == CardShape::square2) {
        const double headHeight = QFontMetricsF(textFont(16, QFont::DemiBold)).height();
        const double countHeight = QFontMetricsF(QFont(countFamily())).height() * 30 / 12;
        const double top = inner.top() + (inner.height() - headHeight - countHeight - nextHeight) / 2;
        paintHeader(painter, QRectF(inner.left(), top, inner.width(), headHeight), *shown, QFont::DemiBold);
        paintCount(painter, QRectF(inner.left(), top + headHeight, inner.width(), countHeight), *shown, 30);
        paintText(painter, QRectF(inner.left(), top + headHeight + countHeight, inner.width(), nextHeight),
                  Qt::AlignCenter, next);
        return;
    }
    if (shape() == CardShape::square3 || shape() == CardShape::square4) {
        const FigureText name {shown->name, textFont(10, QFont::DemiBold), textColor(), 6};
        const double nameHeight = textSize(name).height();
        QFont face(countFamily());
        face.setPixelSize(24);
        const double countHeight = QFontMetricsF(face).height();
        const double top = inner.top() + (inner.height() - countHeight - nameHeight) / 2;
        paintCount(painter, QRectF(inner.left(), top, inner.width(), countHeight), *shown, 24);
        paintText(painter, QRectF(inner.left(), top + countHeight, inner.width(), nameHeight), Qt::AlignCenter, name);
    }
}

// ---- the local day ----

TargetDayCardView::TargetDayCardView(const TargetDayCard &card, const CardBuildArgs &args, QWidget *parent)
    : TargetDayFigureView(card, args, parent)
    , targetId_(card.targetDayParam()->value())
{
    setObjectName(QStringLiteral("targetDayCardView"));
    reload();
    TargetDayManager::instance().targetDays().listen(this, [this](const QList<TargetDayBean> &) {
        reload();
        update();
    });
    QPointer<TargetDayCardView> self(this);
    setTapAction([self] {
        if (!self || !self->day_)
            return;
        if (const auto &open = cardHooks().openTargetDay)
            open(self, *self->day_);
        else
            reportMissingCardPage("the target day page");
    });
}

void TargetDayCardView::reload()
{
    // A chosen day that was deleted leaves the card empty: it never stands
    // in the nearest day for it.
    TargetDayManager &manager = TargetDayManager::instance();
    day_ = targetId_ != 0 ? manager.targetDayOf(targetId_) : manager.nearestTargetDay();
}

FigureCardBackground TargetDayCardView::background() const
{
    FigureCardBackground result = FigureCardView::background();
    if (!result.picture && day_) {
        result.picture = TargetDays::bgProvider(*day_).source;
        result.veil = day_->opacity.value_or(0);
        result.blur = std::max(0.0, day_->blur.value_or(0));
        result.darkenInDark = false;
    }
    return result;
}

QColor TargetDayCardView::textColor() const
{
    if (const std::optional<QColor> color = storedColor(card_))
        return *color;
    return day_ && day_->foregroundColor ? *day_->foregroundColor : QColor(Qt::white);
}

QColor TargetDayCardView::markColor() const
{
    return storedColor(card_).value_or(ZyContextExtensions::tintColor(this));
}

// ---- the shared day ----

ShareTargetDayCardView::ShareTargetDayCardView(const ShareTargetDayCard &card, const CardBuildArgs &args,
                                               QWidget *parent)
    : TargetDayFigureView(card, args, parent)
    , stored_(card.targetDayParam()->value())
{
    setObjectName(QStringLiteral("shareTargetDayCardView"));
}

std::optional<TargetDayBean> ShareTargetDayCardView::day() const
{
    if (stored_.name.isEmpty())
        return std::nullopt;
    return stored_;
}

QColor ShareTargetDayCardView::textColor() const
{
    return storedColor(card_).value_or(QColor(Qt::white));
}

QColor ShareTargetDayCardView::markColor() const
{
    return ZyContextExtensions::tintColor(this);
}
