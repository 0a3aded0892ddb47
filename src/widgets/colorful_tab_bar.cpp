#include "widgets/colorful_tab_bar.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

TabController::TabController(int count, int initialIndex, QObject *parent)
    : QObject(parent)
    , count_(std::max(0, count))
    , index_(std::clamp(initialIndex, 0, std::max(0, count - 1)))
    , previousIndex_(index_)
    , position_(index_)
{
}

void TabController::animateTo(int index)
{
    if (index < 0 || index >= count_ || index == index_)
        return;
    previousIndex_ = index_;
    index_ = index;
    changing_ = true;
    if (!animation_) {
        animation_ = new QVariantAnimation(this);
        animation_->setDuration(kAnimationMs);
        animation_->setEasingCurve(QEasingCurve::OutCubic);
        connect(animation_, &QVariantAnimation::valueChanged, this,
                [this](const QVariant &value) { setPosition(value.toDouble()); });
        connect(animation_, &QVariantAnimation::finished, this, [this] {
            changing_ = false;
            setPosition(index_);
            Q_EMIT indexChanged();
        });
    }
    animation_->stop();
    animation_->setStartValue(position_);
    animation_->setEndValue(double(index));
    Q_EMIT indexChanged();
    animation_->start();
}

void TabController::setIndex(int index)
{
    if (index < 0 || index >= count_)
        return;
    if (animation_)
        animation_->stop();
    changing_ = false;
    if (index != index_) {
        previousIndex_ = index_;
        index_ = index;
    }
    setPosition(index);
    Q_EMIT indexChanged();
}

void TabController::setDragPosition(double position)
{
    if (count_ == 0)
        return;
    if (animation_)
        animation_->stop();
    changing_ = false;
    const int nearest = std::clamp(int(std::lround(position)), 0, count_ - 1);
    setPosition(position);
    if (nearest != index_) {
        previousIndex_ = index_;
        index_ = nearest;
        Q_EMIT indexChanged();
    }
}

void TabController::setPosition(double position)
{
    if (position == position_)
        return;
    position_ = position;
    Q_EMIT positionChanged();
}

namespace {

double clamp01(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

// How far the tab at `index` has moved from its look: the distance of the
// position (kept inside the tabs) from it.
double dragValue(int count, int index, double position)
{
    const double limited = std::clamp(position, 0.0, double(std::max(0, count - 1)));
    return clamp01(std::abs(limited - index));
}

} // namespace

ColorfulTabBar::ColorfulTabBar(TabController *controller, QList<TabItem> tabs, QWidget *parent)
    : QWidget(parent)
    , tabs_(std::move(tabs))
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setController(controller);
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { relayout(); });
    relayout();
}

void ColorfulTabBar::setTabs(QList<TabItem> tabs)
{
    tabs_ = std::move(tabs);
    relayout();
}

void ColorfulTabBar::setController(TabController *controller)
{
    if (controller == controller_)
        return;
    if (controller_)
        disconnect(controller_, nullptr, this, nullptr);
    controller_ = controller;
    if (controller_) {
        connect(controller_, &TabController::indexChanged, this, &ColorfulTabBar::onIndexChanged);
        connect(controller_, &TabController::positionChanged, this, &ColorfulTabBar::onPositionChanged);
        connect(controller_, &QObject::destroyed, this, [this] { controller_ = nullptr; });
        currentIndex_ = controller_->index();
    }
    update();
}

QList<ColorfulTabBar::TabLook> ColorfulTabBar::tabLooks(int count, int currentIndex, int controllerIndex,
                                                        int previousIndex, double position, bool changing)
{
    QList<TabLook> looks(count);
    for (int i = 0; i < count; ++i)
        looks[i].selected = i == controllerIndex;
    if (count == 0)
        return looks;
    if (changing) {
        // A tap: only the tab left and the tab reached blend, by how far the
        // move still has to go.
        const double span = std::abs(double(controllerIndex - previousIndex));
        const double progress = span > 0 ? clamp01(std::abs(position - controllerIndex) / span) : 0;
        for (int i = 0; i < count; ++i)
            looks[i] = {false, 0};
        if (currentIndex >= 0 && currentIndex < count)
            looks[currentIndex] = {true, progress};
        if (previousIndex >= 0 && previousIndex < count && previousIndex != currentIndex)
            looks[previousIndex] = {false, progress};
        return looks;
    }
    if (currentIndex < 0 || currentIndex >= count)
        return looks;
    looks[currentIndex] = {true, dragValue(count, currentIndex, position)};
    for (const int neighbour : {currentIndex - 1, currentIndex + 1}) {
        if (neighbour >= 0 && neighbour < count)
            looks[neighbour] = {false, 1 - dragValue(count, neighbour, position)};
    }
    return looks;
}

QList<ColorfulTabBar::TabLook> ColorfulTabBar::tabLooks() const
{
    if (!controller_)
        return tabLooks(int(tabs_.size()), currentIndex_, currentIndex_, currentIndex_, currentIndex_, false);
    return tabLooks(int(std::min<qsizetype>(tabs_.size(), controller_->count())), currentIndex_, controller_->index(),
                    controller_->previousIndex(), controller_->position(), controller_->indexIsChanging());
}

QColor ColorfulTabBar::blend(const QColor &a, const QColor &b, double t)
{
    const double k = clamp01(t);
    const auto mix = [k](double x, double y) { return x + (y - x) * k; };
    return QColor::fromRgbF(float(mix(a.redF(), b.redF())), float(mix(a.greenF(), b.greenF())),
                            float(mix(a.blueF(), b.blueF())), float(mix(a.alphaF(), b.alphaF())));
}

double ColorfulTabBar::contrastRatio(const QColor &text, const QColor &surface)
{
    const auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const auto luminance = [&linear](double r, double g, double b) {
        return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
    };
    const double a = text.alphaF();
    const auto over = [a](double fg, double bg) { return fg * a + bg * (1 - a); };
    const double textLight = luminance(over(text.redF(), surface.redF()), over(text.greenF(), surface.greenF()),
                                       over(text.blueF(), surface.blueF()));
    const double surfaceLight = luminance(surface.redF(), surface.greenF(), surface.blueF());
    return (std::max(textLight, surfaceLight) + 0.05) / (std::min(textLight, surfaceLight) + 0.05);
}

QColor ColorfulTabBar::readableText(const QColor &surface, const QColor &preferred, const QColor &other)
{
    const double own = contrastRatio(preferred, surface);
    return own < kMinContrast && contrastRatio(other, surface) > own ? other : preferred;
}

TabItem ColorfulTabBar::resolvedTab(int index) const
{
    TabItem tab = tabs_.value(index);
    if (!tab.unselectedColor.isValid())
        tab.unselectedColor = ZyContextExtensions::buttonBackground(this);
    if (!tab.unselectedTextColor.isValid())
        tab.unselectedTextColor = ZyContextExtensions::color54(this);
    if (!tab.selectedTextColor.isValid())
        tab.selectedTextColor = contrastRatio(Qt::white, tab.selectedColor) > contrastRatio(Qt::black, tab.selectedColor)
            ? QColor(Qt::white)
            : QColor(Qt::black);
    return tab;
}

QColor ColorfulTabBar::lineColor(const QList<TabItem> &tabs, int index, double position)
{
    if (index < 0 || index >= tabs.size())
        return {};
    double d = position - index;
    if (std::isnan(d))
        d = 0;
    d = std::clamp(d, -1.0, 1.0);
    const QColor own = tabs[index].selectedColor;
    if (d >= 0)
        return index < tabs.size() - 1 ? blend(own, tabs[index + 1].selectedColor, d) : own;
    return index > 0 ? blend(own, tabs[index - 1].selectedColor, -d) : own;
}

double ColorfulTabBar::centeredOffset(const QList<double> &offsets, int index, double visibleWidth, double maxScroll,
                                      bool rightToLeft, double stripWidth)
{
    if (index < 0 || index + 1 >= offsets.size())
        return 0;
    double centre = (offsets[index] + offsets[index + 1]) / 2;
    if (rightToLeft)
        centre = stripWidth - centre;
    return std::clamp(centre - visibleWidth / 2, 0.0, std::max(0.0, maxScroll));
}

double ColorfulTabBar::followOffset(const QList<double> &offsets, int index, double position, double visibleWidth,
                                    double maxScroll)
{
    const int count = int(offsets.size()) - 1;
    const double middle = centeredOffset(offsets, index, visibleWidth, maxScroll);
    const std::optional<double> leading
        = index > 0 ? std::optional(centeredOffset(offsets, index - 1, visibleWidth, maxScroll)) : std::nullopt;
    const std::optional<double> trailing = index < count - 1
        ? std::optional(centeredOffset(offsets, index + 1, visibleWidth, maxScroll))
        : std::nullopt;
    const double n = index;
    if (position == n)
        return middle;
    if (position < n)
        return leading ? middle + (*leading - middle) * clamp01(n - position) : middle;
    return trailing ? middle + (*trailing - middle) * clamp01(position - n) : middle;
}

QFont ColorfulTabBar::tabFont(int weight) const
{
    QFont tabFont = font();
    tabFont.setPixelSize(14);
    tabFont.setWeight(QFont::Weight(std::clamp(weight, 100, 900)));
    return tabFont;
}

void ColorfulTabBar::relayout()
{
    tabOffsets_.clear();
    tabWidths_.clear();
    double x = 0;
    const QFontMetricsF metrics(tabFont(600));
    for (const TabItem &tab : tabs_) {
        // Measured in the selected weight, so a tab does not grow as it is
        // chosen.
        const double width = std::ceil(metrics.horizontalAdvance(tab.text)) + 2 * kPadding + 2 * kGap;
        tabOffsets_.append(x);
        tabWidths_.append(width);
        x += width;
    }
    tabOffsets_.append(x);
    setScrollOffset(scrollOffset_);
    updateGeometry();
    update();
}

double ColorfulTabBar::maxScroll() const
{
    return std::max(0.0, tabOffsets_.value(tabOffsets_.size() - 1) - width());
}

void ColorfulTabBar::setScrollOffset(double offset)
{
    const double limited = std::clamp(offset, 0.0, maxScroll());
    if (limited == scrollOffset_)
        return;
    scrollOffset_ = limited;
    update();
}

QRectF ColorfulTabBar::tabRect(int index) const
{
    if (index < 0 || index >= tabWidths_.size())
        return {};
    const double stripTop = height() - kLineHeight - kStripHeight;
    const double left = tabOffsets_[index] - scrollOffset_;
    const double w = tabWidths_[index];
    const double x = layoutDirection() == Qt::RightToLeft ? width() - left - w : left;
    return QRectF(x + kGap, stripTop, w - 2 * kGap, kStripHeight);
}

void ColorfulTabBar::onIndexChanged()
{
    if (!controller_)
        return;
    if (controller_->index() != currentIndex_) {
        currentIndex_ = controller_->index();
        scrollToSelectedTab();
    }
    update();
}

void ColorfulTabBar::onPositionChanged()
{
    if (!controller_)
        return;
    if (!controller_->indexIsChanging()) {
        currentIndex_ = controller_->index();
        if (scrollAnimation_)
            scrollAnimation_->stop();
        setScrollOffset(followOffset(tabOffsets_, currentIndex_, controller_->position(), width(), maxScroll()));
    }
    update();
}

void ColorfulTabBar::scrollToSelectedTab()
{
    const double target = centeredOffset(tabOffsets_, controller_ ? controller_->index() : currentIndex_, width(),
                                         maxScroll());
    if (!scrollAnimation_) {
        scrollAnimation_ = new QVariantAnimation(this);
        scrollAnimation_->setDuration(kScrollMs);
        scrollAnimation_->setEasingCurve(QEasingCurve::InOutQuad);
        connect(scrollAnimation_, &QVariantAnimation::valueChanged, this,
                [this](const QVariant &value) { setScrollOffset(value.toDouble()); });
    }
    scrollAnimation_->stop();
    if (target == scrollOffset_)
        return;
    scrollAnimation_->setStartValue(scrollOffset_);
    scrollAnimation_->setEndValue(target);
    scrollAnimation_->start();
}

QSize ColorfulTabBar::sizeHint() const
{
    return QSize(int(tabOffsets_.value(tabOffsets_.size() - 1)), 50);
}

QSize ColorfulTabBar::minimumSizeHint() const
{
    return QSize(0, kContentHeight);
}

void ColorfulTabBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QList<TabLook> looks = tabLooks();
    for (int i = 0; i < looks.size(); ++i) {
        const TabItem tab = resolvedTab(i);
        const TabLook look = looks[i];
        // Blend from the look the flag names towards the opposite one.
        const auto value = [&](auto selected, auto unselected) {
            return look.selected ? std::pair(selected, unselected) : std::pair(unselected, selected);
        };
        const auto [surfaceFrom, surfaceTo] = value(tab.selectedColor, tab.unselectedColor);
        const auto [textFrom, textTo] = value(tab.selectedTextColor, tab.unselectedTextColor);
        const auto [weightFrom, weightTo] = value(tab.selectedWeight, tab.unselectedWeight);
        const double insetFrom = look.selected ? 0 : kStripHeight - kUnselectedHeight;
        const double insetTo = look.selected ? kStripHeight - kUnselectedHeight : 0;
        const double inset = std::clamp(insetFrom + (insetTo - insetFrom) * look.t, 0.0, double(kStripHeight));
        const QRectF strip = tabRect(i);
        if (strip.right() < 0 || strip.left() > width())
            continue;
        const QRectF surface(strip.left(), strip.top() + inset, strip.width(), strip.height() - inset);
        QPainterPath path;
        path.moveTo(surface.bottomLeft());
        path.lineTo(surface.left(), surface.top() + kRadius);
        path.quadTo(surface.topLeft(), QPointF(surface.left() + kRadius, surface.top()));
        path.lineTo(surface.right() - kRadius, surface.top());
        path.quadTo(surface.topRight(), QPointF(surface.right(), surface.top() + kRadius));
        path.lineTo(surface.bottomRight());
        path.closeSubpath();
        // The surface blends; the text takes the colour of the nearer look,
        // or the other where that one reads better on the mix.
        const QColor fill = blend(surfaceFrom, surfaceTo, look.t);
        const QColor textColour = look.t < 0.5 ? readableText(fill, textFrom, textTo)
                                               : readableText(fill, textTo, textFrom);
        painter.fillPath(path, fill);
        painter.setPen(textColour);
        painter.setFont(tabFont(int(std::lround(weightFrom + (weightTo - weightFrom) * look.t))));
        painter.drawText(surface.adjusted(kPadding, 0, -kPadding, 0), Qt::AlignCenter, tab.text);
        if (hasFocus() && i == currentIndex_) {
            QPen focusPen(textColour, 1, Qt::DotLine);
            painter.setPen(focusPen);
            painter.drawRoundedRect(surface.adjusted(3, 3, -3, -3), 4, 4);
        }
    }
    // The line reaches one point up into the strip, so it meets the tabs'
    // lower edge without a seam.
    const QColor line = lineColor(tabs_, currentIndex_, controller_ ? controller_->position() : currentIndex_);
    if (line.isValid())
        painter.fillRect(QRectF(0, height() - kLineHeight - 1, width(), kLineHeight + 1), line);
}

void ColorfulTabBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    setScrollOffset(centeredOffset(tabOffsets_, currentIndex_, width(), maxScroll()));
}

void ColorfulTabBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !controller_)
        return;
    for (int i = 0; i < tabWidths_.size(); ++i) {
        if (tabRect(i).contains(event->position())) {
            controller_->animateTo(i);
            return;
        }
    }
}

void ColorfulTabBar::keyPressEvent(QKeyEvent *event)
{
    if (!controller_)
        return QWidget::keyPressEvent(event);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int step = 0;
    if (event->key() == Qt::Key_Left)
        step = rtl ? 1 : -1;
    else if (event->key() == Qt::Key_Right)
        step = rtl ? -1 : 1;
    if (step == 0)
        return QWidget::keyPressEvent(event);
    controller_->animateTo(std::clamp(controller_->index() + step, 0, controller_->count() - 1));
}

void ColorfulTabBar::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    const int amount = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
    if (maxScroll() <= 0 || amount == 0)
        return QWidget::wheelEvent(event);
    setScrollOffset(scrollOffset_ - amount / 2.0);
    event->accept();
}

void ColorfulTabBar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange)
        relayout();
}
