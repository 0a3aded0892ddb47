/*
 * Lays out, paints and handles input for a row of filter tabs, and keeps a drop-down panel below
 * it in step. The filter and the open tab live in state_; taps and keys that open or close a tab
 * go to it first, and openStateChanged() then places and syncs the panel and repaints the strip.
 * tabPlaces() computes the layout afresh on each call, and painting, hit testing and keyboard
 * movement all read it, so focused_ is an index into its order. The panel is a sibling of the
 * strip, so without a parent there is none.
 */
#include "widgets/fliter_tab/fliter_tab.h"

#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "widgets/app_icons.h"
#include "widgets/fliter_tab/fliter_tab_panel.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr int kTabPadding = 16;
constexpr double kTabIconSize = 18;
constexpr double kTabArrowSize = 14;
constexpr int kTabIconGap = 4;
constexpr int kTabTextSize = 13;
constexpr int kTabGap = 8;
constexpr double kTabLabelWidth = 100;
constexpr double kDateTabLabelWidth = 200;
constexpr double kTabPillHeight = 32;
constexpr double kTabBadgeHeight = 14;

QFont fliterTabFont(const QWidget *place)
{
    QFont font = place->font();
    font.setPixelSize(kTabTextSize);
    return font;
}

QFont fliterTabBadgeFont(const QWidget *place)
{
    QFont font = fliterTabFont(place);
    font.setPixelSize(10);
    font.setBold(true);
    return font;
}

// The width never drops below the height, so a short number gets a round badge: a text advance of
// 6 gives 12, raised to 14, while an advance of 12 gives 18.
double fliterTabBadgeWidth(const QWidget *place, int badge)
{
    return std::max(kTabBadgeHeight,
                    QFontMetricsF(fliterTabBadgeFont(place)).horizontalAdvance(QString::number(badge)) + 6);
}

} // namespace

FliterTab::FliterTab(BillQueryFilter filter, BillQueryFilter resetFilter, OnChanged onChanged, QColor fillColor,
                     QWidget *parent)
    : QWidget(parent)
    , resetFilter_(std::move(resetFilter))
    , onChanged_(std::move(onChanged))
    , fillColor_(fillColor)
{
    // The host hears of every applied filter; the strip then repaints from it.
    state_ = std::make_unique<FliterTabState>(std::move(filter), resetFilter_, [this](const BillQueryFilter &applied) {
        // The copy keeps the value handed to the host unchanged even if the host replaces the
        // strip's filter during the call.
        const BillQueryFilter copy = applied;
        if (onChanged_)
            onChanged_(copy);
        update();
    });
    setObjectName(QStringLiteral("fliterTab"));
    setFixedHeight(kTabHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(translate(QStringLiteral("筛选")));
    if (parent) {
        // The panel is made a child of the strip's parent, since a child of the strip would be
        // clipped to its 44 pixels. The event filter lets the panel follow the parent's size.
        panel_ = new FliterTabPanel(this, parent);
        parent->installEventFilter(this);
        placePanel();
    }
}

FliterTab::~FliterTab()
{
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    // The panel is the parent's child, so deleting the strip alone would leave it behind; the
    // QPointer is already null if the panel was destroyed first.
    delete panel_.data();
}

FliterTabPanel *FliterTab::panel() const
{
    return panel_.data();
}

void FliterTab::setFilter(BillQueryFilter filter)
{
    state_->replaceCurrent(std::move(filter));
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

// Dimension tabs run from the left, while the "more" tab is pinned to the right edge and is always
// the last entry, so the list is never empty. paintEvent() and the key handling rely on this.
QList<FliterTab::TabPlace> FliterTab::tabPlaces() const
{
    QList<TabPlace> places;
    const QFontMetricsF metrics(fliterTabFont(this));
    const double top = (height() - kTabPillHeight) / 2.0;
    // With a strip 360 wide and a label 26 wide, moreWidth is 18 + 4 + 26 + 8 = 56 and moreLeft is
    // 288; the rectangle ends at 352, and the icon painted inside it at 344, 16 from the edge.
    const double moreWidth
        = kTabIconSize + kTabIconGap + metrics.horizontalAdvance(translate(QStringLiteral("筛选"))) + kTabGap;
    const double moreLeft = width() - kTabPadding - moreWidth;
    // Starting one gap early lets the padding inside the first tab bring its text to x = 16.
    double x = kTabPadding - kTabGap;
    for (const FilterType type : state_->tabs()) {
        if (type == FilterType::more)
            continue;
        const FliterTabState::Label tab = state_->label(type);
        const double limit = type == FilterType::date ? kDateTabLabelWidth : kTabLabelWidth;
        // A label 50 wide without a badge gives 50 + 2 + 14 + 16 = 82, so the first tab spans 8 to
        // 90 and the next starts at 98. paintEvent() applies the same label limits and spacing, so
        // the two must change together.
        double tabWidth = std::min(limit, metrics.horizontalAdvance(tab.text)) + 2;
        if (tab.badge > 0)
            tabWidth += fliterTabBadgeWidth(this, tab.badge) + 2;
        tabWidth += kTabArrowSize + kTabGap * 2;
        places.append({type, QRectF(x, top, tabWidth, kTabPillHeight)});
        x += tabWidth + kTabGap;
    }
    places.append({FilterType::more, QRectF(moreLeft, top, moreWidth + kTabGap, kTabPillHeight)});
    return places;
}

void FliterTab::tapTab(FilterType type)
{
    state_->tapTab(type);
    openStateChanged();
}

void FliterTab::closeUnapplied()
{
    if (state_->openTab() == FilterType::none)
        return;
    state_->tapBackdrop();
    openStateChanged();
}

void FliterTab::applyPending(bool closeFilter)
{
    // self turns null if the strip is destroyed while the filter is being applied, and
    // openStateChanged() is then skipped.
    QPointer<FliterTab> self(this);
    state_->apply(closeFilter);
    if (self)
        openStateChanged();
}

void FliterTab::pendingChanged()
{
    openStateChanged();
}

void FliterTab::openStateChanged()
{
    if (panel_) {
        placePanel();
        panel_->sync();
    }
    update();
}

void FliterTab::placePanel()
{
    if (!panel_ || !parentWidget())
        return;
    const QRect area = parentWidget()->rect();
    // The panel fills the parent below the first 44 pixels, which takes the strip to lie at the
    // parent's top; a parent shorter than that gives height 0.
    panel_->setGeometry(0, kTabHeight, area.width(), std::max(0, area.height() - kTabHeight));
    // The strip is raised after the panel, so it ends up above it.
    panel_->raise();
    raise();
}

bool FliterTab::eventFilter(QObject *watched, QEvent *event)
{
    // The parent already has its new size when this event arrives, and the event still goes on to
    // it.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        placePanel();
    return QWidget::eventFilter(watched, event);
}

void FliterTab::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    for (const TabPlace &place : tabPlaces()) {
        if (place.rect.contains(event->position())) {
            focused_ = -1;
            tapTab(place.type);
            return;
        }
    }
}

void FliterTab::keyPressEvent(QKeyEvent *event)
{
    const QList<TabPlace> places = tabPlaces();
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int step = event->key() == Qt::Key_Right ? 1 : -1;
        // The mark stops at either end instead of wrapping; from -1, either arrow lands on the
        // first tab.
        focused_ = std::clamp(focused_ + step, 0, int(places.size()) - 1);
        keyboardFocus_ = true;
        update();
        return;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (focused_ >= 0 && focused_ < places.size()) {
            tapTab(places.at(focused_).type);
            // The panel takes the keyboard so that its first control is a
            // Tab away; Escape brings it back here.
            if (panel_ && state_->openTab() != FilterType::none)
                panel_->setFocus(Qt::TabFocusReason);
        }
        return;
    case Qt::Key_Escape:
        if (state_->openTab() != FilterType::none) {
            closeUnapplied();
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

bool FliterTab::focusNextPrevChild(bool next)
{
    // Tab walks the tabs of the strip before leaving it.
    const int count = int(tabPlaces().size());
    if (hasFocus()) {
        // With three tabs, Tab from index 2 gives 3 and Shift+Tab from 0 gives -1; both fall
        // outside the row, so the base class moves the focus on.
        const int target = focused_ + (next ? 1 : -1);
        if (target >= 0 && target < count) {
            focused_ = target;
            keyboardFocus_ = true;
            update();
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}

void FliterTab::focusInEvent(QFocusEvent *event)
{
    // A click gives focus without showing the ring. OtherFocusReason counts as keyboard focus
    // here, and it is also what a plain setFocus() call reports.
    keyboardFocus_ = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason
        || event->reason() == Qt::ShortcutFocusReason || event->reason() == Qt::OtherFocusReason;
    // Coming in backwards starts at the last tab, so Shift+Tab goes through the row in reverse.
    if (event->reason() == Qt::BacktabFocusReason)
        focused_ = int(tabPlaces().size()) - 1;
    else if (focused_ < 0 && keyboardFocus_)
        focused_ = 0;
    update();
    QWidget::focusInEvent(event);
}

void FliterTab::focusOutEvent(QFocusEvent *event)
{
    keyboardFocus_ = false;
    update();
    QWidget::focusOutEvent(event);
}

void FliterTab::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), fillColor_);
    // The hairline that parts the strip from the rows under it.
    painter.fillRect(QRectF(0, height() - 0.5, width(), 0.5), ZyContextExtensions::color12(this));

    const QColor ink = ZyContextExtensions::color54(this);
    const QColor accent = ZyContextExtensions::foregroundColor(this);
    const QFont font = fliterTabFont(this);
    const QFontMetricsF metrics(font);
    const QFont badgeFont = fliterTabBadgeFont(this);
    const QColor badgeText = ZyContextExtensions::blackOrWhiteOnForegroundColor(this);
    const QList<TabPlace> places = tabPlaces();
    const double moreLeft = places.last().rect.left();
    const FilterType open = state_->openTab();

    for (int index = 0; index < places.size(); ++index) {
        const TabPlace &place = places.at(index);
        const bool isOpen = place.type == open;
        const QColor color = isOpen ? accent : ink;
        painter.save();
        // Dimension tabs are cut off one gap before the pinned tab, so a long row doesn't paint
        // over it.
        if (place.type != FilterType::more)
            painter.setClipRect(QRectF(0, 0, std::max(0.0, moreLeft - kTabGap), height()));
        if (isOpen) {
            // The open tab joins the panel below it.
            QPainterPath joined;
            const QRectF box(place.rect.left(), place.rect.top(), place.rect.width(), height() - place.rect.top());
            // The shape runs 16 pixels past the strip's bottom, so with the tab at y = 6 its lower
            // corners start to curve at 60 - 15 = 45, beyond the clip at 44, and the tab meets the
            // panel with straight sides.
            joined.addRoundedRect(box.adjusted(0, 0, 0, 16), 15, 15);
            painter.save();
            painter.setClipRect(QRectF(0, 0, width(), height()), Qt::IntersectClip);
            painter.fillPath(joined, ZyContextExtensions::pageBackgroundColor());
            painter.restore();
        }
        if (keyboardFocus_ && hasFocus() && index == focused_) {
            painter.setPen(QPen(accent, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(place.rect.adjusted(1, 1, -1, -1), 8, 8);
        }
        const AppIcon arrow = isOpen ? AppIcon::keyboardArrowUp : AppIcon::keyboardArrowDown;
        painter.setFont(font);
        if (place.type == FilterType::more) {
            const QString label = translate(QStringLiteral("筛选"));
            const double textWidth = metrics.horizontalAdvance(label);
            const QRectF icon(place.rect.right() - kTabGap - kTabIconSize, (height() - kTabIconSize) / 2.0,
                              kTabIconSize, kTabIconSize);
            AppIcons::paint(painter, icon, AppIcon::filterList, color, kTabIconSize);
            painter.setPen(color);
            painter.drawText(QRectF(icon.left() - kTabIconGap - textWidth, 0, textWidth, height()),
                             Qt::AlignRight | Qt::AlignVCenter, label);
            painter.restore();
            continue;
        }
        const FliterTabState::Label tab = state_->label(place.type);
        const double limit = place.type == FilterType::date ? kDateTabLabelWidth : kTabLabelWidth;
        const QString text = metrics.elidedText(tab.text, Qt::ElideRight, limit);
        const double textWidth = metrics.horizontalAdvance(text);
        double x = place.rect.left() + kTabGap;
        painter.setPen(color);
        painter.drawText(QRectF(x, 0, textWidth, height()), Qt::AlignLeft | Qt::AlignVCenter, text);
        x += textWidth + 2;
        if (tab.badge > 0) {
            const double side = fliterTabBadgeWidth(this, tab.badge);
            const QRectF badge(x, (height() - kTabBadgeHeight) / 2.0, side, kTabBadgeHeight);
            painter.setPen(Qt::NoPen);
            painter.setBrush(accent);
            painter.drawRoundedRect(badge, kTabBadgeHeight / 2, kTabBadgeHeight / 2);
            painter.setFont(badgeFont);
            painter.setPen(badgeText);
            painter.drawText(badge, Qt::AlignCenter, QString::number(tab.badge));
            x += side + 2;
        }
        AppIcons::paint(painter, QRectF(x, (height() - kTabArrowSize) / 2.0, kTabArrowSize, kTabArrowSize), arrow,
                        color, kTabArrowSize);
        painter.restore();
    }
}
