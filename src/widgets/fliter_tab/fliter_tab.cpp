#include "widgets/fliter_tab/fliter_tab.h"

#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "widgets/app_icons.h"

#include <QPainter>

namespace {

constexpr int kTabPadding = 16;
constexpr double kTabIconSize = 18;
constexpr int kTabIconGap = 4;
constexpr int kTabTextSize = 13;

} // namespace

FliterTab::FliterTab(BillQueryFilter filter, BillQueryFilter resetFilter, OnChanged onChanged, QColor fillColor,
                     QWidget *parent)
    : QWidget(parent)
    , filter_(std::move(filter))
    , resetFilter_(std::move(resetFilter))
    , onChanged_(std::move(onChanged))
    , fillColor_(fillColor)
{
    setObjectName(QStringLiteral("fliterTab"));
    setFixedHeight(kTabHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(translate(QStringLiteral("筛选")));
}

void FliterTab::setFilter(BillQueryFilter filter)
{
    filter_ = std::move(filter);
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
    painter.drawText(QRectF(icon.left() - kTabIconGap - textWidth, 0, textWidth, height()),
                     Qt::AlignRight | Qt::AlignVCenter, label);
}
