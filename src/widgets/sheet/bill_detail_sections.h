#pragma once

#include "core/db/beans/bill_bean.h"
#include "widgets/theme_follow.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

// A small rounded chip of the sheet: its colour at 10 % under the text in it.
class BillDetailChip : public QWidget
{
public:
    BillDetailChip(QString text, QColor color, double size, QFont::Weight weight, QWidget *parent = nullptr);

    const QString &text() const { return text_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString text_;
    QColor color_;
};

// What the linked-bill sections need of the sheet they sit in.
struct BillDetailSectionHost
{
    bool operatorEnable = true;
    // The sheet's nominal level in a nested navigator; none in a plain dialog.
    std::optional<int> level;
    // The sheet shows as a dialog of its own (not as a column of a page).
    bool popupLayout = true;
    // Where the sections take their colours from.
    const QWidget *place = nullptr;
    // Opens another bill's sheet on top of this one.
    std::function<void(qint64 rid, bool operatorEnable)> openBill;
    // The split sheet of the shown bill (the split total's tap).
    std::function<void()> openSplit;
    // The relation sheet of the shown bill.
    std::function<void()> openRelations;
    // The detail page of the bill's loan.
    std::function<void(qint64 lid)> openLoan;
};

// The cards under the main card of the bill detail sheet: the bills linked
// to the one shown. Each builder gives none when its linked records are not
// loaded, so that the section takes no room.
namespace BillDetailSections {

// The amount a linked bill counts with: its bill-currency amount, else its amount.
double amountOf(const BillBean &bill);
// `other`'s amount in `code`, through the base currency when the two differ.
double amountIn(const BillBean &other, const QString &code);
// The sum of the refund (or reimbursement) bills in the bill's currency.
double refundedSum(const BillBean &bill);
// "yyyy-MM-dd HH:mm" of a refund line.
QString refundTimeText(const std::optional<QDateTime> &time);

// A transfer's fee, or a fee bill's transfer.
QWidget *buildFee(const BillBean &bill, const BillDetailSectionHost &host);
// The refunds or reimbursements of a bill, or the origin of a refund.
QWidget *buildRefunds(const BillBean &bill, const BillDetailSectionHost &host);
QWidget *buildLoan(const BillBean &bill, const BillDetailSectionHost &host);
// The parts of a split parent, or a part's parent and its other parts.
QWidget *buildSplit(const BillBean &bill, const BillDetailSectionHost &host);
// The bills sharing the bill's relation: their count and signed total.
QWidget *buildRelations(const BillBean &bill, const BillDetailSectionHost &host);

} // namespace BillDetailSections
