/*
 * Draws the section headers, chips and parent rows of the theme bill-type lists. A header keeps
 * only its kind and the page's callbacks: title, count and mark state are asked for at each paint,
 * so a changed choice shows after a repaint, and a tap on the mark goes back to the page through
 * toggle. pin() reuses the same class for the copy that stays at the top while a list scrolls. The
 * chip functions keep no state; chipWidth() and paintChip() have to be given the same look and
 * agree on the icon for the content to fit.
 */
#include "features/functions/theme_share/theme_type_section_header.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "common/translation_service.h"
#include "features/functions/contact/group_detail_header.h"
#include "widgets/app_icons.h"
#include "widgets/bill_type_icon.h"
#include "widgets/styled_font.h"
#include "widgets/zy_tap_surface.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

// The select-all mark: a click, Space or Enter toggles the whole section.
class ThemeTypeSectionMark : public ZyTapSurface
{
public:
    // Both callbacks must be set, since they are called without a check and an empty std::function
    // throws.
    ThemeTypeSectionMark(std::function<void()> onTap, std::function<bool()> whollyChosen, QWidget *parent)
        : ZyTapSurface(WithoutAction::inert, parent)
        , whollyChosen_(std::move(whollyChosen))
    {
        setOnTap(std::move(onTap));
        setFocusPolicy(Qt::StrongFocus);
        setFixedSize(28, 28);
        setAccessibleName(translate(QStringLiteral("全选")));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool whole = whollyChosen_();
        // A 20-point glyph centred in the 28-point square, with 4 to spare on each side for the
        // focus ring.
        AppIcons::paint(painter, QRectF(4, 4, 20, 20), whole ? AppIcon::checkCircle : AppIcon::radioButtonUnchecked,
                        whole ? ZyContextExtensions::tintColor(this) : ZyContextExtensions::color54(this), 20);
        if (showsFocus()) {
            painter.setPen(QPen(ZyContextExtensions::tintColor(this), 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 14, 14);
        }
    }

private:
    std::function<bool()> whollyChosen_;
};

ThemeTypeSectionHeader::ThemeTypeSectionHeader(Source source, qint64 kind, int height, QWidget *parent)
    : QWidget(parent)
    , source_(std::move(source))
    , kind_(kind)
{
    setFixedHeight(height);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->addStretch(1);
    // Both lambdas read kind_ when they are called, so after setKind() the same mark shows and
    // toggles the new section.
    mark_ = new ThemeTypeSectionMark([this] { source_.toggle(kind_); }, [this] { return source_.whollyChosen(kind_); },
                                     this);
    row->addWidget(mark_);
}

void ThemeTypeSectionHeader::setKind(qint64 kind)
{
    kind_ = kind;
    update();
    mark_->update();
}

QWidget *ThemeTypeSectionHeader::mark() const
{
    return mark_;
}

// Compares each header's y() with the scroll position, so the headers must be placed directly in
// the scrolled content. They must also be listed from top to bottom, as the last match wins, and
// be of this class, as the cast is unchecked.
void ThemeTypeSectionHeader::pin(ThemeTypeSectionHeader *pinned, const QScrollArea *scroll,
                                 const QList<QWidget *> &headers)
{
    if (!pinned || !scroll)
        return;
    const int top = scroll->verticalScrollBar()->value();
    const ThemeTypeSectionHeader *current = nullptr;
    for (QWidget *header : headers) {
        // Strictly above: with headers at 0 and 400, position 0 hides the copy, 1 to 400 pin the
        // first section and 401 pins the second.
        if (header->y() < top)
            current = static_cast<const ThemeTypeSectionHeader *>(header);
    }
    if (!current) {
        pinned->hide();
        return;
    }
    pinned->setKind(current->kind());
    // The position is in the coordinates of the copy's parent, whose origin therefore has to
    // coincide with the viewport's.
    pinned->setGeometry(0, 0, scroll->viewport()->width(), pinned->height());
    pinned->show();
    pinned->raise();
}

void ThemeTypeSectionHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Fills the whole header before any text, as the pinned copy lies over the list's rows.
    painter.fillRect(rect(), ZyContextExtensions::pageBackgroundColor());
    const double scale = desktopFontScale();
    const QFont title = styledFont(this, 16 * scale, QFont::Bold);
    painter.setFont(title);
    painter.setPen(ZyContextExtensions::color87(this));
    const QString text = source_.title(kind_);
    const double titleWidth = QFontMetricsF(title).horizontalAdvance(text);
    painter.drawText(QRectF(12, 0, titleWidth + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, text);
    if (const int chosen = source_.chosenCount(kind_); chosen > 0) {
        painter.setFont(styledFont(this, 12 * scale));
        painter.setPen(ZyContextExtensions::color54(this));
        // Stops 6 short of the mark. In a header 300 wide with a title of 80, the count runs from
        // 94 to 254 and the mark starts at 260.
        painter.drawText(QRectF(14 + titleWidth, 0, width() - titleWidth - 60, height()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         translateArgs(QStringLiteral("（已选 %s 项）"), {QString::number(chosen)}));
    }
}

namespace ThemeTypeChipPaint {

// Takes the defaults of Look as they are, so changing a default there changes the apply page;
// shareLook() sets all five fields itself.
Look applyLook()
{
    return {};
}

Look shareLook()
{
    Look look;
    look.inset = 8;
    look.nameMost = 110;
    look.chosenWeight = QFont::DemiBold;
    look.fixedIconColumn = false;
    look.parentIconAtTop = false;
    return look;
}

// Measures the name in the chosen weight and always leaves room for the check mark, so a chip
// keeps its width when toggled. With applyLook(), an icon and a name 50 wide, that is 6 + 24 + 50
// + 4 + 12 + 8 = 104. Wider names count as nameMost and are cut when painted.
int chipWidth(const QWidget *place, const QString &name, bool withIcon, const Look &look)
{
    const int text
        = std::min(QFontMetrics(styledFont(place, 12, look.chosenWeight)).horizontalAdvance(name), look.nameMost);
    const int icon = withIcon ? 20 + 4 : 0;
    return look.inset + icon + text + 4 + 12 + 8;
}

void paintChip(QPainter &painter, const QWidget *place, const QString &name, const std::optional<BillTypeBean> &icon,
               bool chosen, const Look &look)
{
    QPainterPath shape;
    shape.addRoundedRect(QRectF(place->rect()), 8, 8);
    painter.fillPath(shape,
                     chosen ? ColorExt::withSafeOpacity(ZyContextExtensions::tintColor(place), 0.15)
                            : ZyContextExtensions::buttonBackground(place));
    double left = look.inset;
    if (icon) {
        BillTypeIconOptions options;
        options.type = *icon;
        options.size = 20;
        const QSizeF outer = BillTypeIcon::outerSize(options);
        const double top = look.fixedIconColumn ? (place->height() - 20) / 2.0 : (place->height() - outer.height()) / 2;
        BillTypeIcon::paint(painter, QRectF(QPointF(left, top), outer), options, place);
        left += (look.fixedIconColumn ? 20 : outer.width()) + 4;
    }
    const QFont font = styledFont(place, 12, chosen ? look.chosenWeight : QFont::Normal);
    painter.setFont(font);
    painter.setPen(chosen ? ZyContextExtensions::foregroundColor(place) : ZyContextExtensions::color87(place));
    // Only a chosen chip gives up room for the check mark. In the 104-wide chip the name then has
    // 30 to 82, enough for its 50, and the mark stands at 86.
    const double right = place->width() - (chosen ? look.inset + 12 + 4 : look.inset);
    painter.drawText(QRectF(left, 0, right - left, place->height()), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(font).elidedText(name, Qt::ElideRight, right - left));
    if (chosen)
        AppIcons::paint(painter, QRectF(place->width() - look.inset - 12, (place->height() - 12) / 2.0, 12, 12),
                        AppIcon::check, ZyContextExtensions::foregroundColor(place), 12);
}

void paintParentRow(QPainter &painter, const QWidget *place, const QString &name, const BillTypeBean &icon, bool chosen,
                    const Look &look)
{
    BillTypeIconOptions options;
    options.type = icon;
    options.size = 24;
    const QSizeF outer = BillTypeIcon::outerSize(options);
    const double top = look.parentIconAtTop ? 2 : (place->height() - outer.height()) / 2;
    BillTypeIcon::paint(painter, QRectF(QPointF(2, top), outer), options, place);
    const QFont font = styledFont(place, 14, chosen ? look.chosenWeight : QFont::Normal);
    painter.setFont(font);
    painter.setPen(chosen ? ZyContextExtensions::tintColor(place) : ZyContextExtensions::color87(place));
    const double left = 2 + (look.fixedIconColumn ? 24 : outer.width()) + 6;
    // Keeps 20 free for the check mark, so it fits even behind a name cut to the full room.
    const double right = place->width() - (chosen ? 14 + 6 : 2);
    const QString shown = QFontMetricsF(font).elidedText(name, Qt::ElideRight, right - left);
    painter.drawText(QRectF(left, 0, right - left, place->height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    if (chosen)
        AppIcons::paint(
            painter,
            QRectF(left + QFontMetricsF(font).horizontalAdvance(shown) + 4, (place->height() - 14) / 2.0, 14, 14),
            AppIcon::check, ZyContextExtensions::foregroundColor(place), 14);
}

} // namespace ThemeTypeChipPaint
