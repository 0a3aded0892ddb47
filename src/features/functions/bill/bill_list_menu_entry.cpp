/*
 * Draws the rows of a pull-down menu: tappable entries, a title line and a tinted strip between
 * groups. Each row fixes its own height and stretches sideways, so the surrounding layout decides
 * only the width. Entries hand their tap callback to the tap surface they derive from and read its
 * pressed, hovered and focus state back while painting. Colours are looked up at paint time and
 * not stored.
 */
#include "features/functions/bill/bill_list_menu_entry.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "widgets/focus_ring.h"
#include "widgets/place_theme.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kEntryPadding = 16;
constexpr double kEntryIconSize = 20;
constexpr int kEntryIconGap = 12;
constexpr int kEntryTextSize = 14;
constexpr int kMenuTitleHeight = 36;
constexpr int kMenuGapHeight = 6;

} // namespace

BillListMenuEntry::BillListMenuEntry(Options options, QWidget *parent)
    : ZyTapSurface(WithoutAction::inert, parent)
    , options_(std::move(options))
{
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The parameter was moved from in the initialiser list, so the title and callback must be read
    // from the member.
    setAccessibleName(options_.title);
    setOnTap(options_.onTap);
}

QColor BillListMenuEntry::inkColor() const
{
    // Destructive is tested first, so an entry that is also selected keeps the error colour,
    // though it still gets the check mark and heavier weight.
    if (options_.destructive)
        return standardThemeAt(this).schemeError;
    if (options_.selected)
        return ZyContextExtensions::tintColor(this);
    return ZyContextExtensions::color87(this);
}

QSize BillListMenuEntry::sizeHint() const
{
    return {200, kHeight};
}

void BillListMenuEntry::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isPressed() || isHovered() || showsFocus())
        painter.fillRect(rect(), ZyContextExtensions::color12(this));
    const QColor ink = inkColor();
    // left and right close in on the space the title may use. At width 200 with an icon and a
    // check, left goes 16 to 48 and right 184 to 158, leaving 110 pixels before the title is
    // elided.
    double left = kEntryPadding;
    if (options_.icon) {
        AppIcons::paint(painter, QRectF(left, (height() - kEntryIconSize) / 2.0, kEntryIconSize, kEntryIconSize),
                        *options_.icon, ink, kEntryIconSize);
        left += kEntryIconSize + kEntryIconGap;
    }
    double right = width() - kEntryPadding;
    if (options_.selected) {
        AppIcons::paint(painter, QRectF(right - 18, (height() - 18) / 2.0, 18, 18), AppIcon::check, ink, 18);
        right -= 18 + 8;
    }
    QFont font = this->font();
    font.setPixelSize(kEntryTextSize);
    font.setWeight(options_.selected ? QFont::DemiBold : QFont::Normal);
    painter.setFont(font);
    painter.setPen(ink);
    const QRectF text(left, 0, right - left, height());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(font).elidedText(options_.title, Qt::ElideRight, text.width()));
    // Painted last so that the hover fill and the title cannot cover the ring.
    if (showsFocus()) {
        QPainterPath outline;
        outline.addRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 4, 4);
        FocusRing::paint(painter, outline, this);
    }
}

BillListMenuTitle::BillListMenuTitle(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("billListMenuTitle"));
    setFixedHeight(kMenuTitleHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void BillListMenuTitle::setText(const QString &text)
{
    text_ = text;
    setAccessibleName(text);
    // A repaint is enough: the size hint does not depend on the text.
    update();
}

QSize BillListMenuTitle::sizeHint() const
{
    return {200, kMenuTitleHeight};
}

void BillListMenuTitle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QFont font = this->font();
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setPen(ZyContextExtensions::color54(this));
    const QRectF text = QRectF(rect()).adjusted(kEntryPadding, 0, -kEntryPadding, 0);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(font).elidedText(text_, Qt::ElideRight, text.width()));
}

BillListMenuGap::BillListMenuGap(QWidget *parent)
    : QWidget(parent)
{
    // With no size hint of its own, the strip gets its height from this call alone.
    setFixedHeight(kMenuGapHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void BillListMenuGap::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ZyContextExtensions::color12(this));
}
