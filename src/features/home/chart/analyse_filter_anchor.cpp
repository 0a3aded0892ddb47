/*
 * Measures and paints a filter button made of an optional title, a colon, a row of detail entries
 * and a chevron. The size hint adds up the title and detail widths, and painting walks the same
 * fonts, gaps and widths from left to right, so a change to one side has to be made on the other
 * as well. The opened state changes both the look and the title's weight, and with it the width.
 * Taps, hover, press and focus come from the base class.
 */
#include "features/home/chart/analyse_filter_anchor.h"

#include "app/zy_context_extensions.h"
#include "widgets/app_icons.h"
#include "widgets/book_cover.h"
#include "widgets/box_shadow.h"
#include "widgets/cash_icon.h"
#include "widgets/focus_ring.h"
#include "widgets/styled_font.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// These lengths are shared by the width calculation and the painting; a literal in just one of
// them would shift the text against the reserved space.
constexpr double kAnchorPadding = 10;
constexpr double kAnchorChevron = 16;
constexpr double kAnchorColonGap = 2;
constexpr double kAnchorRadius = 6;
constexpr double kBookCoverWidth = 14;
constexpr double kBookCoverHeight = 16;
constexpr double kCashIconSize = 14;
constexpr double kLeadingGap = 2;

// Width taken by the picture in front of the text, its gap included: 14 + 2 = 16 for a book and
// for an account, 0 without a picture.
double anchorLeadingWidth(const AnalyseAnchorEntry &entry)
{
    switch (entry.leading) {
    case AnalyseAnchorEntry::Leading::book:
        return kBookCoverWidth + kLeadingGap;
    case AnalyseAnchorEntry::Leading::cash:
        return kCashIconSize + kLeadingGap;
    case AnalyseAnchorEntry::Leading::none:
        break;
    }
    return 0;
}

QFont anchorEntryFont(const QFont &base, const AnalyseAnchorEntry &entry)
{
    return styledFont(base, entry.size, QFont::Weight(entry.weight));
}

// The minimum covers picture and text together, while the gap comes on top. With minimum 60,
// picture 16, text 30 and gap 4 the result is max(60, 46) + 4 = 64; a text of 50 gives 66 + 4 =
// 70.
double anchorEntryWidth(const QFont &base, const AnalyseAnchorEntry &entry)
{
    const double text = QFontMetricsF(anchorEntryFont(base, entry)).horizontalAdvance(entry.text);
    return std::max(entry.minWidth, anchorLeadingWidth(entry) + text) + entry.gapAfter;
}

} // namespace

AnalyseFilterAnchor::AnalyseFilterAnchor(QString title, bool active, std::optional<QList<AnalyseAnchorEntry>> detail,
                                         std::function<void()> onTap, QWidget *parent)
    : ZyTapSurface(WithoutAction::inert, parent)
    , title_(std::move(title))
    , active_(active)
    , detail_(std::move(detail))
{
    setOnTap(std::move(onTap));
    // The separator is spoken only between a title and a detail; if either is missing, the other
    // stands alone.
    setAccessibleName(hasDetail() && !title_.isEmpty() ? title_ + QStringLiteral(": ") + detailText()
                                                       : title_ + detailText());
    // The size hint is the exact size, so a layout may neither stretch nor squeeze the anchor.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void AnalyseFilterAnchor::setOpened(bool opened)
{
    if (opened == opened_)
        return;
    opened_ = opened;
    // Opening can turn the title from demi-bold to bold and make it wider, so the layout has to
    // ask for the size again; a repaint alone would keep the old width.
    updateGeometry();
    update();
}

const QList<AnalyseAnchorEntry> &AnalyseFilterAnchor::entries() const
{
    // Gives the returned reference something lasting to point to when there is no detail.
    static const QList<AnalyseAnchorEntry> none;
    return detail_ ? *detail_ : none;
}

// The texts are joined without a separator, so any spacing or dash has to be part of an entry's
// own text.
QString AnalyseFilterAnchor::detailText() const
{
    QString text;
    for (const AnalyseAnchorEntry &entry : entries())
        text += entry.text;
    return text;
}

// An empty title takes no room, not even for the colon. Otherwise the colon adds 2 before it, its
// own width and 2 after it, just as painting advances.
double AnalyseFilterAnchor::titleWidth() const
{
    if (title_.isEmpty())
        return 0;
    const QFont font = styledFont(this->font(), 13, active_ || opened_ ? QFont::Bold : QFont::DemiBold);
    double width = QFontMetricsF(font).horizontalAdvance(title_);
    if (hasDetail())
        width += kAnchorColonGap + QFontMetricsF(styledFont(this->font(), 12)).horizontalAdvance(QStringLiteral(":"))
            + kAnchorColonGap;
    return width;
}

double AnalyseFilterAnchor::detailWidth() const
{
    double width = 0;
    for (const AnalyseAnchorEntry &entry : entries())
        width += anchorEntryWidth(font(), entry);
    // A titled anchor keeps its detail short; the date anchor (no title)
    // always shows both of its days.
    return title_.isEmpty() ? width : std::min(width, kMaxDetailWidth);
}

QSize AnalyseFilterAnchor::sizeHint() const
{
    const double content = titleWidth() + detailWidth() + 2 + kAnchorChevron;
    // Rounded up so that no fraction of the text is lost: title 40.3 and detail 50 give 40.3 + 50
    // + 2 + 16 = 108.3, plus 20 of padding 128.3, hence 129.
    return QSize(int(std::ceil(kAnchorPadding * 2 + content)), kHeight);
}

QColor AnalyseFilterAnchor::inkOf(const AnalyseAnchorEntry &entry) const
{
    switch (entry.ink) {
    case AnalyseAnchorEntry::Ink::primary:
        return ZyContextExtensions::color87(this);
    case AnalyseAnchorEntry::Ink::openTint:
        return opened_ ? ZyContextExtensions::tintColor(this) : ZyContextExtensions::color54(this);
    case AnalyseAnchorEntry::Ink::fixed:
        return entry.color;
    case AnalyseAnchorEntry::Ink::secondary:
        // Leaves the switch for the return below, which is also the colour for a value outside the
        // listed ones.
        break;
    }
    return ZyContextExtensions::color54(this);
}

void AnalyseFilterAnchor::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset leaves room for the shadow, and its half units centre the outline's pen of width 1
    // on whole pixels, which keeps straight edges sharp under antialiasing.
    const QRectF box = QRectF(rect()).adjusted(1.5, 2.5, -1.5, -2.5);
    QPainterPath outline;
    outline.addRoundedRect(box, kAnchorRadius, kAnchorRadius);
    const QColor tint = ZyContextExtensions::tintColor(this);
    // Raised while open, and while hovered or pressed when closed.
    if (opened_ || isHovered() || isPressed())
        paintSoftShadow(painter, box, kAnchorRadius, QColor(0, 0, 0, 40), QPointF(0, 1), 3);
    QColor fill = opened_ ? ZyContextExtensions::pageBackgroundColor() : ZyContextExtensions::buttonBackground(this);
    painter.fillPath(outline, fill);
    if (!opened_ && isPressed())
        painter.fillPath(outline, ZyContextExtensions::color12(this));
    painter.setPen(QPen(opened_ ? tint : ZyContextExtensions::color12(this), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);

    const QColor ink = ZyContextExtensions::color87(this);
    double x = kAnchorPadding;
    if (!title_.isEmpty()) {
        const QFont titleFont = styledFont(font(), 13, active_ || opened_ ? QFont::Bold : QFont::DemiBold);
        const double width = QFontMetricsF(titleFont).horizontalAdvance(title_);
        painter.setFont(titleFont);
        painter.setPen(ink);
        // The extra unit in the rectangle keeps a fractional width from cutting the last glyph; x
        // advances by the plain width, so the layout is not affected.
        painter.drawText(QRectF(x, 0, width + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, title_);
        x += width;
        if (hasDetail()) {
            const QFont colonFont = styledFont(font(), 12);
            x += kAnchorColonGap;
            painter.setFont(colonFont);
            painter.setPen(ZyContextExtensions::color54(this));
            const double colon = QFontMetricsF(colonFont).horizontalAdvance(QStringLiteral(":"));
            painter.drawText(QRectF(x, 0, colon + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral(":"));
            x += colon + kAnchorColonGap;
        }
    }
    // Taken while x still marks the start of the detail, as the loop below moves x.
    const double detailEnd = x + detailWidth();
    painter.save();
    // Keeps a detail that was cut to the maximum width from running into the chevron. The save and
    // restore around it free the chevron and the focus ring from this clip.
    painter.setClipRect(QRectF(x, 0, detailEnd - x, height()));
    for (const AnalyseAnchorEntry &entry : entries()) {
        if (x >= detailEnd)
            break;
        const double start = x;
        const double middle = height() / 2.0;
        if (entry.leading == AnalyseAnchorEntry::Leading::book) {
            BookCover::paintCover(painter, QRectF(x, middle - kBookCoverHeight / 2, kBookCoverWidth, kBookCoverHeight),
                                  entry.book, 2, this);
            x += kBookCoverWidth + kLeadingGap;
        } else if (entry.leading == AnalyseAnchorEntry::Leading::cash) {
            CashIconOptions options;
            options.cash = entry.cash;
            options.size = kCashIconSize;
            CashIcon::paint(painter, QRectF(x, middle - kCashIconSize / 2, kCashIconSize, kCashIconSize), options);
            x += kCashIconSize + kLeadingGap;
        }
        const QFont font = anchorEntryFont(this->font(), entry);
        const QFontMetricsF metrics(font);
        const double room = detailEnd - x;
        // Only an entry that does not fit into the remaining room is shortened with an ellipsis.
        const QString text = metrics.horizontalAdvance(entry.text) > room
            ? metrics.elidedText(entry.text, Qt::ElideRight, room)
            : entry.text;
        painter.setFont(font);
        painter.setPen(inkOf(entry));
        // The picture has already used part of the minimum: with minimum 60 and a picture of 16, a
        // text of 30 gets 44 and is centred in it.
        const double textWidth = std::max(metrics.horizontalAdvance(text), entry.minWidth - (x - start));
        painter.drawText(QRectF(x, 0, textWidth + 1, height()),
                         (entry.minWidth > 0 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter, text);
        // Advances by the full measured width, not the shortened one. After a shortened entry x is
        // therefore at or past the end, and the loop stops there.
        x = start + anchorEntryWidth(this->font(), entry);
    }
    painter.restore();
    // Placed from the right edge instead of from x, so it does not depend on how far the entries
    // reached.
    const QRectF chevron(width() - kAnchorPadding - kAnchorChevron, (height() - kAnchorChevron) / 2.0, kAnchorChevron,
                         kAnchorChevron);
    AppIcons::paint(painter, chevron, opened_ ? AppIcon::keyboardArrowUp : AppIcon::keyboardArrowDown,
                    opened_ ? tint : ZyContextExtensions::color54(this), kAnchorChevron);
    // Painted last so that the ring lies over the fill and the outline.
    if (showsFocus())
        FocusRing::paint(painter, outline, this);
}
