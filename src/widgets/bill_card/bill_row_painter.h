#pragma once

#include "core/beans/sql_income_bean.h"
#include "widgets/bill_card/base_bill_card.h"

#include <QColor>
#include <QList>
#include <QRectF>

#include <functional>
#include <optional>

class NormalBillCard;
class QPainter;
class QWidget;

// The places of a painted row that answer a tap.
enum class BillRowHit {
    none,
    // The row's content: opens the bill (or the row's own tap).
    content,
    // The date of a day header: the editor for a new bill on that day.
    dayHeaderDate,
    // The header totals: flips between income and expense and the balance.
    totals,
    // The details pill of a settlement or installment bill.
    detailsButton,
    // The cycle header of an account row: folds or unfolds the cycle.
    cycleHeader,
    checkBox,
    photo,
};

struct BillRowHitArea
{
    BillRowHit hit = BillRowHit::none;
    QRectF rect;
    // The photo's position in the row's list.
    int index = -1;
};

// What a painted row shows besides its card: the pointer over it, its
// balance flag and the header totals the list's query delivered.
struct BillRowPaintState
{
    bool hovered = false;
    bool pressed = false;
    bool showBalance = false;
    // The first totals rows of the day and month headers' periods, none
    // while none came.
    std::optional<SQLIncomeBean> dayTotals;
    std::optional<SQLIncomeBean> monthTotals;
};

// Lays out and paints the bill rows: every part of the row kinds drawn
// straight onto the list's viewport, with the places that answer taps, so
// that long lists cost one view however many rows they hold. Colours follow
// the theme in effect at `place`.
namespace BillRowPainter {

// The row's height at `width`.
double height(const NormalBillCard &card, double width, const QWidget *place);
// Paints the row into `rect` and, when asked, reports its tappable places.
void paint(QPainter &painter, const QRectF &rect, const NormalBillCard &card, const BillRowPaintState &state,
           const QWidget *place, QList<BillRowHitArea> *areas = nullptr);
// The tappable places of a row at `rect` (the last one that holds the point wins).
QList<BillRowHitArea> hitAreas(const QRectF &rect, const NormalBillCard &card, const BillRowPaintState &state,
                               const QWidget *place);
BillRowHitArea hitAt(const QList<BillRowHitArea> &areas, const QPointF &point);

// The colour of a tone where the row sits.
QColor toneColor(BillTone tone, const QWidget *place);

} // namespace BillRowPainter
