/*
 * Lays a bill out as two lines of text on the left and its signed amount on the right. paint()
 * draws the amount first, because its measured width decides how much room the two lines get
 * before they are elided. The text helpers are static and keep no state.
 */
#include "features/home/cards/bill_row_painter.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/num_extension.h"
#include "core/db/beans/bill_bean.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"

#include <QPainter>

#include <cmath>

QString BillRowPainter::titleOf(const BillBean &bill, bool showBook)
{
    // A bill without a type is looked up as tid 0, and one without a book as bid 0.
    QString title = BillTypeManager::instance().typeOfTid(bill.tid.value_or(0)).shortname();
    if (showBook)
        title = BookManager::instance().bookOf(bill.bid.value_or(0)).name + QStringLiteral(" · ") + title;
    return title;
}

QString BillRowPainter::dateOf(const BillBean &bill)
{
    if (!bill.billTime)
        return QString();
    return bill.billTime->toString(QStringLiteral("MM-dd HH:mm"));
}

QString BillRowPainter::amountOf(const BillBean &bill)
{
    // The sign comes from the kind alone: as an expense, a stored -5 and a stored 5 both print
    // with "-". A missing amount counts as 0.
    const double amount = std::abs(bill.amount.value_or(0));
    const QString number = NumExtension::formatCurrency(amount);
    if (bill.income == BillKind::income)
        return QStringLiteral("+") + number;
    if (bill.income == BillKind::expense)
        return QStringLiteral("-") + number;
    return number;
}

void BillRowPainter::paint(QPainter &painter, const QRectF &box, const BillBean &bill, const QWidget *place) const
{
    painter.save();
    // In a box 52 high, the inset of 6 leaves 40, so each text line gets 20.
    const QRectF inner = box.adjusted(kPadding, 6, -kPadding, -6);
    QFont titleFont = painter.font();
    titleFont.setPixelSize(14);
    QFont smallFont = painter.font();
    smallFont.setPixelSize(12);

    QColor amountColour = ZyContextExtensions::color87(place);
    // Bills left out of the statistics keep the neutral text colour, whatever their kind.
    const bool counted = !bill.noStatistics.value_or(false);
    if (counted && bill.income == BillKind::income)
        amountColour = DataCenter::instance().incomeColor().value_or(amountColour);
    else if (counted && bill.income == BillKind::expense)
        amountColour = DataCenter::instance().payoutColor().value_or(amountColour);

    const QString amount = amountOf(bill);
    painter.setFont(titleFont);
    const double amountWidth = QFontMetricsF(titleFont).horizontalAdvance(amount);
    painter.setPen(amountColour);
    painter.drawText(inner, Qt::AlignRight | Qt::AlignVCenter, amount);

    // The texts end 12 before the amount: an inner width of 300 and an amount 60 wide leave 228.
    const QRectF texts = inner.adjusted(0, 0, -(amountWidth + 12), 0);
    const QRectF upper(texts.left(), texts.top(), texts.width(), texts.height() / 2);
    const QRectF lower(texts.left(), texts.center().y(), texts.width(), texts.height() / 2);
    painter.setPen(ZyContextExtensions::color87(place));
    painter.drawText(upper, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(titleFont).elidedText(titleOf(bill, showBook_), Qt::ElideRight, upper.width()));
    painter.setFont(smallFont);
    painter.setPen(ZyContextExtensions::color54(place));
    QString detail = dateOf(bill);
    if (bill.remark && !bill.remark->isEmpty())
        detail += QStringLiteral("  ") + *bill.remark;
    painter.drawText(lower, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(smallFont).elidedText(detail, Qt::ElideRight, lower.width()));
    painter.restore();
}
