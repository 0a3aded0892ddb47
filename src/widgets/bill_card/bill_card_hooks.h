#pragma once

#include "core/db/beans/bill_bean.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QStringList>

#include <functional>

class NormalBillCard;

// Where a tap on a bill row leads. The pages behind these (the bill detail
// sheet, the settlement pages, the installment details, the bill editor and
// the photo viewer) install themselves at start-up; one that is not
// installed leaves a line in the log and nothing opens.
struct BillCardHooks
{
    // The bill detail sheet of a bill, with its edit and delete operations.
    std::function<void(qint64 rid)> openBillDetail;
    // The settlement page of a book for one settlement marker bill, as a
    // page or a dialog by window width.
    std::function<void(qint64 bid, const BillBean &settlement)> openBookSettlePage;
    // The compact settlement plan of a settlement marker bill.
    std::function<void(const BillBean &settlement)> showBookSettlePaymentSheet;
    // The detail page of an installment plan, closable by a tap outside.
    std::function<void(qint64 insId)> openInstallmentDetail;
    // The bill editor for a new bill at this bill time.
    std::function<void(const QDateTime &billTime)> openBillEditor;
    // The photo viewer on these photos, at one of them.
    std::function<void(const QStringList &photos, int index)> openPhotoViewer;
};
BillCardHooks &billCardHooks();

namespace BillCardTap {

// Opens what the bill belongs to: the settlement plan, the installment, or
// the bill (a combined-payment sub-bill opens its parent). A sub-bill whose
// parent is gone is turned into an ordinary bill. A bill whose installment
// is gone, and an installment bill its installment does not hold, are
// deleted only after the user agreed to it.
QCoro::Task<> onCardTap(BillBean bill);
// The details pill: the settlement page for a settlement marker, else the row's tap.
QCoro::Task<> onDetailsButtonTap(BillBean bill);
// The date of a day header: the editor for a new bill at that time.
void onDayHeaderTap(const std::optional<QDateTime> &billTime);

} // namespace BillCardTap
