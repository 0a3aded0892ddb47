// The bill detail sheet over bills of its own: an expense with a discount,
// a refund, a remark and a merchant, and a pending pay-later bill; and the
// payment confirmation dialog.
#include "gallery.h"

#include "app/managers_rebinder.h"
#include "core/db/db.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "platform/platform_registry.h"
#include "platform/standard_directories.h"
#include "widgets/sheet/bill_detail_sheet.h"
#include "widgets/sheet/bnpl_confirm_paid_dialog.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QDeadlineTimer>

namespace {

// Row ids of the two bills the sheets show. A 0 means that the bill was not created.
struct DetailBills
{
    qint64 expense = 0;
    qint64 pending = 0;
};

// Creates the bills on the first call and hands out the same ids afterwards, so both sheets and
// any repeat work on one set of rows.
DetailBills prepareDetailBills()
{
    static std::optional<DetailBills> prepared;
    if (prepared)
        return *prepared;
    // Stored before the work, so if there are no expense types later calls return the two zeros at
    // once.
    prepared = DetailBills {};
    openGalleryDatabase();
    const QList<BillTypeBean> expenses = BillTypeManager::instance().usefulTypesOfIncome(2);
    if (expenses.isEmpty())
        return *prepared;
    const QDateTime time(QDate(2025, 10, 14), QTime(12, 40));
    BillBean expense;
    expense.bid = 1;
    expense.income = 2;
    expense.tid = expenses.first().tid;
    expense.amount = 95;
    expense.discount = 5;
    expense.billTime = time;
    expense.remark = QStringLiteral("和同事的午饭");
    // The expense and its refund point at each other through `extend2`, which takes three saves:
    // the expense to get its row id, the refund carrying that id, and the expense again carrying
    // the refund's. The result is assigned back because the row id comes with the returned bill.
    expense = BillController::instance().createOrUpdateBill(expense, false);
    BillBean refund;
    refund.bid = 1;
    refund.income = 1;
    // A fixed type id, unlike the expenses, which take the first type in the table.
    refund.tid = 506;
    refund.amount = 30;
    refund.billTime = time;
    refund.extend2 = QString::number(*expense.rid);
    refund = BillController::instance().createOrUpdateBill(refund, false);
    expense.extend2 = QString::number(*refund.rid);
    BillController::instance().createOrUpdateBill(expense, false);
    prepared->expense = *expense.rid;

    BillBean pending;
    pending.bid = 1;
    pending.income = 2;
    pending.tid = expenses.first().tid;
    pending.amount = 268;
    // One day before the first bill, 13 October at 12:40. The paid time set below is midnight of
    // that same day.
    pending.billTime = time.addDays(-1);
    pending.markBnplPending(std::nullopt);
    pending.bnplPaidTime = QDateTime(QDate(2025, 10, 13), QTime(0, 0));
    prepared->pending = *BillController::instance().createOrUpdateBill(pending, false).rid;
    return *prepared;
}

// Loads one bill into a sheet of fixed size and returns it once the bill is there. If it does not
// arrive within three seconds, the sheet is returned as it stands.
QWidget *sheetWindow(qint64 rid)
{
    auto *sheet = new BillDetailSheet(rid, {});
    sheet->setFixedSize(400, 520);
    // Lets the sheet go through showing, with its layout and show events, without a window
    // appearing on the screen. It must be set before the show call.
    sheet->setAttribute(Qt::WA_DontShowOnScreen);
    // The qualified name picks the plain QWidget call, whatever the sheet class itself declares
    // under the name `show`.
    sheet->QWidget::show();
    const QDeadlineTimer deadline(3000);
    while (!deadline.hasExpired() && !sheet->bill())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return sheet;
}

const GalleryRegistration detailSheet(QStringLiteral("bill_detail"), QStringLiteral("BillDetailSheet, 400 wide"), [] {
    const DetailBills bills = prepareDetailBills();
    return galleryRow({
        {QStringLiteral("discount, refund, remark"), sheetWindow(bills.expense)},
        {QStringLiteral("pay later, pending"), sheetWindow(bills.pending)},
    });
});

const GalleryRegistration
    confirmDialog(QStringLiteral("bill_detail"), QStringLiteral("BnplConfirmPaidDialog, 360 wide"), [] {
        // The dialog gets its time directly and no bill, so this sample opens no database.
        auto *dialog = new BnplConfirmPaidDialog(QDateTime(QDate(2025, 10, 13), QTime(18, 30)));
        dialog->setFixedWidth(360);
        return galleryRow({{QStringLiteral("paid time"), dialog}});
    });

} // namespace
