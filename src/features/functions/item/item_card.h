#pragma once

#include "features/functions/item/item_card_texts.h"

#include <QColor>
#include <QRectF>

#include <optional>

class QPainter;

// The painted cards of the item lists: a list row (a coupon ticket for
// coupons), and a grid tile. The rectangles are the card's own, check mark
// column included.
namespace ItemCardPainter {

constexpr double kCheckColumn = 30;

struct Style
{
    bool selecting = false;
    bool selected = false;
    bool focused = false;
    bool dark = false;
    double fontScale = 1;
    QColor card;
    QColor page;
    QColor text87;
    QColor text54;
    QColor line;
    QColor accent;
    QColor payout;
};

void paintRow(QPainter &painter, const QRectF &rect, const ItemCardData &data, const Style &style);
void paintTile(QPainter &painter, const QRectF &rect, const ItemCardData &data, const Style &style);

// Where the taps of the buttons land, none when the card has no such button.
std::optional<QRectF> rowQuickUseRect(const QRectF &rect, const ItemCardData &data, const Style &style);
std::optional<QRectF> tileQuickUseRect(const QRectF &rect, const ItemCardData &data);
std::optional<QRectF> couponUseRect(const QRectF &rect, const ItemCardData &data, const Style &style);

// Forgets the photos scaled for the cards (with the picture loader's own
// cache, after a restore replaced the picture store).
void clearThumbnails();

// The item's first picture, or the default one at 0.68 of the square.
void paintItemImage(QPainter &painter, const QRectF &box, const QString &url, bool border, double radius,
                    const Style &style);

} // namespace ItemCardPainter
