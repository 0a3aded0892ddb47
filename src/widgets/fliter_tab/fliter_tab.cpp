#include "widgets/fliter_tab/fliter_tab.h"

#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "widgets/app_icons.h"
#include "widgets/fliter_tab/fliter_tab_state.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr int kTabPadding = 16;
constexpr double kTabIconSize = 18;
constexpr int kTabIconGap = 4;
constexpr int kTabTextSize = 13;
constexpr int kTabGap = 8;
constexpr double kTabLabelWidth = 100;
constexpr double kDateTabLabelWidth = 200;

} // namespace

FliterTab::FliterTab(BillQueryFilter filter, BillQueryFilter resetFilter, OnChanged onChanged, QColor fillColor,
                     QWidget *parent)
    : QWidget(parent)
    , filter_(std::move(filter))
    , resetFilter_(std::move(resetFilter))
    , onChanged_(std::move(onChanged))
    , fillColor_(fillColor)
    , state_(std::make_unique<FliterTabState>(filter_, resetFilter_, onChanged_))
{
    setObjectName(QStringLiteral("fliterTab"));
    setFixedHeight(kTabHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(translate(QStringLiteral("筛选")));
}

FliterTab::~FliterTab() = default;

void FliterTab::setFilter(BillQueryFilter filter)
{
    filter_ = std::move(filter);
    state_ = std::make_unique<FliterTabState>(filter_, resetFilter_, onChanged_);
    update();
}

QSize FliterTab::sizeHint() const
{
    return {240, kTabHeight};
}

QSize FliterTab::minimumSizeHint() const
{
    return {0, kTabHeight};
}

void FliterTab::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), fillColor_);
    // The hairline that parts the strip from the rows under it.
    painter.fillRect(QRectF(0, height() - 0.5, width(), 0.5), ZyContextExtensions::color12(this));

    const QColor ink = ZyContextExtensions::color54(this);
    QFont font = this->font();
    font.setPixelSize(kTabTextSize);
    painter.setFont(font);
    const QString label = translate(QStringLiteral("筛选"));
    const double textWidth = QFontMetricsF(font).horizontalAdvance(label);
    const double right = width() - kTabPadding;
    const QRectF icon(right - kTabIconSize, (height() - kTabIconSize) / 2.0, kTabIconSize, kTabIconSize);
    AppIcons::paint(painter, icon, AppIcon::filterList, ink, kTabIconSize);
    painter.setPen(ink);
    const double moreLeft = icon.left() - kTabIconGap - textWidth;
    painter.drawText(QRectF(moreLeft, 0, textWidth, height()), Qt::AlignRight | Qt::AlignVCenter, label);

    // The dimensions in force, left to right, clipped before "筛选".
    painter.setClipRect(QRectF(0, 0, std::max(0.0, moreLeft - kTabGap), height()));
    const QFontMetricsF metrics(font);
    const QColor badgeFill = ZyContextExtensions::foregroundColor(this);
    const QColor badgeText = ZyContextExtensions::blackOrWhiteOnForegroundColor(this);
    QFont badgeFont = font;
    badgeFont.setPixelSize(10);
    badgeFont.setBold(true);
    double x = kTabPadding;
    for (const FilterType type : state_->tabs()) {
        if (type == FilterType::more)
            continue;
        const FliterTabState::Label tab = state_->label(type);
        const double limit = type == FilterType::date ? kDateTabLabelWidth : kTabLabelWidth;
        const QString text = metrics.elidedText(tab.text, Qt::ElideRight, limit);
        const double width = metrics.horizontalAdvance(text);
        painter.setFont(font);
        painter.setPen(ink);
        painter.drawText(QRectF(x, 0, width, height()), Qt::AlignLeft | Qt::AlignVCenter, text);
        x += width + 2;
        if (tab.badge > 0) {
            const QString count = QString::number(tab.badge);
            const double side = std::max(14.0, QFontMetricsF(badgeFont).horizontalAdvance(count) + 6);
            const QRectF badge(x, (height() - 14) / 2.0, side, 14);
            painter.setPen(Qt::NoPen);
            painter.setBrush(badgeFill);
            painter.drawRoundedRect(badge, 7, 7);
            painter.setFont(badgeFont);
            painter.setPen(badgeText);
            painter.drawText(badge, Qt::AlignCenter, count);
            x += side + 2;
        }
        AppIcons::paint(painter, QRectF(x, (height() - 14) / 2.0, 14, 14), AppIcon::keyboardArrowDown, ink, 14);
        x += 14 + kTabGap * 2;
    }
}
