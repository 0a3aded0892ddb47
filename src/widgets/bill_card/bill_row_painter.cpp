/*
 * Lays out one bill row in a single walk that measures it, paints it or records where it can be
 * clicked, depending on which pointers the Pass carries. height, paint and hitAreas each build a
 * Pass and hand it to walk, which goes through margins, headers and drawBill, and from there to
 * one of the content styles. The part functions return the height or width they used, and that
 * result has to be the same with and without a painter, because drawBill measures content before
 * filling behind it. Hit areas are appended from back to front, and hitAt reads the list from its
 * end.
 */
#include "widgets/bill_card/bill_row_painter.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "widgets/app_icons.h"
#include "widgets/bill_card/cash_bill_card.h"
#include "widgets/bill_card/check_bill_card.h"
#include "widgets/bill_card/normal_bill_card.h"
#include "widgets/cash_icon.h"
#include "widgets/hairline.h"
#include "widgets/masked_amount.h"
#include "widgets/multi_image.h"
#include "widgets/rotated_corner_decoration.h"
#include "widgets/styled_font.h"
#include "widgets/text_lines.h"
#include "widgets/text_metrics_cache.h"
#include "widgets/theme_share_user_share_card.h"
#include "widgets/zy_checkbox.h"
#include "widgets/zy_image.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kInset = 12;
constexpr double kDayColumnWidth = 40;
// Lower limit of the row height in styles 0 to 3. It is also the height of the check box area and
// the band in which the day column centres its date.
constexpr double kMinRowHeight = 55;
constexpr double kMonthHeaderHeight = 36;
constexpr double kDayHeaderHeight = 32;
constexpr double kCycleHeaderHeight = 52;
// Added above a bill with a day header when the card sets a margin and is not style 4, and above
// each billing cycle that has a bill before it.
constexpr double kGroupGap = 8;
constexpr double kPhotoSize = 60;
constexpr double kIconGap = 10;
constexpr double kPadding = 10;

// One walk over a row: measures it, and paints it when a painter is given.
struct Pass
{
    // Null turns the walk into a pure measurement. Code that touches the painter has to test
    // paints() first, while positions must still advance as if it had drawn.
    QPainter *painter = nullptr;
    // The widget whose theme, font and masking apply. It may be null as far as the base font goes;
    // makePass then takes the application font.
    const QWidget *place = nullptr;
    // Points at the caller's state, which has to outlive the walk. Nothing that changes the height
    // may be read from it, since height() runs with a default state.
    const BillRowPaintState *state = nullptr;
    // Null when nobody wants hit areas. The order of the entries matters, because a later one wins
    // over an earlier one at the same point.
    QList<BillRowHitArea> *areas = nullptr;
    QFont base;
    double fontScale = 1;

    bool paints() const { return painter != nullptr; }
    // The index is meaningful for photos, where it is the position in the bill's photo list; the
    // other areas leave it at -1.
    void area(BillRowHit hit, const QRectF &rect, int index = -1) const
    {
        if (areas)
            areas->append({hit, rect, index});
    }
    // The user's font scale applies only where the caller asks for it, and the result is rounded
    // to a whole size: 12 at a scale of 1.2 gives 14.4 and so 14.
    QFont font(int size, QFont::Weight weight, bool scaled = false) const
    {
        return styledFont(base, int(std::lround(size * (scaled ? fontScale : 1.0))), weight);
    }
};

// A row inside a picture that must not show money draws every amount as the
// mask.
bool masksAmounts(const Pass &pass)
{
    return ZyContextExtensions::amountsMaskedAt(pass.place);
}

// Must run before the amount is measured, since the width follows the text. Only the two forms
// that show money are masked; the details button and the empty form pass through. The sign and the
// gross amount go too, as either would say something about the hidden value.
BillAmountView amountFor(const Pass &pass, BillAmountView view)
{
    if (!masksAmounts(pass)
        || (view.form != BillAmountView::Form::billAmount && view.form != BillAmountView::Form::memberShare))
        return view;
    view.sign.clear();
    view.valueText = QString::fromUtf16(kMaskedAmountText);
    view.grossText.reset();
    return view;
}

// Replaces the text alone, so the mask keeps the size and tone of the extension. An absent
// extension stays absent and takes no room.
std::optional<BaseBillCard::AmountExt> amountExtFor(const Pass &pass, std::optional<BaseBillCard::AmountExt> ext)
{
    if (ext && masksAmounts(pass))
        ext->text = QString::fromUtf16(kMaskedAmountText);
    return ext;
}

// The labels stay readable and only the amounts are replaced, so a masked header still shows which
// totals it has.
QList<BillTotalsPiece> totalsFor(const Pass &pass, QList<BillTotalsPiece> pieces)
{
    if (masksAmounts(pass)) {
        for (BillTotalsPiece &piece : pieces)
            piece.amount = QString::fromUtf16(kMaskedAmountText);
    }
    return pieces;
}

// The card's own number style counts only when the card uses the row style and one is set;
// otherwise the theme's is taken. Size and weight are overwritten in both cases, so just the
// family and the remaining traits come from the style.
QFont numberFont(const NormalBillCard &card, int pixelSize, QFont::Weight weight)
{
    QFont font = card.usesRowNumStyle() && card.baseOptions().numStyle ? *card.baseOptions().numStyle
                                                                       : AppTheme::instance().numberStyle();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

double textWidth(const QFont &font, const QString &text)
{
    return textAdvance(font, text);
}

// Draws `text` in `box`, cut with an ellipsis; returns the width drawn.
double drawText(const Pass &pass, const QRectF &box, const QString &text, const QFont &font, const QColor &color,
                Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter, bool strike = false)
{
    // The text is cut and measured in a pass without a painter too, because callers such as
    // drawTotals and drawMembers advance by the returned width. A negative box width counts as
    // zero.
    const ElidedLine line = elidedLine(font, text, std::max(0.0, box.width()));
    const QString &shown = line.shown;
    const double width = line.width;
    if (pass.paints() && !shown.isEmpty()) {
        // The strike-out goes on a copy, so the font the caller reuses for its next text stays
        // unstruck.
        QFont drawn = font;
        drawn.setStrikeOut(strike);
        pass.painter->setFont(drawn);
        pass.painter->setPen(color);
        pass.painter->drawText(box, int(alignment) | Qt::TextSingleLine, shown);
    }
    return width;
}

QColor divider(const QWidget *)
{
    return AppTheme::instance().installed().divider;
}

QColor cardColor()
{
    return AppTheme::instance().installed().card;
}

QColor withAlpha(QColor color, double opacity)
{
    // The opacity replaces the alpha the colour had and is not multiplied with it: a colour at 0.5
    // given 0.24 comes out at 0.24.
    color.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    return color;
}

void fillRounded(const Pass &pass, const QRectF &rect, const CornerRadii &corners, const QColor &color)
{
    // An empty rectangle draws nothing, so callers may pass boxes whose width has shrunk to zero.
    if (!pass.paints() || rect.isEmpty())
        return;
    pass.painter->setPen(Qt::NoPen);
    pass.painter->setBrush(color);
    if (corners.isSquare())
        pass.painter->drawRect(rect);
    else
        pass.painter->drawPath(corners.path(rect));
}

void drawDivider(const Pass &pass, double left, double right, double y)
{
    if (!pass.paints())
        return;
    Hairline::drawHorizontal(*pass.painter, left, right, y, divider(pass.place), 0.5);
}

// ---- amounts ----

struct AmountSize
{
    double width = 0;
    double height = 0;
};

// drawAmount takes its box from here, so the fonts, gaps and line heights in the two functions
// have to change together; otherwise the text is cut short or loses its right alignment.
AmountSize measureAmount(const Pass &pass, const NormalBillCard &card, const BillAmountView &view, bool horizontal)
{
    switch (view.form) {
    case BillAmountView::Form::none:
        return {};
    case BillAmountView::Form::detailsButton:
        // Eight pixels of padding on each side of the label: a text of 30 gives a button 46 wide.
        // This font ignores the font scale.
        return {textWidth(pass.font(12, QFont::DemiBold), translate(view.buttonText)) + 16, 22};
    default:
        break;
    }
    const QFont valueFont
        = numberFont(card, int(std::lround(15 * (horizontal ? pass.fontScale : 1.0))), QFont::DemiBold);
    const double valueWidth = textWidth(valueFont, view.text());
    // Without a gross amount both layouts are one line of 20, but only the horizontal one lets the
    // font scale widen the value.
    if (!view.grossText)
        return {valueWidth, 20};
    if (horizontal) {
        const QFont grossFont = pass.font(12, QFont::DemiBold, true);
        // The two spaces are measured in the gross font, as drawAmount does when it steps from the
        // gross amount to the value.
        return {textWidth(grossFont, *view.grossText + QStringLiteral("  ")) + valueWidth, 20};
    }
    const QFont grossFont = pass.font(10, QFont::Medium);
    // Stacked, the value has 20 and the struck gross amount 14 below it, hence 34. The wider of
    // the two sets the width.
    return {std::max(valueWidth, textWidth(grossFont, QStringLiteral(" ") + *view.grossText)), 34};
}

// Paints the amount with its right edge at `right`, vertically from `top`.
AmountSize drawAmount(const Pass &pass, const NormalBillCard &card, const BillAmountView &view, bool horizontal,
                      double right, double top)
{
    const AmountSize size = measureAmount(pass, card, view, horizontal);
    if (view.form == BillAmountView::Form::none)
        return size;
    const QRectF box(right - size.width, top, size.width, size.height);
    if (view.form == BillAmountView::Form::detailsButton) {
        // One pixel is left free above and below, so the 22 high box holds a pill of 20 with a
        // corner radius of 10.
        const QRectF pill = box.adjusted(0, 1, 0, -1);
        const QColor ink = ZyContextExtensions::foregroundColor(pass.place);
        fillRounded(pass, pill, CornerRadii::all(pill.height() / 2), withAlpha(ink, 0.1));
        drawText(pass, pill, translate(view.buttonText), pass.font(12, QFont::DemiBold), ink, Qt::AlignCenter);
        // Recorded with the drawn pill rather than the outer box, so clicks match what is visible.
        pass.area(BillRowHit::detailsButton, pill);
        return size;
    }
    const QColor color = BillRowPainter::toneColor(view.tone, pass.place);
    const QColor secondary = ZyContextExtensions::color54(pass.place);
    const QFont valueFont
        = numberFont(card, int(std::lround(15 * (horizontal ? pass.fontScale : 1.0))), QFont::DemiBold);
    if (horizontal) {
        double x = box.left();
        if (view.grossText) {
            const QFont grossFont = pass.font(12, QFont::DemiBold, true);
            const double grossWidth = textWidth(grossFont, *view.grossText);
            // The extra pixel keeps rounding from cutting a text that fits exactly. The gap is not
            // part of the drawn string, so the strike line ends with the digits.
            drawText(pass, QRectF(x, top, grossWidth + 1, 20), *view.grossText, grossFont, secondary,
                     Qt::AlignLeft | Qt::AlignVCenter, true);
            x += textWidth(grossFont, *view.grossText + QStringLiteral("  "));
        }
        // The value gets whatever is left of the box up to its right edge, again with one pixel to
        // spare.
        drawText(pass, QRectF(x, top, box.right() - x + 1, 20), view.text(), valueFont, color);
        return size;
    }
    drawText(pass, QRectF(box.left(), top, size.width + 1, 20), view.text(), valueFont, color,
             Qt::AlignRight | Qt::AlignVCenter);
    // The second line starts 20 below the first and is 14 high, which together is the 34 that
    // measureAmount reports.
    if (view.grossText)
        drawText(pass, QRectF(box.left(), top + 20, size.width + 1, 14), QStringLiteral(" ") + *view.grossText,
                 pass.font(10, QFont::Medium), secondary, Qt::AlignRight | Qt::AlignVCenter, true);
    return size;
}

// ---- small parts ----

AppIcon markIcon(BillSubTitleMark::Kind kind)
{
    switch (kind) {
    case BillSubTitleMark::Kind::cloud:
        return AppIcon::cloud;
    case BillSubTitleMark::Kind::cloudOff:
        return AppIcon::cloudOff;
    case BillSubTitleMark::Kind::split:
        return AppIcon::callSplit;
    case BillSubTitleMark::Kind::relation:
        return AppIcon::link;
    }
    // Reached only by a value outside the listed kinds, which is then shown as a link.
    return AppIcon::link;
}

// The sub-title in one line from `left`, at most `width` wide.
void drawSubTitle(const Pass &pass, const BillSubTitle &subTitle, double left, double top, double width)
{
    // An absent sub-title draws nothing, marks included. Whether the line takes height is up to
    // the caller, which looks at the same flag.
    if (!subTitle.present)
        return;
    const QColor secondary = ZyContextExtensions::color54(pass.place);
    double x = left;
    for (const BillSubTitleMark &mark : subTitle.marks) {
        if (pass.paints())
            AppIcons::paint(*pass.painter, QRectF(x, top + 1, 11, 12), markIcon(mark.kind),
                            mark.color.value_or(secondary), 10);
        // Each mark moves the text 13 to the right whether or not it is painted: with two marks
        // the text starts 26 in and has 26 less room before it is cut.
        x += 13;
    }
    drawText(pass, QRectF(x, top, std::max(0.0, left + width - x), 14), subTitle.text, pass.font(10, QFont::Medium),
             secondary);
}

// The account text ending at `right`; returns the width it took.
double drawCash(const Pass &pass, const BillCashText &cash, double right, double top, double maxWidth)
{
    if (cash.isEmpty())
        return 0;
    const QFont font = pass.font(10, QFont::Medium);
    const double iconWidth = cash.icon ? 15 : 0;
    // The icon keeps its 15 pixels and the text gives way. With 100 available and a text of 120
    // beside an icon, the text gets 85 and the whole takes 100.
    const double textW = std::min(textWidth(font, cash.text), std::max(0.0, maxWidth - iconWidth));
    // Laid out from the right edge inwards, so a short account text leaves its free room on the
    // sub-title's side.
    const double left = right - textW - iconWidth;
    if (cash.icon && pass.paints()) {
        CashIconOptions icon;
        icon.cash = cash.icon;
        icon.size = 12;
        CashIcon::paint(*pass.painter, QRectF(left, top + 1, 12, 12), icon);
    }
    drawText(pass, QRectF(left + iconWidth, top, textW + 1, 14), cash.text, font,
             BillRowPainter::toneColor(cash.tone, pass.place), Qt::AlignRight | Qt::AlignVCenter);
    return textW + iconWidth;
}

void drawAmountExt(const Pass &pass, const BaseBillCard::AmountExt &ext, double right, double top, double maxWidth)
{
    // The box reaches back from the right edge by the width given; callers add one pixel to the
    // measured width so that an exact fit is not cut.
    drawText(pass, QRectF(right - maxWidth, top, maxWidth, 14), ext.text, pass.font(ext.size, QFont::Normal),
             BillRowPainter::toneColor(ext.tone, pass.place), Qt::AlignRight | Qt::AlignVCenter);
}

double amountExtWidth(const Pass &pass, const std::optional<BaseBillCard::AmountExt> &ext)
{
    return ext ? textWidth(pass.font(ext->size, QFont::Normal), ext->text) : 0;
}

// Tag chips from `left`, wrapping within `width`; returns the height used.
double drawChips(const Pass &pass, const QList<BillTagChip> &chips, double left, double top, double width)
{
    if (chips.isEmpty())
        return 0;
    const QFont font = pass.font(10, QFont::Normal);
    constexpr double chipHeight = 16;
    double x = left;
    double y = top;
    for (const BillTagChip &chip : chips) {
        // A chip has four pixels of padding on each side. Capping it at the column width keeps one
        // long name from running out of the row; its text is cut instead.
        const double chipWidth = std::min(width, textWidth(font, chip.name) + 8);
        // The first test keeps a chip at the start of a line where it is, however wide. In a
        // column of 100, chips of 60 and 50 go on two lines, as 64 + 50 exceeds 100.
        if (x > left && x + chipWidth > left + width) {
            x = left;
            y += chipHeight + 4;
        }
        const QColor color = chip.color.value_or(ZyContextExtensions::tintColor(pass.place));
        const QRectF box(x, y, chipWidth, chipHeight);
        fillRounded(pass, box, CornerRadii::all(3), withAlpha(color, 0.1));
        drawText(pass, box.adjusted(4, 0, -4, 0), chip.name, font, color, Qt::AlignCenter);
        x += chipWidth + 4;
    }
    // Counts to the bottom of the last line without a gap after it: 16 for one line of chips, 36
    // for two.
    return y + chipHeight - top;
}

void drawPhotos(const Pass &pass, const QStringList &photos, double left, double top, double width)
{
    double x = left;
    // Shows only whole photos in a single row and drops the rest. At a width of 200 they start at
    // 0, 66 and 132, and a fourth would end at 258. The half pixel absorbs rounding when the width
    // is an exact fit.
    for (int index = 0; index < photos.size() && x + kPhotoSize <= left + width + 0.5; ++index) {
        const QRectF box(x, top, kPhotoSize, kPhotoSize);
        if (pass.paints()) {
            ZyImageOptions image;
            image.image = photos[index];
            image.width = kPhotoSize;
            image.height = kPhotoSize;
            image.defaultImage = QStringLiteral("assets/images/picture_break.png");
            image.borderRadius = CornerRadii::all(4);
            ZyImage::paint(*pass.painter, box, image);
        }
        // Recorded inside the loop, so a photo that did not fit has no area, and the index still
        // matches the bill's own list.
        pass.area(BillRowHit::photo, box, index);
        x += kPhotoSize + 6;
    }
}

// The remark, photos and tags block; returns its height.
double drawRemarkBlock(const Pass &pass, const BillRemarkBlock &block, double left, double top, double width)
{
    if (block.isEmpty())
        return 0;
    const QFont remarkFont = pass.font(12, QFont::Normal);
    const QColor secondary = ZyContextExtensions::color54(pass.place);
    // Unless the block wants its photos below, the first photo stands at the left and the tags and
    // remark move into a column beside it.
    const bool photoLeft = !block.photosBelow() && !block.photos.isEmpty();
    // Beside a photo the column starts 68 in, which is the photo's 60 and a gap of 8.
    const double columnLeft = photoLeft ? left + kPhotoSize + 8 : left;
    const double columnWidth = std::max(0.0, left + width - columnLeft);
    double y = top;
    // The chips are drawn and measured in the same call, and the remark starts below them with a
    // gap of 4 only when there were any.
    const double chipsHeight = drawChips(pass, block.tags, columnLeft, y, columnWidth);
    if (chipsHeight > 0)
        y += chipsHeight + 4;
    if (!block.remark.isEmpty()) {
        const double line = lineHeight(remarkFont);
        for (const QString &text : brokenLines(block.remark, remarkFont, columnWidth, 3)) {
            drawText(pass, QRectF(columnLeft, y, columnWidth, line), text, remarkFont, secondary);
            y += line;
        }
    }
    double height = y - top;
    if (photoLeft) {
        // Passing one photo's width as the room makes drawPhotos stop after the first.
        drawPhotos(pass, block.photos, left, top, kPhotoSize);
        // The photo can be taller than the text beside it, so the block is at least as high as the
        // photo.
        height = std::max(height, kPhotoSize);
    } else if (!block.photos.isEmpty()) {
        // The gap of 6 applies only when there is something above the photos. Tags and remark of
        // 36 put the photos at 42 and make the block 102 high; photos alone make it 60.
        const double photosTop = top + height + (height > 0 ? 6 : 0);
        drawPhotos(pass, block.photos, left, photosTop, width);
        height = photosTop + kPhotoSize - top;
    }
    return height;
}

// The members strip of the timeline: overlapping avatars, or the names.
double drawMembers(const Pass &pass, const BillBean &bill, double left, double top, double maxWidth)
{
    // Without members the strip takes no width, and the caller has nothing to skip.
    if (!bill.members || bill.members->members.isEmpty())
        return 0;
    MultiImageMembersOptions options;
    // A shared bill lists its members as text, the others as avatars; the two settings exclude
    // each other here.
    options.avatar = !bill.isShare();
    options.textEnable = !options.avatar;
    const MultiImageOptions strip = MultiImage::membersOptions(*bill.members, 18, options);
    double x = left;
    if (strip.avatar) {
        for (const ZyImageOptions &image : strip.images) {
            if (pass.paints()) {
                pass.painter->setPen(Qt::NoPen);
                // The white disc under the smaller picture leaves a ring of one pixel, which
                // separates the overlapping avatars.
                pass.painter->setBrush(Qt::white);
                pass.painter->drawEllipse(QRectF(x, top, 18, 18));
                ZyImage::paint(*pass.painter, QRectF(x + 1, top + 1, 16, 16), image);
            }
            // Each avatar is 18 wide but moves the next by only 4/7 of that, about 10.3, so
            // neighbours overlap by about 7.7.
            x += 18 * 4 / 7.0;
        }
        // Adds the 3/7 that the last avatar still covers, then a gap of 4. Three avatars end at
        // about 38.6, so what follows starts at about 42.6.
        x += 18 * 3 / 7.0 + 4;
    }
    if (strip.textEnable && !strip.text.isEmpty())
        x += drawText(pass, QRectF(x, top, std::max(0.0, left + maxWidth - x), 18), strip.text,
                      pass.font(10, QFont::Medium), ZyContextExtensions::color54(pass.place));
    return x - left;
}

void drawTypeIcon(const Pass &pass, const NormalBillCard &card, const QRectF &box)
{
    if (pass.paints())
        ThemeShareUserShareCard::paintBillTypeIcon(*pass.painter, box, card.type(), pass.place);
}

// ---- headers ----

// The header totals ending at `right`, centred on `centerY`.
void drawTotals(const Pass &pass, const NormalBillCard &card, double right, double top, double height,
                const std::optional<SQLIncomeBean> &queried)
{
    // With totals switched off neither text nor hit area is produced.
    if (!card.options().totalEnable)
        return;
    // Totals that come with the card win over those queried and passed in through the state.
    const std::optional<SQLIncomeBean> row = card.presetDayTotals() ? card.presetDayTotals() : queried;
    const QList<BillTotalsPiece> pieces = totalsFor(pass, card.totalsDisplay(row, pass.state->showBalance));
    if (pieces.isEmpty())
        return;
    const QFont labelFont = pass.font(10, QFont::Normal, true);
    const QFont amountFont = numberFont(card, int(std::lround(11 * pass.fontScale)), QFont::DemiBold);
    // The line ends at a fixed right edge, so its full width has to be known before the first
    // piece can be placed. The strings and fonts here must match those in the drawing loop.
    double width = 0;
    for (int index = 0; index < pieces.size(); ++index) {
        width += textWidth(labelFont, translate(pieces[index].label) + QLatin1Char(' '))
            + textWidth(amountFont, pieces[index].amount);
        // The gap counts between pieces only; one after the last would push the line away from the
        // right edge.
        if (index + 1 < pieces.size())
            width += textWidth(amountFont, QStringLiteral("  "));
    }
    double x = right - width;
    // Four pixels wider than the text on each side, and as high as the header, to make it easier
    // to hit.
    const QRectF area(x - 4, top, width + 8, height);
    pass.area(BillRowHit::totals, area);
    const QColor secondary = ZyContextExtensions::color54(pass.place);
    for (int index = 0; index < pieces.size(); ++index) {
        const QString label = translate(pieces[index].label) + QLatin1Char(' ');
        // The label carries a trailing space, so advancing by the drawn width also leaves the gap
        // before the amount.
        x += drawText(pass, QRectF(x, top, textWidth(labelFont, label) + 1, height), label, labelFont, secondary);
        const QColor amountColor = BillRowPainter::toneColor(pieces[index].tone, pass.place);
        x += drawText(pass, QRectF(x, top, textWidth(amountFont, pieces[index].amount) + 1, height),
                      pieces[index].amount, amountFont, amountColor);
        x += textWidth(amountFont, QStringLiteral("  "));
    }
}

double drawMonthHeader(const Pass &pass, const NormalBillCard &card, double left, double top, double width)
{
    // Header heights are fixed, whatever totals have arrived, so a row measured before its totals
    // are known keeps its height afterwards.
    const QRectF box(left, top, width, kMonthHeaderHeight);
    drawText(pass, QRectF(left + 4, top, width / 2, kMonthHeaderHeight), card.monthHeaderText(),
             pass.font(11, QFont::DemiBold), ZyContextExtensions::color87(pass.place));
    drawTotals(pass, card, box.right() - 4, top, kMonthHeaderHeight, pass.state->monthTotals);
    return kMonthHeaderHeight;
}

double drawDayHeader(const Pass &pass, const NormalBillCard &card, const QRectF &frame, double top,
                     const CornerRadii &corners)
{
    const QRectF box(frame.left(), top, frame.width(), kDayHeaderHeight);
    const QColor tint = ZyContextExtensions::tintColor(pass.place);
    // Only the top corners are rounded, because the bill continues directly below the header.
    const CornerRadii topCorners {corners.topLeft, corners.topRight, 0, 0};
    fillRounded(pass, box, topCorners, withAlpha(tint, 0.06));
    fillRounded(pass, QRectF(box.left() + kInset, top + 10, 3, 12), CornerRadii::all(1.5), tint);
    const QFont font = pass.font(11, QFont::DemiBold);
    const QString text = card.dayHeaderText();
    const double textW = drawText(pass, QRectF(box.left() + kInset + 9, top, box.width() / 2, kDayHeaderHeight), text,
                                  font, ZyContextExtensions::color87(pass.place));
    // Starts four pixels before the text and ends four after it: the text begins at the inset plus
    // 9, the area at the inset plus 5.
    pass.area(BillRowHit::dayHeaderDate, QRectF(box.left() + kInset + 5, top, textW + 8, kDayHeaderHeight));
    drawTotals(pass, card, box.right() - kInset, top, kDayHeaderHeight, pass.state->dayTotals);
    return kDayHeaderHeight;
}

// ---- content styles ----

struct Content
{
    // The bounds a content style draws in. There is no bottom, since the style finds its own
    // height and returns it.
    double left = 0;
    double right = 0;
    double top = 0;
};

// The second line of styles 0 and 3: the sub-title, and at its right the
// amount extension or the account text; whether the line holds anything.
bool drawSecondLine(const Pass &pass, const NormalBillCard &card, double left, double right, double top, bool cashShown)
{
    const double width = std::max(0.0, right - left);
    const BillSubTitle subTitle = card.subTitleOfStyle();
    double rightWidth = 0;
    bool hasLine = subTitle.present;
    // When the extension is enabled it replaces the account text altogether, even if this bill has
    // no extension to show.
    if (card.options().amountExtEnable) {
        const std::optional<BaseBillCard::AmountExt> ext = amountExtFor(pass, card.wAmountExt());
        // At most half the line, so a long extension leaves room for the sub-title.
        rightWidth = std::min(amountExtWidth(pass, ext), width * 0.5);
        if (ext) {
            drawAmountExt(pass, *ext, right, top, rightWidth + 1);
            hasLine = true;
        }
    } else if (cashShown) {
        const BillCashText cash = card.wCash();
        if (!cash.isEmpty()) {
            // The account text gets no more than 45 percent of the line: 90 of 200.
            rightWidth = drawCash(pass, cash, right, top, width * 0.45);
            hasLine = true;
        }
    }
    // Drawn last because it takes what the right part left over, less a gap of 8.
    drawSubTitle(pass, subTitle, left, top, std::max(0.0, width - rightWidth - 8));
    return hasLine;
}

// The creator and payer line, right-aligned; the height it took.
double drawCreator(const Pass &pass, const NormalBillCard &card, double left, double top, double width)
{
    const QString creator = card.wCreator();
    if (creator.isEmpty())
        return 0;
    drawText(pass, QRectF(left, top + 2, width, 14), creator, pass.font(10, QFont::Normal),
             ZyContextExtensions::color54(pass.place), Qt::AlignRight | Qt::AlignVCenter);
    // Two pixels above the text and its 14 pixel line; the caller adds this to its running
    // position.
    return 16;
}

// The first line of styles 0 and 3: the amount at the right end, and where
// the text column beside the type icon starts.
struct FirstLine
{
    // Field order matters: the styles unpack this structure by position, so swapping the two
    // doubles would compile and mix them up.
    double textLeft = 0;
    double textWidth = 0;
    AmountSize amount;
};

FirstLine drawFirstLineAmount(const Pass &pass, const NormalBillCard &card, const Content &c)
{
    FirstLine line;
    line.textLeft = c.left + card.options().iconSize + kIconGap;
    line.textWidth = std::max(0.0, c.right - line.textLeft);
    // Masked before it is drawn, so the width handed on for the title already belongs to the mask.
    const BillAmountView amount = amountFor(pass, card.wAmount(true));
    line.amount = drawAmount(pass, card, amount, true, c.right, c.top + kPadding);
    return line;
}

double style0(const Pass &pass, const NormalBillCard &card, const Content &c)
{
    const NormalBillCardOptions &options = card.options();
    const double iconSize = options.iconSize;
    const auto [textLeft, textWidthAll, amountSize] = drawFirstLineAmount(pass, card, c);
    double y = c.top + kPadding;
    // The title ends 8 pixels before the amount, so the amount is shown in full and the title is
    // the one that is cut.
    drawText(pass, QRectF(textLeft, y, std::max(0.0, textWidthAll - amountSize.width - 8), 20), card.wTitle(),
             pass.font(14, QFont::Medium), ZyContextExtensions::color87(pass.place));
    y += 22;
    // The second line costs height only when something stands in it, so a bill with a title alone
    // stays at the minimum height.
    if (drawSecondLine(pass, card, textLeft, c.right, y, card.showsCashInStyle0()))
        y += 16;
    if (card.hasExtConent()) {
        // The same gap of 4 is used for the position and, when the block is not empty, for the
        // height. An empty block adds neither.
        const double blockHeight = drawRemarkBlock(pass, card.wRemarkAndImage(), textLeft, y + 4, textWidthAll);
        if (blockHeight > 0)
            y += blockHeight + 4;
    }
    y += drawCreator(pass, card, textLeft, y, textWidthAll);
    // With title and sub-title this is 10 + 22 + 16 + 10 = 58. With a title alone it would be 42,
    // and the minimum of 55 applies.
    const double height = std::max(kMinRowHeight, y + kPadding - c.top);
    // The icon comes last because centring it needs the finished height. On rows where the card
    // asks for it, the icon stays level with the title instead.
    const double iconTop = card.iconOnTop() ? c.top + kPadding : c.top + (height - iconSize) / 2;
    drawTypeIcon(pass, card, QRectF(c.left, iconTop, iconSize, iconSize));
    return height;
}

// Styles 1 and 2: title over sub-title, the amount at the right end.
double styleCompact(const Pass &pass, const NormalBillCard &card, const Content &c, bool dot)
{
    const NormalBillCardOptions &options = card.options();
    // The dot variant reserves a fixed 30, the other the icon and its gap.
    const double leadWidth = dot ? 30 : options.iconSize + kIconGap;
    const double textLeft = c.left + leadWidth;
    const BillAmountView amount = amountFor(pass, card.wAmount(options.amountExtEnable));
    const std::optional<BaseBillCard::AmountExt> ext
        = options.amountExtEnable ? amountExtFor(pass, card.wAmountExt()) : std::optional<BaseBillCard::AmountExt> {};
    // Measured first, because the title's width and the centring of the right block both depend on
    // it. The same layout flag has to go to drawAmount below.
    AmountSize amountSize = measureAmount(pass, card, amount, options.amountExtEnable);
    const double extWidth = amountExtWidth(pass, ext);
    const double rightWidth = std::max(amountSize.width, extWidth);
    const BillSubTitle subTitle = card.subTitleOfStyle();
    // Twenty for the title and 16 for a sub-title. With both, the row is 36 + 20 = 56 high; with a
    // title alone, 40 is raised to 55.
    const double blockHeight = 20 + (subTitle.present ? 16 : 0);
    const double height = std::max(kMinRowHeight, blockHeight + 2 * kPadding);
    const double top = c.top + (height - blockHeight) / 2;
    const double textW = std::max(0.0, c.right - textLeft - rightWidth - 8);
    drawText(pass, QRectF(textLeft, top, textW, 20), card.wTitle(), pass.font(14, QFont::Medium),
             ZyContextExtensions::color87(pass.place));
    drawSubTitle(pass, subTitle, textLeft, top + 22, textW);
    const double rightHeight = amountSize.height + (ext ? 16 : 0);
    // The right block is centred by its own height, independent of the left one: an amount of 20
    // alone in a row of 55 starts at 17.5.
    const double rightTop = c.top + (height - rightHeight) / 2;
    drawAmount(pass, card, amount, options.amountExtEnable, c.right, rightTop);
    if (ext)
        drawAmountExt(pass, *ext, c.right, rightTop + amountSize.height, rightWidth + 1);
    if (dot) {
        if (pass.paints()) {
            pass.painter->setPen(Qt::NoPen);
            // The dot takes the tone of the amount, which tells the kind of bill where there is no
            // icon.
            pass.painter->setBrush(BillRowPainter::toneColor(card.amountColor(), pass.place));
            pass.painter->drawEllipse(QPointF(c.left + 12, c.top + height / 2), 2.5, 2.5);
        }
    } else {
        drawTypeIcon(pass, card,
                     QRectF(c.left, c.top + (height - options.iconSize) / 2, options.iconSize, options.iconSize));
    }
    return height;
}

double style3(const Pass &pass, const NormalBillCard &card, const Content &c)
{
    const NormalBillCardOptions &options = card.options();
    const double iconSize = options.iconSize;
    const auto [textLeft, textWidthAll, amountSize] = drawFirstLineAmount(pass, card, c);
    double y = c.top + kPadding;
    const BillRichTitle title = card.wRichTitle();
    double x = textLeft;
    // Chips and title share the space up to 8 pixels before the amount.
    const double titleRight = c.right - amountSize.width - 8;
    const QFont chipFont = pass.font(10, QFont::Normal);
    for (const BillTagChip &chip : title.chips) {
        const double chipWidth = textWidth(chipFont, chip.name) + 8;
        // The first chip that does not fit ends the loop, so later ones are left out even if they
        // are narrower, and the order stays intact. These chips do not wrap as those in drawChips
        // do.
        if (x + chipWidth > titleRight)
            break;
        const QColor color = chip.color.value_or(ZyContextExtensions::tintColor(pass.place));
        const QRectF box(x, y + 2, chipWidth, 16);
        fillRounded(pass, box, CornerRadii::all(3), withAlpha(color, 0.1));
        drawText(pass, box, chip.name, chipFont, color, Qt::AlignCenter);
        x += chipWidth + 4;
    }
    // The title takes what the chips left over, possibly nothing.
    drawText(pass, QRectF(x, y, std::max(0.0, titleRight - x), 20), title.text, pass.font(12, QFont::Normal, true),
             AppTheme::instance().installed().largeBodyText);
    y += 22;
    if (drawSecondLine(pass, card, textLeft, c.right, y, options.cashEnable))
        y += 16;
    // The photos come straight from the bill here. They fill a single row, so the height added is
    // 64 for any number of them.
    const QStringList photos = card.bill().photoUrls();
    if (!photos.isEmpty()) {
        drawPhotos(pass, photos, textLeft, y + 4, textWidthAll);
        y += kPhotoSize + 4;
    }
    y += drawCreator(pass, card, textLeft, y, textWidthAll);
    const double height = std::max(kMinRowHeight, y + kPadding - c.top);
    drawTypeIcon(pass, card, QRectF(c.left, c.top + kPadding, iconSize, iconSize));
    return height;
}

double style4(const Pass &pass, const NormalBillCard &card, const Content &c)
{
    const NormalBillCardOptions &options = card.options();
    const double iconSize = options.iconSize;
    const bool timeline = options.groupEnable;
    // The timeline node sits 14 to the right of the icon's edge: an icon of 24 puts it at 38 and
    // the text at 52. Without grouping there is no node and the text follows the icon.
    const double nodeX = c.left + (iconSize - 24 + 38);
    const double textLeft = timeline ? nodeX + 14 : c.left + iconSize + kIconGap;
    const double textWidthAll = std::max(0.0, c.right - textLeft);
    double y = c.top + 16;
    const BillAmountView amount = amountFor(pass, card.wAmount(true));
    // The title needs the amount's width, and it is cut 8 pixels before the amount as in the other
    // styles.
    const AmountSize amountSize = measureAmount(pass, card, amount, true);
    drawAmount(pass, card, amount, true, c.right, y - 4);
    drawText(pass, QRectF(textLeft, y - 4, std::max(0.0, textWidthAll - amountSize.width - 8), 20), card.wTitle(),
             pass.font(14, QFont::Medium), ZyContextExtensions::color87(pass.place));
    y += 18;
    const BillSubTitle subTitle = card.subTitleOfStyle();
    double rightWidth = 0;
    if (options.amountExtEnable) {
        const std::optional<BaseBillCard::AmountExt> ext = amountExtFor(pass, card.wAmountExt());
        rightWidth = std::min(amountExtWidth(pass, ext), textWidthAll * 0.5);
        if (ext)
            drawAmountExt(pass, *ext, c.right, y, rightWidth + 1);
        drawSubTitle(pass, subTitle, textLeft, y, std::max(0.0, textWidthAll - rightWidth - 8));
    } else {
        // The account text may use 40 percent of the width; the sub-title and the members share
        // the rest.
        if (options.cashEnable && card.timelineCashAllowed())
            rightWidth = drawCash(pass, card.wCash(), c.right, y, textWidthAll * 0.4);
        double x = textLeft;
        if (subTitle.present) {
            // The wanted width is the text, 13 for each mark and 2 to spare, capped at half the
            // column so that the members still get room.
            const double subWidth
                = std::min(textWidthAll * 0.5,
                           textWidth(pass.font(10, QFont::Medium), subTitle.text) + 13 * subTitle.marks.size() + 2);
            drawSubTitle(pass, subTitle, x, y, subWidth);
            x += subWidth + 6;
        }
        // The members get what remains between the sub-title and the account text, less a gap of
        // 8. The strip is raised by 2 because it is 18 high on a line of 14.
        drawMembers(pass, card.bill(), x, y - 2, std::max(0.0, c.right - rightWidth - 8 - x));
    }
    // Unlike in styles 0 and 3, the second line takes its height even when it is empty.
    y += 16;
    if (card.hasExtConent()) {
        const double blockHeight = drawRemarkBlock(pass, card.wRemarkAndImage(), textLeft, y + 2, textWidthAll);
        if (blockHeight > 0)
            y += blockHeight + 4;
    }
    // drawCreator puts 2 pixels above its text; starting 2 higher cancels them.
    y += drawCreator(pass, card, textLeft, y - 2, textWidthAll);
    const bool dayEnd = card.isDayEnd();
    const double height = std::max(dayEnd ? 50.0 : 56.0, y + 6 - c.top);
    drawTypeIcon(pass, card, QRectF(c.left, c.top + 10, iconSize, iconSize));
    if (timeline && pass.paints()) {
        const bool dark = ZyContextExtensions::isDarkAt(pass.place);
        const QColor line
            = dark ? withAlpha(Qt::white, 0.24) : withAlpha(AppTheme::instance().installed().divider, 0.15);
        QPainter &painter = *pass.painter;
        // The node's centre is 21 below the top of the content. Both line pieces stop 5 before it,
        // at the edge of the circle.
        const QPointF node(nodeX, c.top + 16 + 5);
        painter.setPen(QPen(line, 1));
        // The first bill of a day has no line above its node and the last none below, so each day
        // forms a strand of its own. In between, the pieces run to the row's edges and meet those
        // of the neighbouring rows.
        if (!card.isDayStart())
            painter.drawLine(QPointF(nodeX, c.top), QPointF(nodeX, node.y() - 5));
        if (!dayEnd)
            painter.drawLine(QPointF(nodeX, node.y() + 5), QPointF(nodeX, c.top + height));
        painter.setPen(Qt::NoPen);
        // A disc in the card's colour with a smaller one on it gives the node a light rim.
        painter.setBrush(cardColor());
        painter.drawEllipse(node, 5, 5);
        painter.setBrush(line);
        painter.drawEllipse(node, 3, 3);
    }
    return height;
}

double drawContent(const Pass &pass, const NormalBillCard &card, const Content &c)
{
    switch (card.options().style) {
    case 0:
        return style0(pass, card, c);
    case 1:
        return styleCompact(pass, card, c, true);
    case 2:
        return styleCompact(pass, card, c, false);
    case 3:
        return style3(pass, card, c);
    case 4:
        return style4(pass, card, c);
    // An unknown style takes no height and draws nothing, leaving the row with its headers.
    default:
        return 0;
    }
}

QColor decorationColor(const NormalBillCard &card)
{
    const std::optional<BillRowDecoration> &decoration = card.options().decoration;
    // A decoration without a colour of its own is filled like a card.
    return decoration && decoration->color ? *decoration->color : cardColor();
}

// The frame of one bill (buildBill): day header, content, divider.
double drawBill(const Pass &pass, const NormalBillCard &card, const QRectF &frame, double top, bool withChecks)
{
    const NormalBillCardOptions &options = card.options();
    // A row with check boxes is plain: square corners, no day header and no day column.
    const CornerRadii corners = withChecks ? CornerRadii {} : card.corners();
    double y = top;
    const bool dayHeader = !withChecks && card.showsDayHeader();
    if (dayHeader && options.margin && options.style != 4)
        y += kGroupGap;
    // Taken after the group gap, so the gap stays outside the decorated frame.
    const double frameTop = y;
    if (options.decoration && pass.paints()) {
        // The frame's height is known only after the walk: measure first.
        Pass measure = pass;
        measure.painter = nullptr;
        measure.areas = nullptr;
        // The inner call has no painter, so it does not come back into this branch. It starts from
        // the same top, and its result therefore includes the group gap; adding top gives the
        // absolute lower edge.
        const double bottom = drawBill(measure, card, frame, top, withChecks) + top;
        fillRounded(pass, QRectF(frame.left(), frameTop, frame.width(), bottom - frameTop), corners,
                    decorationColor(card));
    }
    if (dayHeader)
        y += drawDayHeader(pass, card, frame, y, corners);

    const bool dayColumn = !withChecks && card.showsDayColumn();
    // With a day column the content starts at 40, the column's width, without the usual inset of
    // 12.
    double left = frame.left() + (dayColumn ? 0 : kInset);
    // The cast relies on walk, which sets withChecks only for cards whose kind is check.
    const auto *check = withChecks ? static_cast<const CheckBillCard *>(&card) : nullptr;
    std::optional<QRectF> checkBox;
    if (check && check->checkOptions().checkEnable) {
        // The area runs from 10 to 34 and the content starts at 40. It is as high as the smallest
        // row, so the box stays at the top of a taller one.
        checkBox = QRectF(frame.left() + kInset - 2, y, 24, kMinRowHeight);
        left = checkBox->right() + 6;
    }
    if (dayColumn)
        left += kDayColumnWidth;
    const Content content {left, frame.right() - kInset, y};
    // The fill has to lie under the content, yet its height comes from the content, so the content
    // is walked once without painter or areas before anything is filled.
    Pass measure = pass;
    measure.painter = nullptr;
    measure.areas = nullptr;
    const double contentHeight = drawContent(measure, card, content);
    const QRectF contentRect(frame.left(), y, frame.width(), contentHeight);
    // A decorated row already has its frame's fill, which a second background would cover.
    if (pass.paints() && !options.decoration)
        fillRounded(pass, contentRect, {}, ZyContextExtensions::backgroundColor());
    // Drawn after the background and before the content, so the tint does not dull the text.
    // Pressed counts before hovered, at 0.06 against 0.03.
    if (pass.paints() && (pass.state->hovered || pass.state->pressed))
        fillRounded(pass, contentRect, CornerRadii {0, 0, corners.bottomRight, corners.bottomLeft},
                    withAlpha(ZyContextExtensions::color87(pass.place), pass.state->pressed ? 0.06 : 0.03));
    // Over the row's fill, which would hide it.
    if (checkBox && pass.paints())
        ZyCheckbox::paint(*pass.painter, *checkBox, check->checkOptions().isChecked, 20, {}, pass.place);
    // The whole row goes in before the parts lying on it, which makes it the fallback when no part
    // contains the point.
    pass.area(BillRowHit::content, contentRect);
    // The box lies on the content and answers before it.
    if (checkBox)
        pass.area(BillRowHit::checkBox, *checkBox);
    // Only the first bill of a day shows the date; the following ones keep the column empty so
    // that their contents line up.
    if (dayColumn && card.isDayStart()) {
        const BillDayColumn day = card.wDay();
        // The date is 19 + 11 = 30 high and centred in at most 55, so it starts 12.5 down in a row
        // of 55 or more and stays near the title of a tall bill.
        const double columnTop = y + (std::min(contentHeight, kMinRowHeight) - 30) / 2;
        drawText(pass, QRectF(frame.left(), columnTop, kDayColumnWidth, 19), day.day, numberFont(card, 18, QFont::Bold),
                 ZyContextExtensions::color54(pass.place), Qt::AlignCenter);
        drawText(pass, QRectF(frame.left(), columnTop + 19, kDayColumnWidth, 11), day.month,
                 pass.font(8, QFont::DemiBold), ZyContextExtensions::color54(pass.place), Qt::AlignCenter);
    }
    if (pass.paints()) {
        const QList<BillRowHitArea> *outer = pass.areas;
        Pass drawing = pass;
        drawing.areas = nullptr;
        // This walk only draws; the areas of the content are gathered by a separate one that has
        // no painter.
        drawContent(drawing, card, content);
        // Places inside the content answer before the content itself.
        if (outer) {
            Pass areasOnly = pass;
            areasOnly.painter = nullptr;
            drawContent(areasOnly, card, content);
        }
    } else if (pass.areas) {
        // A pass that wants neither drawing nor areas skips this, since the height is already
        // known from the first walk.
        drawContent(pass, card, content);
    }
    y += contentHeight;
    const bool divider = withChecks ? options.dividerEnable : card.showsDivider();
    if (divider) {
        // The line starts below the text and not below the icon: with an icon of 32 it is indented
        // by 54, or by 94 beside a day column. Rows with check boxes have it across the full
        // width.
        const double indent = withChecks ? 0 : (dayColumn ? kDayColumnWidth : 0) + kInset + options.iconSize + kIconGap;
        // Lies a quarter pixel above the row's lower edge and adds no height.
        drawDivider(pass, frame.left() + indent, frame.right() - (withChecks ? 0 : kInset), y - 0.25);
    }
    return y - top;
}

double drawCycleHeader(const Pass &pass, const CashBillCard &card, const QRectF &frame, double top)
{
    const bool collapsed = card.cashOptions().collapsed;
    const QRectF box(frame.left(), top, frame.width(), kCycleHeaderHeight);
    // A collapsed cycle has no bills below it, so its header closes the card with four round
    // corners; an open one leaves the bottom square.
    const CornerRadii corners = collapsed ? CornerRadii::all(8) : CornerRadii {8, 8, 0, 0};
    fillRounded(pass, box, corners, cardColor());
    // The entire header is one area, chevron and totals included.
    pass.area(BillRowHit::cycleHeader, box);
    const QColor secondary = ZyContextExtensions::color54(pass.place);
    drawText(pass, QRectF(box.left() + kInset, top + 8, box.width() / 2, 18), card.cycleTitle(),
             pass.font(13, QFont::DemiBold), ZyContextExtensions::color87(pass.place));
    const QFont spanFont = pass.font(10, QFont::DemiBold);
    const QString span = card.cycleSpan();
    const QRectF spanBox(box.left() + kInset, top + 28, textWidth(spanFont, span) + 8, 16);
    fillRounded(pass, spanBox, CornerRadii::all(3), ZyContextExtensions::color12(pass.place));
    drawText(pass, spanBox, span, spanFont, secondary, Qt::AlignCenter);

    // The ribbon takes the top right corner; the chevron and totals keep clear of it.
    const double ribbonSpace = card.showsUnbilledRibbon() ? 22 : 0;
    // With the ribbon the chevron starts 54 before the right edge, otherwise 32. The totals end 6
    // before the chevron, so they move along with it.
    const double chevronLeft = box.right() - kInset - 20 - ribbonSpace;
    if (pass.paints()) {
        QPainter &painter = *pass.painter;
        painter.save();
        // The origin moves to the chevron's centre so that it turns in place. Save and restore
        // keep the move and the rotation from affecting what is drawn next.
        painter.translate(chevronLeft + 10, top + kCycleHeaderHeight / 2);
        if (collapsed)
            painter.rotate(-90);
        AppIcons::paint(painter, QRectF(-10, -10, 20, 20), AppIcon::expandMore, secondary, 20);
        painter.restore();
    }
    const QList<BillTotalsPiece> totals = totalsFor(pass, card.cycleTotals());
    const QFont amountFont = numberFont(card, int(std::lround(12 * pass.fontScale)), QFont::DemiBold);
    const QFont labelFont = pass.font(10, QFont::DemiBold, true);
    double right = chevronLeft - 6;
    double firstLine = 0;
    QList<BillTotalsPiece> signedPieces;
    std::optional<BillTotalsPiece> balance;
    for (const BillTotalsPiece &piece : totals) {
        // The balance is recognised by its untranslated label and goes on a line of its own. The
        // text has to stay equal to the one cycleTotals uses, or the balance joins the first line.
        if (piece.label == QStringLiteral("结余"))
            balance = piece;
        else
            signedPieces.append(piece);
    }
    for (const BillTotalsPiece &piece : signedPieces)
        firstLine += textWidth(amountFont, piece.label + piece.amount) + 6;
    // With a balance the two lines start at 8 and 28; without one the single line is centred at
    // (52 - 18) / 2 = 17.
    const double lineTop = balance ? top + 8 : top + (kCycleHeaderHeight - 18) / 2;
    // The sum holds a gap of 6 after each piece, so the last one is given back. Pieces of 50 and
    // 40 sum to 102 and start 96 before the right edge, where the second one then ends.
    double x = right - firstLine + 6;
    for (const BillTotalsPiece &piece : signedPieces)
        x += drawText(pass, QRectF(x, lineTop, textWidth(amountFont, piece.label + piece.amount) + 1, 18),
                      piece.label + piece.amount, amountFont, BillRowPainter::toneColor(piece.tone, pass.place))
            + 6;
    if (balance) {
        const QString text = translate(balance->label) + QLatin1Char(' ') + balance->amount;
        drawText(pass, QRectF(right - textWidth(labelFont, text) - 1, lineTop + 20, textWidth(labelFont, text) + 2, 15),
                 text, labelFont, secondary, Qt::AlignRight | Qt::AlignVCenter);
    }
    if (card.showsUnbilledRibbon() && pass.paints()) {
        BadgeGeometry geometry;
        geometry.width = 44;
        geometry.height = 44;
        geometry.cutX = 22;
        geometry.cutY = 22;
        geometry.cornerRadius = 8;
        geometry.alignment = BadgeAlignment::topRight;
        TextStyleData style;
        style.size = 9;
        style.weight = 600;
        style.color = Qt::white;
        const RotatedCornerDecoration ribbon(geometry, ZyContextExtensions::tintColor(pass.place),
                                             {translate(QStringLiteral("未出账")), style}, LabelInsets {2, {}});
        // Painted at the end, over the header's fill, and placed by the header's own corner and
        // size.
        ribbon.createBoxPainter().paint(*pass.painter, box.topLeft(), box.size());
    }
    return kCycleHeaderHeight;
}

double walk(const Pass &pass, const NormalBillCard &card, const QRectF &rect)
{
    // Tested before the margins, so an empty row has no height at all.
    if (card.isEmptyRow())
        return 0;
    const NormalBillCardOptions &options = card.options();
    const QMargins margin = options.margin.value_or(QMargins());
    // Only the side margins are applied here; the upper one moves the start and the lower one is
    // added to the result. The rectangle's height is not used, which lets height() pass zero.
    const QRectF frame = rect.adjusted(margin.left(), 0, -margin.right(), 0);
    double y = rect.top() + margin.top();

    if (card.kind() == BillRowKind::cash) {
        // The kind vouches for this cast, so a card reporting cash must be a CashBillCard.
        const auto &cash = static_cast<const CashBillCard &>(card);
        // The first bill of a cycle carries the header for all of them. Collapsed, with a bill
        // before it and no margins, it is 8 + 52 = 60 high.
        if (cash.isMonthStart()) {
            if (options.previousBill)
                y += kGroupGap;
            y += drawCycleHeader(pass, cash, frame, y);
            if (!cash.cashOptions().collapsed) {
                drawDivider(pass, frame.left(), frame.right(), y + 0.25);
                // The divider under the header is given half a pixel of its own, so the first
                // bill's fill does not cover it.
                y += 0.5;
            }
        } else if (cash.cashOptions().collapsed) {
            // The other bills of a collapsed cycle vanish completely, margins included.
            return 0;
        }
        if (cash.cashOptions().collapsed)
            return y - rect.top() + margin.bottom();
        y += drawBill(pass, card, frame, y, false);
        return y - rect.top() + margin.bottom();
    }
    if (card.kind() == BillRowKind::check) {
        // Check rows go straight to the bill, without a month header.
        y += drawBill(pass, card, frame, y, true);
        return y - rect.top() + margin.bottom();
    }
    if (card.showsMonthHeader())
        y += drawMonthHeader(pass, card, frame.left(), y, frame.width());
    y += drawBill(pass, card, frame, y, false);
    return y - rect.top() + margin.bottom();
}

Pass makePass(const QWidget *place, const BillRowPaintState &state)
{
    Pass pass;
    pass.place = place;
    // Keeps a pointer, so the state handed in must live as long as the pass is used.
    pass.state = &state;
    pass.base = place ? place->font() : QApplication::font();
    pass.fontScale = billCardSettings().fontScale;
    return pass;
}

} // namespace

namespace BillRowPainter {

QColor toneColor(BillTone tone, const QWidget *place)
{
    const StandardThemeData &theme = AppTheme::instance().installed();
    switch (tone) {
    case BillTone::plain:
        return theme.onSurface;
    case BillTone::body:
        return theme.largeBodyText;
    case BillTone::income:
        // Income and expense colours come from DataCenter and not from the theme, so a change of
        // theme alone does not settle them.
        return DataCenter::instance().upColor();
    case BillTone::expense:
        return DataCenter::instance().downColor();
    case BillTone::secondary:
        return ZyContextExtensions::color54(place);
    case BillTone::orange:
        return QColor::fromRgba(0xFFFF9800);
    }
    return theme.onSurface;
}

double height(const NormalBillCard &card, double width, const QWidget *place)
{
    // Measured with default state: no totals, hover or press. That holds only as long as none of
    // these affects the height.
    const BillRowPaintState state;
    return walk(makePass(place, state), card, QRectF(0, 0, width, 0));
}

void paint(QPainter &painter, const QRectF &rect, const NormalBillCard &card, const BillRowPaintState &state,
           const QWidget *place, QList<BillRowHitArea> *areas)
{
    Pass pass = makePass(place, state);
    pass.painter = &painter;
    // May be null. Areas are appended to a given list without clearing it, so a list used again
    // has to be emptied by the caller.
    pass.areas = areas;
    // The parts change pen, brush and font freely; this pair returns the painter to the caller
    // unchanged.
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    walk(pass, card, rect);
    painter.restore();
}

QList<BillRowHitArea> hitAreas(const QRectF &rect, const NormalBillCard &card, const BillRowPaintState &state,
                               const QWidget *place)
{
    QList<BillRowHitArea> areas;
    // No painter is set, so this can run outside a paint event. The rectangle and state should be
    // those of the painted row, because the size of the totals area follows the state.
    Pass pass = makePass(place, state);
    pass.areas = &areas;
    walk(pass, card, rect);
    return areas;
}

BillRowHitArea hitAt(const QList<BillRowHitArea> &areas, const QPointF &point)
{
    // Searched from the back, since later entries lie on top: a point on a photo is also inside
    // the content, and the photo is found first.
    for (auto it = areas.crbegin(); it != areas.crend(); ++it) {
        if (it->rect.contains(point))
            return *it;
    }
    // No area contains the point, so the caller gets a default constructed one.
    return {};
}

} // namespace BillRowPainter
