/*
 * Paints items as list rows, grid tiles and coupon tickets directly with a QPainter, and works out
 * where their use buttons lie. paintRow and paintTile lay everything out from the rectangle they
 * get, and paintRow hands a coupon to its own painter. The button rectangles come from functions
 * that painting calls as well, so the paddings in both must be changed together. Photos pass
 * through one image routine, which keeps scaled copies in a cache shared by the cards. The
 * painter's state is saved and restored around each card.
 */
#include "features/functions/item/item_card.h"

#include "app/data_center.h"
#include "widgets/image_load_state.h"
#include "common/image_source.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/db/beans/asset_extra.h"
#include "features/functions/item/item_extra_reading.h"
#include "widgets/app_icons.h"
#include "widgets/clippers.h"
#include "widgets/image_loader.h"

#include <QCache>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <exception>

namespace {

// Drawn for an item without a photo and for a web photo whose loading failed.
const QString kItemDefaultPicture = QStringLiteral("assets/images/def_subscription_icon.svg");

// Photos scaled to the size their cards paint them, so a repaint draws a
// small picture instead of scaling the decoded one again (at most 48 MB).
QCache<QString, QImage> &itemThumbnails()
{
    // The limit is in bytes because entries are inserted with their byte size as cost. A 120 by
    // 120 picture at 4 bytes per pixel costs 57600, so about 870 of them fit before QCache drops
    // the least recently used. QCache has no locking of its own, so calls must stay on one thread.
    static QCache<QString, QImage> thumbnails(48 * 1024 * 1024);
    return thumbnails;
}

// Draws the photo from the cache, filling it first if needed. False means that nothing was drawn,
// because the box is empty or the picture is not available, and the caller decides what to show
// instead.
bool paintItemThumbnail(QPainter &painter, const QRectF &box, const ImageSource &source)
{
    // The copy is made in device pixels to stay sharp: a 60 by 60 box at a ratio of 2 needs 120 by
    // 120 pixels.
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize pixels = (box.size() * ratio).toSize();
    if (pixels.isEmpty())
        return false;
    // The pixel size is part of the key, so the same photo in a row and in a tile, or on screens
    // with different ratios, has separate entries.
    const QString key = ImageLoader::keyOf(source) + QStringLiteral("@%1x%2").arg(pixels.width()).arg(pixels.height());
    if (const QImage *cached = itemThumbnails().object(key)) {
        painter.drawImage(fittedRect(box, cached->deviceIndependentSize(), ImageFit::contain), *cached);
        return true;
    }
    QImage *scaled = nullptr;
    if (source.kind == ImageSource::Kind::file) {
        // A photo of the store is read at the card's size: decoding the whole
        // photo and scaling it down cost most of a first screen of cards.
        QImageReader reader(source.location);
        const QSize whole = reader.size();
        // An invalid size means the reader could not tell it, and the loader below takes over.
        // Keeping the aspect ratio, a 4000 by 3000 photo for 120 by 120 pixels is read at 120 by
        // 90.
        if (whole.isValid()) {
            reader.setScaledSize(whole.scaled(pixels, Qt::KeepAspectRatio));
            const QImage read = reader.read();
            if (!read.isNull())
                scaled = new QImage(read);
        }
    }
    // Covers sources that are not files and files the reader could not decode. A null picture is
    // not cached, so a later repaint asks the loader again.
    if (!scaled) {
        const QImage picture = ImageLoader::instance().image(source);
        if (picture.isNull())
            return false;
        scaled = new QImage(picture.scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    // Must be set before drawing: it makes the 120 by 90 copy count as 60 by 45 in the painter's
    // units, which fittedRect works in.
    scaled->setDevicePixelRatio(ratio);
    // Drawing comes before the insert, which hands the image to the cache: QCache deletes at once
    // an object whose cost exceeds its limit, so scaled must not be used afterwards. The cap keeps
    // the cost within an int.
    painter.drawImage(fittedRect(box, scaled->deviceIndependentSize(), ImageFit::contain), *scaled);
    itemThumbnails().insert(key, scaled, int(std::min<qsizetype>(scaled->sizeInBytes(), 1 << 30)));
    return true;
}

// Rounds to whole pixels and never goes below 6, as setPixelSize needs a positive whole number: 12
// at a scale of 1.3 is 15.6 and becomes 16.
QFont itemFont(double pixels, QFont::Weight weight = QFont::Normal)
{
    QFont font;
    font.setPixelSize(std::max(6, int(std::lround(pixels))));
    font.setWeight(weight);
    return font;
}

// Leaves its font and pen set on the painter, so code that draws after it has to set its own. The
// width is cut to a whole number before eliding, which is why callers that measure a text add a
// little room.
void drawElided(QPainter &painter, const QRectF &box, const QString &text, const QFont &font, const QColor &color,
                Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    painter.setFont(font);
    painter.setPen(color);
    const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, int(box.width()));
    painter.drawText(box, int(align) | Qt::TextSingleLine, shown);
}

// The progress is used as a plain factor, so it has to lie between 0 and 1 for the fill to stay on
// its track: 0.25 of a 300 wide bar fills 75. At 0 just the track is drawn.
void paintTargetBar(QPainter &painter, const QRectF &bar, const ItemCardTexts::TargetBar &target,
                    const ItemCardPainter::Style &style)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(style.page);
    const double radius = std::min(4.0, bar.height() / 2);
    painter.drawRoundedRect(bar, radius, radius);
    QRectF filled = bar;
    filled.setWidth(bar.width() * target.progress);
    painter.setBrush(target.reached ? QColor(0xFF4CAF50) : style.payout);
    if (filled.width() > 0)
        painter.drawRoundedRect(filled, radius, radius);
}

void paintQuickUse(QPainter &painter, const QRectF &button, const QString &text, bool iconOnly,
                   const ItemCardPainter::Style &style)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(style.accent);
    painter.drawRoundedRect(button, button.height() / 2, button.height() / 2);
    // Icon and text turn black on a light accent and white on a darker one, to stay readable
    // whatever the theme colour.
    const QColor onAccent = style.accent.lightnessF() > 0.6 ? QColor(Qt::black) : QColor(Qt::white);
    const QPixmap icon = AppIcons::pixmap(AppIcon::touchApp, 16, onAccent, painter.device()->devicePixelRatioF());
    if (iconOnly) {
        painter.drawPixmap(QPointF(button.center().x() - 8, button.center().y() - 8), icon);
        return;
    }
    QFont font = itemFont(12, QFont::DemiBold);
    // Takes 12 for the side margins and 20 for the icon with its gap, so an 80 wide button leaves
    // 48 for the text. The font shrinks from 12 to 9 at most; a text still too long is elided.
    while (font.pixelSize() > 9 && QFontMetricsF(font).horizontalAdvance(text) > button.width() - 12 - 20)
        font.setPixelSize(font.pixelSize() - 1);
    const double textWidth = QFontMetricsF(font).horizontalAdvance(text) + 2;
    // Icon, gap and text are centred as one group: a text measured at 40 gives 16 + 4 + 42 = 62,
    // which starts 31 left of the centre. The 2 spare pixels keep a fitting text from being
    // elided.
    const double whole = std::min(button.width() - 12, 16 + 4 + textWidth);
    const double left = button.center().x() - whole / 2;
    painter.drawPixmap(QPointF(left, button.center().y() - 8), icon);
    drawElided(painter, QRectF(left + 20, button.top(), whole - 20, button.height()), text, font, onAccent);
}

void paintCheck(QPainter &painter, const QPointF &centre, double size, const ItemCardPainter::Style &style)
{
    const QRectF disc(centre.x() - size / 2, centre.y() - size / 2, size, size);
    // Unselected is an empty ring and selected a filled disc without an outline. The tick's
    // corners are fractions of the size, so the mark scales with it.
    painter.setPen(style.selected ? Qt::NoPen : QPen(style.text54, 1.2));
    painter.setBrush(style.selected ? QBrush(style.accent) : QBrush(Qt::NoBrush));
    painter.drawEllipse(disc);
    if (style.selected) {
        QPen tick(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(tick);
        QPainterPath path;
        path.moveTo(disc.left() + size * 0.27, disc.top() + size * 0.52);
        path.lineTo(disc.left() + size * 0.44, disc.top() + size * 0.68);
        path.lineTo(disc.left() + size * 0.74, disc.top() + size * 0.34);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
}

void paintFocus(QPainter &painter, const QRectF &card, double radius, const ItemCardPainter::Style &style)
{
    if (!style.focused)
        return;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(style.accent, 2));
    // A pen is centred on its path, so the 2 wide line is moved in by 1 to lie within the card's
    // edge.
    painter.drawRoundedRect(card.adjusted(1, 1, -1, -1), radius, radius);
}

// While selecting, the left edge moves to make room for the check mark; right and bottom stay. The
// button rectangles use it too, so it must be applied to the full row rectangle.
QRectF cardPartOf(const QRectF &rect, const ItemCardPainter::Style &style)
{
    return style.selecting ? rect.adjusted(ItemCardPainter::kCheckColumn, 0, 0, 0) : rect;
}

void paintCoupon(QPainter &painter, const QRectF &card, const ItemCardData &data, const ItemCardPainter::Style &style)
{
    using ItemCardTexts::CouponState;
    // The clipper's outline starts at the origin, so it is moved to the card. It serves as
    // background, as clip for everything inside and, at the end, as the focus line.
    const QPainterPath outline = CouponClipper().getClip(card.size()).translated(card.topLeft());
    painter.setPen(Qt::NoPen);
    painter.setBrush(style.card);
    painter.drawPath(outline);
    painter.save();
    painter.setClipPath(outline);
    const QColor red(0xFFF44336);
    const QRectF left(card.left(), card.top(), CouponClipper::kNotchPosition, card.height());
    // With a photo the left part holds the picture and the amount moves next to the name; without
    // one, amount and condition fill the left part.
    if (!data.photo.isEmpty()) {
        ItemCardPainter::paintItemImage(painter, left.adjusted(10, 18, -10, -18), data.photo, false, 8, style);
    } else {
        QFont amount = itemFont(24, QFont::Bold);
        const QString amountText = NumExtension::numCurrencyWithoutZero(data.totalAmount);
        // Long amounts shrink from 24 down to 12 before they are elided, so that the figure stays
        // whole as long as possible.
        while (amount.pixelSize() > 12 && QFontMetrics(amount).horizontalAdvance(amountText) > left.width() - 8)
            amount.setPixelSize(amount.pixelSize() - 1);
        drawElided(painter, QRectF(left.left() + 4, left.top() + 20, left.width() - 8, 32), amountText, amount, red,
                   Qt::AlignCenter);
        QFont condition = itemFont(12);
        while (condition.pixelSize() > 9
               && QFontMetrics(condition).horizontalAdvance(data.condition) > left.width() - 8)
            condition.setPixelSize(condition.pixelSize() - 1);
        drawElided(painter, QRectF(left.left() + 4, left.top() + 54, left.width() - 8, 18), data.condition,
                   condition, red, Qt::AlignCenter);
    }
    // The dotted seam between the two parts.
    QPen seam(style.page, 1.5, Qt::DotLine);
    painter.setPen(seam);
    // The seam runs through the middle of the notch, as the left part ends where the notch begins.
    const double seamX = left.right() + CouponClipper::kNotchWidth / 2;
    painter.drawLine(QPointF(seamX, card.top() + 10), QPointF(seamX, card.bottom() - 10));

    // Leaves 12 on all sides: with the seam at 110 and the card's right edge at 350, the texts run
    // from 122 to 338, which is the 216 of 350 - 110 - 24.
    const QRectF right(seamX + 12, card.top() + 12, card.right() - seamX - 24, card.height() - 24);
    double nameRight = right.right();
    if (!data.photo.isEmpty()) {
        const QString amount = NumExtension::numCurrencyWithCode(data.totalAmount);
        const QFont font = itemFont(18, QFont::DemiBold);
        const double width = QFontMetricsF(font).horizontalAdvance(amount);
        drawElided(painter, QRectF(right.right() - width, right.top(), width, 22), amount, font, red,
                   Qt::AlignRight | Qt::AlignVCenter);
        // The name gets what the amount leaves, less a gap of 8.
        nameRight -= width + 8;
    }
    drawElided(painter, QRectF(right.left(), right.top(), nameRight - right.left(), 22), data.name,
               itemFont(15, QFont::DemiBold), style.text87);
    double y = right.top() + 24;
    if (!data.validity.text.isEmpty()) {
        // A used coupon is shown in the muted colour even if a validity colour is set.
        const QColor color = data.validity.state == CouponState::used ? style.text54
                                                                      : data.validColor.value_or(style.text54);
        drawElided(painter, QRectF(right.left(), y, right.width(), 14), data.validity.text, itemFont(10), color);
        y += 14;
    }
    y += 4;
    const bool usable = data.validity.state == CouponState::open;
    // The 80 are the 72 of the use button and a gap of 8, kept free so that the rule never runs
    // under the button.
    const double ruleRight = usable ? right.right() - 80 : right.right();
    if (!data.rule.isEmpty()) {
        painter.setFont(itemFont(11));
        painter.setPen(style.text54);
        const QString rule = translateArgs(QStringLiteral("使用规则：%s"), {data.rule});
        const QRectF box(right.left(), y, ruleRight - right.left(), right.bottom() - y);
        // The rule is elided for two lines: in a box of 150 it may measure 292. The 8 held back
        // allow for the space that wrapping at words leaves at a line's end.
        painter.drawText(box, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                         QFontMetrics(itemFont(11)).elidedText(rule, Qt::ElideRight, int(box.width() * 2 - 8)));
    }
    // The card has already lost its check column and couponUseRect cuts it again, but that moves
    // the left edge alone, while the button is placed from the right and bottom.
    if (const std::optional<QRectF> use = ItemCardPainter::couponUseRect(card, data, style)) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(red);
        painter.drawRoundedRect(*use, 13, 13);
        drawElided(painter, *use, translate(QStringLiteral("立即使用")), itemFont(12, QFont::Bold), Qt::white,
                   Qt::AlignCenter);
    }
    if (data.validity.state != CouponState::open) {
        // The ribbon across the bottom-right corner.
        painter.save();
        // The origin moves 30 in from the corner and the band is centred on it. Turned by 45
        // degrees, its half length of 45 reaches about 32 each way, past the card's edges, where
        // the clip trims it.
        painter.translate(card.right() - 30, card.bottom() - 30);
        painter.rotate(-45);
        const QRectF band(-45, -10, 90, 20);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(128, 128, 128, 204));
        painter.drawRect(band);
        // Any state other than open and used gets the expired label.
        const QString label = data.validity.state == CouponState::used ? translate(QStringLiteral("已使用"))
                                                                       : translate(QStringLiteral("已过期"));
        drawElided(painter, band.translated(1, 1), label, itemFont(11, QFont::Bold), QColor(0, 0, 0, 140),
                   Qt::AlignCenter);
        drawElided(painter, band, label, itemFont(11, QFont::Bold), Qt::white, Qt::AlignCenter);
        painter.restore();
    }
    // Ends the clip before the focus line is drawn; otherwise the outer half of the line, which is
    // centred on the outline, would be cut off.
    painter.restore();
    if (style.focused) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(style.accent, 2));
        painter.drawPath(outline);
    }
}

} // namespace

namespace ItemCardPainter {

// Drops the scaled copies alone; the loader's own pictures are not touched here. Cards painted
// later scale their photos again.
void clearThumbnails()
{
    itemThumbnails().clear();
}

// Draws the item's photo, or a card-coloured frame with the default picture if the url is empty;
// the border applies to that frame only. The clip and render hint set for a photo end with the
// restore on each way out.
void paintItemImage(QPainter &painter, const QRectF &box, const QString &url, bool border, double radius,
                    const Style &style)
{
    painter.save();
    QPainterPath clip;
    clip.addRoundedRect(box, radius, radius);
    if (!url.isEmpty()) {
        const bool web = url.startsWith(QStringLiteral("https:/")) || url.startsWith(QStringLiteral("http:/"));
        const ImageSource source
            = web ? AppNetworkImageProvider::source(url, 3) : getImageProvider(url, kItemDefaultPicture);
        painter.setClipPath(clip);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Bundled assets are drawn by the loader itself, while photos go through the thumbnail
        // cache.
        const bool drawn = source.kind == ImageSource::Kind::asset
            ? ImageLoader::instance().paint(painter, box, source, ImageFit::contain)
            : paintItemThumbnail(painter, box, source);
        if (drawn) {
            painter.restore();
            return;
        }
        // A web photo that is still loading leaves the box as it is; the default picture appears
        // once loading has failed.
        if (web && ImageLoader::instance().state(source) == ImageLoadState::failed)
            ImageLoader::instance().paint(painter, box, getImageProvider(kItemDefaultPicture), ImageFit::contain);
        painter.restore();
        return;
    }
    painter.setPen(border ? QPen(style.line, 1) : Qt::NoPen);
    painter.setBrush(style.card);
    painter.drawPath(clip);
    // The default picture fills 68 percent of the width, centred: 40.8 in a box of 60.
    const double side = box.width() * 0.68;
    const QRectF inner(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    ImageLoader::instance().paint(painter, inner, getImageProvider(kItemDefaultPicture), ImageFit::contain);
    painter.restore();
}

// Expects the whole row rectangle, check column included. Coupons get none here because their
// button comes from couponUseRect.
std::optional<QRectF> rowQuickUseRect(const QRectF &rect, const ItemCardData &data, const Style &style)
{
    if (!data.quickUse || data.isCoupon())
        return std::nullopt;
    const QRectF card = cardPartOf(rect, style);
    // A target lifts the button by 32, the space of its bar and texts. In a 360 by 120 row with a
    // target the bottom is 120 - 12 - 32 = 76, so the button spans 268 to 348 across and 44 to 76
    // down.
    const double bottom = card.bottom() - 12 - (data.target ? 12 + 4 + 16 : 0);
    return QRectF(card.right() - 12 - 80, bottom - 32, 80, 32);
}

// Needs no style, since a tile has no check column: a 160 by 220 tile has its 32 by 32 button at
// 120, 180.
std::optional<QRectF> tileQuickUseRect(const QRectF &rect, const ItemCardData &data)
{
    if (!data.quickUse)
        return std::nullopt;
    return QRectF(rect.right() - 8 - 32, rect.bottom() - 8 - 32, 32, 32);
}

std::optional<QRectF> couponUseRect(const QRectF &rect, const ItemCardData &data, const Style &style)
{
    // Used and expired coupons have no button, and paintCoupon then gives the rule the full width.
    if (!data.isCoupon() || data.validity.state != ItemCardTexts::CouponState::open)
        return std::nullopt;
    const QRectF card = cardPartOf(rect, style);
    return QRectF(card.right() - 12 - 72, card.bottom() - 12 - 26, 72, 26);
}

void paintRow(QPainter &painter, const QRectF &rect, const ItemCardData &data, const Style &style)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardPartOf(rect, style);
    if (style.selecting)
        paintCheck(painter, QPointF(rect.left() + kCheckColumn / 2 - 2, rect.center().y()), 18, style);
    if (data.isCoupon()) {
        // A coupon is at most 96 high and sits at the top of a taller row.
        paintCoupon(painter, QRectF(card.left(), card.top(), card.width(), std::min(card.height(), 96.0)), data, style);
        painter.restore();
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(style.card);
    painter.drawRoundedRect(card, 8, 8);
    paintFocus(painter, card, 8, style);

    const QRectF inner = card.adjusted(12, 12, -12, -12);
    // A gap of 12, the bar's 4 and 16 for the texts below it. rowQuickUseRect has the same sum,
    // and the two must agree or the button leaves its line with the summary box.
    const double barSpace = data.target ? 12 + 4 + 16 : 0;
    const QRectF body(inner.left(), inner.top(), inner.width(), inner.height() - barSpace);
    paintItemImage(painter, QRectF(body.left(), body.top(), 60, 60), data.photo, true, 8, style);
    const double textLeft = body.left() + 60 + 12;

    // The days in use or the number of uses, right of the name.
    const double scale = style.fontScale;
    // Mode 2 shows the number of uses; any other mode shows the days.
    const bool counted = data.avgMode == 2;
    const QString label = counted ? translate(QStringLiteral("已使用")) : translate(QStringLiteral("已陪伴"));
    const QString number = QString::number(counted ? data.usedCount : data.usedDays);
    const QString unit = counted ? translate(QStringLiteral("次")) : translate(QStringLiteral("天"));
    const QFont small = itemFont(12 * scale);
    const QFont big = itemFont(18 * scale, QFont::DemiBold);
    // The width has to be summed with the same fonts and the same two gaps of 2 as the drawing
    // below, because the group is aligned right by it and the name's box ends 12 before it.
    const double countWidth = QFontMetricsF(small).horizontalAdvance(label) + 2
        + QFontMetricsF(big).horizontalAdvance(number) + 2 + QFontMetricsF(small).horizontalAdvance(unit);
    double x = body.right() - countWidth;
    // The three parts share one baseline despite their sizes. It moves down with a larger font
    // scale but not up with a smaller one.
    const double baseline = body.top() + 20 * std::max(1.0, scale);
    painter.setPen(style.text54);
    painter.setFont(small);
    painter.drawText(QPointF(x, baseline), label);
    x += QFontMetricsF(small).horizontalAdvance(label) + 2;
    painter.setPen(style.text87);
    painter.setFont(big);
    painter.drawText(QPointF(x, baseline), number);
    x += QFontMetricsF(big).horizontalAdvance(number) + 2;
    painter.setPen(style.text54);
    painter.setFont(small);
    painter.drawText(QPointF(x, baseline), unit);

    // The name takes two lines where the row has room for them, else one.
    const QFont nameFont = itemFont(15, QFont::DemiBold);
    const QFontMetrics nameMetrics(nameFont);
    const double stockTop = body.bottom() - 24 - 18;
    const int lines = std::clamp(int((stockTop - body.top()) / nameMetrics.lineSpacing()), 1, 2);
    const QRectF nameBox(textLeft, body.top(), body.right() - countWidth - 12 - textLeft,
                         nameMetrics.lineSpacing() * lines);
    painter.setFont(nameFont);
    painter.setPen(style.text87);
    QString name = data.name;
    // Wrapped lines rarely fill their width, so 8 per line are held back: two lines of 150 hold a
    // name of up to 284.
    if (nameMetrics.horizontalAdvance(name) > nameBox.width() * lines - 8 * lines)
        name = nameMetrics.elidedText(name, Qt::ElideRight, int(nameBox.width() * lines - 8 * lines));
    painter.drawText(nameBox, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, name);

    // Stock, then the summary box, then the quick-use button.
    const std::optional<QRectF> quick = rowQuickUseRect(rect, data, style);
    // The box stops 16 before the button, or runs to the edge without one. In a narrow row that
    // could turn the width negative, hence the floor of 0 below.
    const double boxRight = quick ? quick->left() - 16 : body.right();
    const QRectF summaryBox(textLeft, body.bottom() - 24, std::max(0.0, boxRight - textLeft), 24);
    drawElided(painter, QRectF(textLeft, summaryBox.top() - 18, body.right() - textLeft, 16),
               ItemCardTexts::stockText(data.stock) + data.unit, itemFont(12), style.text54);
    painter.setPen(Qt::NoPen);
    painter.setBrush(style.page);
    painter.drawRoundedRect(summaryBox, 6, 6);
    const QFont summaryFont = itemFont(12, QFont::DemiBold);
    const QString summary = data.summaryText();
    double validWidth = 0;
    if (data.hasExpiry) {
        // The validity text is measured first and may take up to half the box; the summary gets
        // the rest. In a box of 200 with a validity width of 60, the summary has 200 - 16 - 60 =
        // 124.
        validWidth = std::min(summaryBox.width() / 2, QFontMetricsF(itemFont(12)).horizontalAdvance(data.validText) + 8);
        drawElided(painter, QRectF(summaryBox.right() - validWidth - 4, summaryBox.top(), validWidth, 24),
                   data.validText, itemFont(12), data.validColor.value_or(style.text87),
                   Qt::AlignRight | Qt::AlignVCenter);
    }
    drawElided(painter, QRectF(summaryBox.left() + 8, summaryBox.top(), summaryBox.width() - 16 - validWidth, 24),
               summary, summaryFont, style.text87);
    if (quick)
        paintQuickUse(painter, *quick, data.quickUseText, false, style);

    if (data.target) {
        // The bar lies 20 to 16 above the inner bottom, which leaves the 12 gap to the body. Both
        // texts share one box below it, one aligned left and the other right.
        const QRectF bar(inner.left(), inner.bottom() - 16 - 4, inner.width(), 4);
        paintTargetBar(painter, bar, *data.target, style);
        const QRectF texts(inner.left(), inner.bottom() - 14, inner.width(), 14);
        drawElided(painter, texts, data.target->label, itemFont(10), style.text54);
        drawElided(painter, texts, data.target->trailing, itemFont(10), style.text54, Qt::AlignRight | Qt::AlignVCenter);
    }
    painter.restore();
}

void paintTile(QPainter &painter, const QRectF &rect, const ItemCardData &data, const Style &style)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(rect, 8, 8);
    painter.setPen(Qt::NoPen);
    painter.setBrush(style.card);
    painter.drawPath(outline);
    painter.setClipPath(outline);
    // The picture is a square as wide as the tile, so the tile's height must add room for the
    // texts: at normal scale 6 + 20 + 16 + 22 = 64, or 224 for a width of 160.
    const QRectF picture(rect.left(), rect.top(), rect.width(), rect.width());
    paintItemImage(painter, picture, data.photo, true, 0, style);
    // Painted after the picture, as the bar covers its lowest 2 pixels.
    if (data.target) {
        ItemCardTexts::TargetBar bar = *data.target;
        paintTargetBar(painter, QRectF(picture.left(), picture.bottom() - 2, picture.width(), 2), bar, style);
    }
    const double scale = style.fontScale;
    double y = picture.bottom() + 6;
    drawElided(painter, QRectF(rect.left() + 8, y, rect.width() - 16, 20), data.name, itemFont(15, QFont::DemiBold),
               style.text87);
    y += 20;
    drawElided(painter, QRectF(rect.left() + 8, y, rect.width() - 16, 14), data.gridLineText(), itemFont(10),
               style.text54);
    y += 16;
    const std::optional<QRectF> quick = tileQuickUseRect(rect, data);
    // The cost line ends 4 before the button, or 8 before the tile's edge without one.
    const double costRight = quick ? quick->left() - 4 : rect.right() - 8;
    const QFont costFont = itemFont(15 * scale, QFont::DemiBold);
    const QString cost = data.gridCostText();
    // Rounding up and adding 2 keeps a cost that fits from being elided by the whole-number width
    // in drawElided. The unit then follows in what is left, down to nothing for a long cost.
    const double costWidth
        = std::min(costRight - rect.left() - 8, std::ceil(QFontMetricsF(costFont).horizontalAdvance(cost)) + 2);
    const QRectF costBox(rect.left() + 8, y, costWidth, 22 * std::max(1.0, scale));
    drawElided(painter, costBox, cost, costFont, style.payout);
    const QString unit = data.gridCostUnit();
    if (!unit.isEmpty())
        drawElided(painter, QRectF(costBox.right() + 4, y, std::max(0.0, costRight - costBox.right() - 4), costBox.height()),
                   unit, itemFont(10 * scale), style.text54);
    if (quick)
        paintQuickUse(painter, *quick, QString(), true, style);
    // With a button present the check mark moves up by 36, the button's 32 and a gap of 4, so the
    // two do not overlap.
    if (style.selecting)
        paintCheck(painter, QPointF(rect.right() - 8 - 9, rect.bottom() - 8 - 9 - (quick ? 36 : 0)), 18, style);
    painter.setClipping(false);
    // Drawn last, so that the focus line lies over the picture.
    paintFocus(painter, rect, 8, style);
    painter.restore();
}

} // namespace ItemCardPainter
