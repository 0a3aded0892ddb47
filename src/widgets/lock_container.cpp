/*
 * Covers a child view with a dim layer and a lock badge, and takes the keyboard focus away from
 * the child as long as the lock lasts. The constructor and setLocked both end in applyLock, which
 * shows or hides the cover and saves or restores the focus policies in savedFocus_. The cover
 * holds no look of its own: its paint event calls back into paintCover, which draws in the
 * container's coordinates. That works because the cover is kept at exactly the container's
 * rectangle.
 */
#include "widgets/lock_container.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "widgets/app_icons.h"
#include "widgets/styled_font.h"
#include "widgets/zy_card.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The space between the lock icon and the caption. badgeRect adds it to the width and paintCover
// takes it off again, so both must use the same value.
constexpr double kTextGap = 8;

} // namespace

// The layer over a locked view. It takes every press and click for itself,
// so none reaches the view under it, and does nothing with them.
class LockCover : public QWidget
{
public:
    explicit LockCover(LockContainer *container)
        : QWidget(container)
        , container_(container)
    {
        // Without a cursor of its own the cover would show the one set on the container.
        setCursor(Qt::ArrowCursor);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        container_->paintCover(painter);
    }
    // QWidget ignores mouse events by default, and Qt then offers them to the parent. Accepting
    // them here keeps them from the container and from whatever encloses it.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent *event) override { event->accept(); }
    void mouseMoveEvent(QMouseEvent *event) override { event->accept(); }

private:
    LockContainer *container_;
};

LockContainer::LockContainer(QWidget *child, Options options, QWidget *parent)
    : QWidget(parent)
    , child_(child)
    , options_(std::move(options))
    , cover_(new LockCover(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (child_)
        layout->addWidget(child_);
    // The cover is not in the layout, so its geometry is set by hand here and again on each
    // resize.
    cover_->setGeometry(rect());
    // Called directly, since setLocked returns early when the value is the one already in the
    // options.
    applyLock();
}

LockContainer::~LockContainer() = default;

void LockContainer::setLocked(bool locked)
{
    // Locking twice in a row must not run applyLock again, because savedFocus_ belongs to one lock
    // and is emptied by the unlock.
    if (options_.locked == locked)
        return;
    options_.locked = locked;
    applyLock();
}

void LockContainer::applyLock()
{
    cover_->setVisible(options_.locked);
    if (options_.locked) {
        // The child joined the container after the cover was created, so it would otherwise lie
        // above the cover.
        cover_->raise();
        // Nothing in the view may be reached by Tab or hold the focus.
        if (child_) {
            // findChildren does not return the object it is called on, so the child is added
            // separately.
            QList<QWidget *> parts = child_->findChildren<QWidget *>();
            parts.prepend(child_);
            for (QWidget *part : parts) {
                // Parts that take no focus anyway are left out, so the unlock touches only those
                // changed here.
                if (part->focusPolicy() == Qt::NoFocus)
                    continue;
                savedFocus_.append({part, part->focusPolicy()});
                part->setFocusPolicy(Qt::NoFocus);
            }
            // isAncestorOf is false for the widget itself, which is why the child's own focus is
            // checked separately below.
            if (QWidget *focused = focusWidget(); focused && child_->isAncestorOf(focused))
                focused->clearFocus();
            if (child_->hasFocus())
                child_->clearFocus();
        }
    } else {
        for (const auto &[part, policy] : std::as_const(savedFocus_)) {
            // The QPointer is null when a part was deleted during the lock. Only the policies come
            // back, not the focus itself.
            if (part)
                part->setFocusPolicy(policy);
        }
        savedFocus_.clear();
    }
}

void LockContainer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    cover_->setGeometry(rect());
}

QColor LockContainer::coverColor() const
{
    return ZyContextExtensions::color54(this);
}

QColor LockContainer::badgeColor() const
{
    return ColorExt::withSafeOpacity(coverColor(), kBadgeOpacity);
}

QFont LockContainer::textFont() const
{
    return styledFont(font(), 12, QFont::DemiBold);
}

QRectF LockContainer::textBounds(double maxWidth) const
{
    if (options_.text.isEmpty() || maxWidth <= 0)
        return {};
    const QFontMetricsF metrics(textFont());
    // The height of 1e6 stands for no limit: only the width makes the text wrap.
    return metrics.boundingRect(QRectF(0, 0, maxWidth, 1e6), Qt::TextWordWrap | Qt::AlignLeft, options_.text);
}

QRectF LockContainer::badgeRect() const
{
    if (!options_.locked)
        return {};
    // The badge may be as wide as the container; its caption wraps inside.
    const double textRoom = width() - 2 * kBadgePadding - kLockIconSize - kTextGap;
    const QRectF text = textBounds(textRoom);
    // With a container of 200 by 100 the caption has 200 - 32 - 16 - 8 = 144 pixels of room. A
    // text 50.3 wide and 15 high gives a content of 16 + 8 + 51 = 75 by 16, so a badge of 107 by
    // 48 at (46.5, 26). Without a text the badge is 48 by 48.
    const double contentWidth = kLockIconSize + (text.isEmpty() ? 0 : kTextGap + std::ceil(text.width()));
    const double contentHeight = std::max(kLockIconSize, std::ceil(text.height()));
    const QSizeF badge(contentWidth + 2 * kBadgePadding, contentHeight + 2 * kBadgePadding);
    return QRectF((width() - badge.width()) / 2, (height() - badge.height()) / 2, badge.width(), badge.height());
}

void LockContainer::paintCover(QPainter &painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(coverColor());
    painter.drawPath(options_.borderRadius.value_or(CornerRadii()).path(QRectF(rect())));

    const QRectF badge = badgeRect();
    painter.setBrush(badgeColor());
    painter.drawRoundedRect(badge, kBadgeRadius, kBadgeRadius);

    const QColor ink = ZyCard::themeAt(this).card;
    const QRectF content = badge.adjusted(kBadgePadding, kBadgePadding, -kBadgePadding, -kBadgePadding);
    const QRectF icon(content.left(), content.center().y() - kLockIconSize / 2, kLockIconSize, kLockIconSize);
    AppIcons::paint(painter, icon, AppIcon::lock, ink, kLockIconSize);
    if (options_.text.isEmpty())
        return;
    // What is left here is the rounded-up text width from badgeRect (75 - 16 - 8 = 51 in its
    // example), so the caption wraps as it was measured.
    const QRectF text(icon.right() + kTextGap, content.top(), content.right() - icon.right() - kTextGap,
                      content.height());
    painter.setFont(textFont());
    painter.setPen(ink);
    painter.drawText(text, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter, options_.text);
}
