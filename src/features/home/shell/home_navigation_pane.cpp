/*
 * Paints and lays out a vertical strip of entry buttons with a mark beside the selected one. The
 * pane places its buttons by hand: upper entries run down from below the menu button, footer
 * entries up from the bottom edge. Selection is one index over both lists joined, which moveMark
 * turns into a y position and slide_ animates into markTop_ for the pane's paintEvent. New
 * entries, a new size and opening or closing go through relayout, which also puts the mark back
 * beside its button.
 */
#include "features/home/shell/home_navigation_pane.h"

#include "features/home/app_page.h"

#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "common/translation_service.h"
#include "widgets/asset_picture.h"
#include "widgets/focus_ring.h"
#include "widgets/styled_font.h"
#include "widgets/zy_icon_button.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kSideInset = 6;
constexpr int kIconSlot = 44;
constexpr int kShadeHeight = 3;
constexpr int kMenuHeight = 44;
constexpr int kMarkWidth = 3;
constexpr int kMarkHeight = 16;

} // namespace

NavigationPaneButton::NavigationPaneButton(NavigationPaneItem item, QWidget *parent)
    : ZyTapSurface(WithoutAction::disabled, parent)
{
    spin_.setStartValue(0.0);
    spin_.setEndValue(360.0);
    spin_.setDuration(1000);
    spin_.setLoopCount(-1);
    connect(&spin_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        angle_ = value.toDouble();
        update();
    });
    setItem(std::move(item));
}

// Also refreshes a button that HomeNavigationPane::setItems keeps. It leaves selected_,
// showsTitle_ and spin_ alone, so an entry that is turning goes on turning while its title or dot
// changes.
void NavigationPaneButton::setItem(NavigationPaneItem item)
{
    item_ = std::move(item);
    setObjectName(item_.key);
    setOnTap(item_.onTap);
    // The two-argument arg() fills both places in one pass, so a title that itself contains %2
    // comes through unchanged.
    setToolTip(item_.shortcut.isEmpty() ? item_.title : QStringLiteral("%1 (%2)").arg(item_.title, item_.shortcut));
    setAccessibleName(item_.title);
    update();
}

void NavigationPaneButton::setSelected(bool selected)
{
    if (selected_ == selected)
        return;
    selected_ = selected;
    update();
}

void NavigationPaneButton::setShowsTitle(bool shows)
{
    showsTitle_ = shows;
    update();
}

void NavigationPaneButton::setSpinning(bool spinning)
{
    if (spinning == isSpinning())
        return;
    if (spinning) {
        spin_.start();
    } else {
        spin_.stop();
        // stop() leaves the last angle behind, and the icon would stay tilted without this reset.
        angle_ = 0;
        update();
    }
}

QSize NavigationPaneButton::sizeHint() const
{
    return QSize(HomeNavigationPane::kCompactWidth, kHeight);
}

void NavigationPaneButton::statesChanged()
{
    ZyTapSurface::statesChanged();
    update();
}

void NavigationPaneButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(kSideInset, 2, -kSideInset, -2);
    const bool dark = ZyContextExtensions::isDarkAt(this);
    QPainterPath outline;
    outline.addRoundedRect(box, 6, 6);
    if (selected_ || isHovered() || isPressed()) {
        // Selection sets the base strength and a press adds to it: hovered is 10, selected 18,
        // selected and pressed 28. On the dark theme the fill is white and 6 stronger, so the last
        // case becomes 34.
        int alpha = selected_ ? 18 : 10;
        if (isPressed())
            alpha += 10;
        painter.fillPath(outline, dark ? QColor(255, 255, 255, alpha + 6) : QColor(0, 0, 0, alpha));
    }
    const QColor color = selected_ ? ZyContextExtensions::foregroundColor(this) : Shell::navigationIconColor(this);
    // The icon's centre stays at x 22 whatever its size: with iconSize 20 the left edge is 6 + (44
    // - 12 - 20) / 2 = 12, with 24 it is 10.
    const QRectF iconBox(box.left() + (kIconSlot - kSideInset * 2 - item_.iconSize) / 2 + 0.0,
                         box.center().y() - item_.iconSize / 2, item_.iconSize, item_.iconSize);
    painter.save();
    if (item_.spins && angle_ != 0) {
        painter.translate(iconBox.center());
        painter.rotate(angle_);
        painter.translate(-iconBox.center());
    }
    if (item_.picture) {
        AssetPicture::paintTinted(painter, iconBox, *item_.picture, color);
    } else {
        AppIcons::paint(painter, iconBox, item_.icon, color, item_.iconSize);
    }
    // Undone before the dot is drawn, so the dot keeps its place while the icon turns.
    painter.restore();
    if (item_.dot) {
        // 8 across, 2 outside the icon's upper right corner, ringed in the
        // background colour.
        const QRectF dot(iconBox.right() - 4 + 2, iconBox.top() - 2 - 2, 8, 8);
        painter.setPen(QPen(ZyContextExtensions::backgroundColor(), 1));
        painter.setBrush(QColor::fromRgba(0xFFF44336));
        painter.drawEllipse(dot);
    }
    if (showsTitle_) {
        painter.setPen(selected_ ? ZyContextExtensions::foregroundColor(this) : ZyContextExtensions::color87(this));
        painter.setFont(styledFont(font(), 14, selected_ ? QFont::DemiBold : QFont::Normal));
        // On a pane 200 wide the box is 188 wide, so the title runs from x 44 to 188 and ends 6
        // short of the box's right edge.
        const QRectF text(box.left() + kIconSlot - kSideInset, box.top(), box.width() - kIconSlot, box.height());
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                         painter.fontMetrics().elidedText(item_.title, Qt::ElideRight, int(text.width())));
    }
    if (showsFocus())
        FocusRing::paint(painter, outline, this);
}

HomeNavigationPane::HomeNavigationPane(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("HomeNavigationPane"));
    setFixedWidth(kCompactWidth);
    auto *menu = new ZyIconButton(AppIcon::menu, [this] { setOpen(!open_); });
    menu->setParent(this);
    menu->setObjectName(QStringLiteral("PaneMenuButton"));
    menu->setToolTip(translate(QStringLiteral("展开导航")));
    menuButton_ = menu;
    slide_.setDuration(kSlideMs);
    slide_.setEasingCurve(QEasingCurve::OutCubic);
    connect(&slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        markTop_ = value.toDouble();
        update();
    });
}

QList<NavigationPaneButton *> HomeNavigationPane::buttons() const
{
    return upper_ + footer_;
}

NavigationPaneButton *HomeNavigationPane::button(const QString &key) const
{
    for (NavigationPaneButton *candidate : buttons()) {
        if (candidate->item().key == key)
            return candidate;
    }
    return nullptr;
}

void HomeNavigationPane::setItems(const QList<NavigationPaneItem> &upper, const QList<NavigationPaneItem> &footer)
{
    QList<NavigationPaneButton *> old = buttons();
    // Finds the button for an entry: an old one with the same key is taken out of old and updated,
    // otherwise a new one is made. Because a match is taken out, two entries with the same key
    // never share a button, and what remains in old at the end has no entry any more.
    const auto take = [&](const NavigationPaneItem &item) {
        for (int index = 0; index < old.size(); ++index) {
            if (old[index]->item().key == item.key) {
                NavigationPaneButton *kept = old.takeAt(index);
                kept->setItem(item);
                return kept;
            }
        }
        auto *made = new NavigationPaneButton(item, this);
        // A child added to a parent that is already on screen stays hidden until it is shown.
        made->show();
        return made;
    };
    QList<NavigationPaneButton *> newUpper;
    for (const NavigationPaneItem &item : upper)
        newUpper.append(take(item));
    QList<NavigationPaneButton *> newFooter;
    for (const NavigationPaneItem &item : footer)
        newFooter.append(take(item));
    qDeleteAll(old);
    upper_ = newUpper;
    footer_ = newFooter;
    relayout();
    // New buttons start unselected and kept ones may have moved, so the selection is handed out
    // again; -2 gets it past the equality check in setSelectedIndex. The index is kept, not the
    // key: 2 stays 2 even if another entry now stands there.
    const int keep = selected_;
    selected_ = -2;
    setSelectedIndex(keep);
}

void HomeNavigationPane::setSelectedIndex(int index)
{
    const QList<NavigationPaneButton *> all = buttons();
    if (index == selected_)
        return;
    selected_ = index;
    for (int position = 0; position < all.size(); ++position)
        all[position]->setSelected(position == index);
    // Slides only if the mark already stands somewhere on a visible pane; a first selection puts
    // it in place at once.
    moveMark(isVisible() && markTop_ >= 0);
}

void HomeNavigationPane::setOpen(bool open)
{
    if (open_ == open)
        return;
    open_ = open;
    setFixedWidth(open ? kOpenWidth : kCompactWidth);
    for (NavigationPaneButton *button : buttons())
        button->setShowsTitle(open);
    relayout();
}

void HomeNavigationPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void HomeNavigationPane::relayout()
{
    menuButton_->setGeometry((kCompactWidth - 40) / 2, 2, 40, 40);
    int top = kMenuHeight;
    for (NavigationPaneButton *button : upper_) {
        button->setGeometry(0, top, width(), NavigationPaneButton::kHeight);
        button->setShowsTitle(open_);
        top += NavigationPaneButton::kHeight;
    }
    // Stacking in reverse from the bottom keeps the list's order from top to bottom. At height 600
    // two entries land at 516 and 556, and footerTop_ becomes 516 - 3 = 513.
    int bottom = height() - 4;
    for (auto it = footer_.rbegin(); it != footer_.rend(); ++it) {
        bottom -= NavigationPaneButton::kHeight;
        (*it)->setGeometry(0, bottom, width(), NavigationPaneButton::kHeight);
        (*it)->setShowsTitle(open_);
    }
    footerTop_ = bottom - kShadeHeight;
    // Not animated, and it stops a running slide, which would still aim at the button's former
    // place.
    moveMark(false);
    update();
}

void HomeNavigationPane::moveMark(bool animated)
{
    const QList<NavigationPaneButton *> all = buttons();
    // -1, or an index past the end after the entries shrank, hides the mark: paintEvent draws none
    // while markTop_ is negative.
    if (selected_ < 0 || selected_ >= all.size()) {
        slide_.stop();
        markTop_ = -1;
        update();
        return;
    }
    const NavigationPaneButton *target = all[selected_];
    // For the first upper entry, at y 44 and 40 high, this gives 44 + (40 - 16) / 2 = 56.
    const double top = target->y() + (target->height() - kMarkHeight) / 2.0;
    slide_.stop();
    if (!animated || markTop_ < 0) {
        markTop_ = top;
        update();
        return;
    }
    // Starting from the drawn position lets a selection made in mid-slide change course without a
    // jump.
    slide_.setStartValue(markTop_);
    slide_.setEndValue(top);
    slide_.start();
}

void HomeNavigationPane::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), ZyContextExtensions::backgroundColor());
    if (!footer_.isEmpty()) {
        // The strip above the footer shades upward from the tint.
        const QColor tint = ZyContextExtensions::tintColor(this);
        QLinearGradient shade(0, footerTop_ + kShadeHeight, 0, footerTop_);
        shade.setColorAt(0, ColorExt::withSafeOpacity(tint, ZyContextExtensions::isDarkAt(this) ? 0.1 : 0.05));
        shade.setColorAt(1, Qt::transparent);
        painter.fillRect(QRectF(0, footerTop_, width(), kShadeHeight), shade);
    }
    if (markTop_ >= 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ZyContextExtensions::foregroundColor(this));
        // Spans x 5 to 8 and so overlaps the button's fill, which begins at 6. The buttons are
        // children painted after the pane, and their fill is translucent, so the mark shows
        // through.
        painter.drawRoundedRect(QRectF(kSideInset - 1, markTop_, kMarkWidth, kMarkHeight), 1.5, 1.5);
    }
}
