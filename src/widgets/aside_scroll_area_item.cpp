#include "widgets/aside_scroll_area_item.h"

#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "widgets/focus_ring.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr double kSelectionBar = 4;
// The selected row's right side, toward the content pane.
constexpr double kPaneSide = 1;

} // namespace

AsideScrollAreaItem::AsideScrollAreaItem(QWidget *child, std::function<void()> onTap, Options options, QWidget *parent)
    : ZyTapSurface(WithoutAction::inert, parent)
    , child_(child)
    , options_(std::move(options))
{
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(int(std::round(options_.height)));
    const BorderSide divider = dividerSide();
    auto *layout = new QHBoxLayout(this);
    // The borders take their room as well, so that the content stays put
    // whether the row is selected or not.
    const int side = int(std::round(options_.horizontalPadding));
    layout->setContentsMargins(int(kSelectionBar) + side, 0, int(std::ceil(std::max(kPaneSide, divider.width))) + side,
                               int(std::ceil(divider.width)));
    layout->setSpacing(0);
    if (child_)
        layout->addWidget(child_, 0, Qt::AlignCenter);
    if (options_.dimmed) {
        dimming_ = new QGraphicsOpacityEffect(this);
        // Half of the dark appearance's light text on its near-black ground
        // reads at 3 : 1; at this share it keeps 4.5 : 1 and still looks
        // fainter than the rows beside it.
        dimming_->setOpacity(ZyContextExtensions::isAppDark() ? 0.72 : 0.5);
        setGraphicsEffect(dimming_);
    }
    setOnTap(std::move(onTap));
}

void AsideScrollAreaItem::setSelected(bool selected)
{
    if (options_.selected == selected)
        return;
    options_.selected = selected;
    update();
}

BorderSide AsideScrollAreaItem::dividerSide() const
{
    return options_.borderSide.value_or(BorderSide {ZyContextExtensions::color12(this), 1});
}

QSize AsideScrollAreaItem::sizeHint() const
{
    return QSize(QWidget::sizeHint().width(), int(std::round(options_.height)));
}

QSize AsideScrollAreaItem::minimumSizeHint() const
{
    return QSize(QWidget::minimumSizeHint().width(), int(std::round(options_.height)));
}

void AsideScrollAreaItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(rect());
    const QColor background = ZyContextExtensions::backgroundColor();
    painter.fillRect(area, background);
    if (isHovered()) {
        const QColor tint = ZyContextExtensions::tintColor(this);
        QLinearGradient wash(area.topRight(), area.topLeft());
        wash.setColorAt(0, ColorExt::withSafeOpacity(tint, 0.08));
        wash.setColorAt(1, ColorExt::withSafeOpacity(tint, 0.25));
        painter.fillRect(area, wash);
    }

    const BorderSide divider = dividerSide();
    const bool selected = options_.selected;
    // The sides in the background colour only keep the content in place:
    // they stay invisible, under the hover wash too, so only the bar and
    // the dividers are drawn over it.
    painter.fillRect(QRectF(area.left(), area.bottom() - divider.width, area.width(), divider.width), divider.color);
    if (selected)
        painter.fillRect(QRectF(area.left(), area.top(), kSelectionBar, area.height()),
                         ZyContextExtensions::foregroundColor(this));
    else
        painter.fillRect(QRectF(area.right() - divider.width, area.top(), divider.width, area.height()), divider.color);

    if (showsFocus()) {
        QPainterPath outline;
        outline.addRect(area);
        FocusRing::paint(painter, outline, this);
    }
}
