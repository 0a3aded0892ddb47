// The split and relation screens over bills of their own: the split sheet
// of a family of two parts (one armed for deletion) and of a bill never
// split, the split dialog for a part with its chips, and
// the relation sheet of a group of three.
#include "gallery.h"

#include "app/managers_rebinder.h"
#include "core/db/db.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "platform/platform_registry.h"
#include "platform/standard_directories.h"
#include "widgets/sheet/bill_relation_sheet.h"
#include "widgets/sheet/bill_split_edit_dialog.h"
#include "widgets/sheet/bill_split_sheet.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QDeadlineTimer>

namespace {

// Stores a few linked bills through BillController and pictures the split sheet, the split dialog
// and the relation sheet over them. prepareSplitBills writes the bills once and gives their ids to
// the three registrations, which read them back with billOf. settled then shows a widget without
// putting it on the screen and runs the event loop until a condition holds or three seconds have
// passed, so content that arrives through events can be in place. An id of zero means that nothing
// was stored.
struct SplitGalleryBills
{
    qint64 parent = 0;
    QList<qint64> parts;
    qint64 single = 0;
    qint64 related = 0;
};

// Makes an expense (income 2) whose three amounts agree. The bill time is a constant, so the
// pictured date does not move with the day the gallery is run.
BillBean galleryExpense(qint64 tid, double amount, const QString &remark)
{
    BillBean bill;
    bill.bid = 1;
    bill.income = 2;
    bill.tid = tid;
    bill.amount = amount;
    bill.currencyAmount = amount;
    bill.payAmount = amount;
    bill.remark = remark;
    bill.billTime = QDateTime(QDate(2025, 10, 14), QTime(12, 40));
    return bill;
}

SplitGalleryBills prepareSplitBills()
{
    // Kept for the whole run, so the second and third registrations get the same ids and do not
    // store another set of bills.
    static std::optional<SplitGalleryBills> prepared;
    if (prepared)
        return *prepared;
    // Filled before the check for expense types, so a run without them also counts as prepared:
    // later calls return the zero ids without trying again.
    prepared = SplitGalleryBills {};
    openGalleryDatabase();
    const QList<BillTypeBean> expenses = BillTypeManager::instance().usefulTypesOfIncome(2);
    if (expenses.isEmpty())
        return *prepared;
    const qint64 tid = *expenses.first().tid;
    BillController &engine = BillController::instance();
    BillBean parent = galleryExpense(tid, 120, QStringLiteral("周末聚餐"));
    parent.splitted = true;
    parent.discount = 6;
    // The parent has to be stored first, because its rid is what the parts carry in splitFrom.
    prepared->parent = *engine.createOrUpdateBill(parent, false).rid;
    // The parts of 48 and 32 add up to 80, beside 120 on the parent. Their discounts come to 48 /
    // 40 = 1.2 and 32 / 40 = 0.8, together 2, beside the parent's 6.
    for (const double amount : {48.0, 32.0}) {
        // Takes the second expense type when there is one, so that a part differs from its parent
        // in type; otherwise both share the first.
        BillBean part
            = galleryExpense(expenses.size() > 1 ? *expenses.at(1).tid : tid, amount, QStringLiteral("小李的一份"));
        part.splitFrom = prepared->parent;
        part.splitted = true;
        part.discount = amount / 40;
        prepared->parts.append(*engine.createOrUpdateBill(part, false).rid);
    }
    prepared->single = *engine.createOrUpdateBill(galleryExpense(tid, 66, QStringLiteral("打车")), false).rid;
    const QString group = QStringLiteral("gallerygrp");
    BillBean current = galleryExpense(tid, 30, QStringLiteral("门票"));
    // The shared relationId is all that ties the next three bills together. Only this bill's rid
    // is kept, since the relation sheet is opened from it.
    current.relationId = group;
    prepared->related = *engine.createOrUpdateBill(current, false).rid;
    BillBean income = galleryExpense(tid, 50, QStringLiteral("朋友还的门票钱"));
    income.income = 1;
    income.relationId = group;
    engine.createOrUpdateBill(income, false);
    BillBean other = galleryExpense(tid, 12, QStringLiteral("饮料"));
    other.relationId = group;
    engine.createOrUpdateBill(other, false);
    return *prepared;
}

template<class W> QWidget *settled(W *widget, QSize size, const std::function<bool()> &ready)
{
    widget->setFixedSize(size);
    // Must be set before the widget is shown: it then gets its show and layout events without
    // appearing on the screen.
    widget->setAttribute(Qt::WA_DontShowOnScreen);
    // Qualified so that a show declared by W itself, which would hide the inherited one, is not
    // picked instead.
    widget->QWidget::show();
    const QDeadlineTimer deadline(3000);
    // Handles events in slices of up to about 20 ms. Running out of time is no error: the widget
    // is returned in whatever state it has reached.
    while (!deadline.hasExpired() && !ready())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    // One more pass delivers what the last change queued. When ready is true from the start, the
    // loop is skipped and this pass is the only one.
    QApplication::processEvents();
    return widget;
}

const GalleryRegistration splitSheets(QStringLiteral("bill_split"), QStringLiteral("BillSplitSheet, 400 wide"), [] {
    const SplitGalleryBills bills = prepareSplitBills();
    auto *family = new BillSplitSheet(*BillController::instance().billOf(bills.parent));
    // Waits for both parts to be listed, because the deletion below needs a part to act on.
    settled(family, QSize(400, 560), [family] { return family->controller().splitBills().get().size() == 2; });
    // The wait may have timed out with an empty list, on which first must not be called.
    if (!family->controller().splitBills().get().isEmpty())
        family->controller().onDeleteBill(family->controller().splitBills().get().first());
    auto *single = new BillSplitSheet(*BillController::instance().billOf(bills.single));
    settled(single, QSize(400, 400), [] { return true; });
    // The family is settled a second time, with a condition that already holds, so the armed part
    // is processed before the picture.
    return galleryRow({
        {QStringLiteral("two parts, one armed"), settled(family, QSize(400, 560), [] { return true; })},
        {QStringLiteral("never split"), single},
    });
});

// One dialog per sample: the registry keeps one controller of its kind.
const GalleryRegistration
    splitDialog(QStringLiteral("bill_split"), QStringLiteral("BillSplitEditDialog, 400 wide"), [] {
        const SplitGalleryBills bills = prepareSplitBills();
        const BillBean parent = *BillController::instance().billOf(bills.parent);
        auto *edit = new BillSplitEditDialog(parent, *BillController::instance().billOf(bills.parts.value(0)));
        return galleryRow({{QStringLiteral("editing a part"), settled(edit, QSize(400, 640), [] { return true; })}});
    });

const GalleryRegistration
    relationSheet(QStringLiteral("bill_split"), QStringLiteral("BillRelationSheet, 400 wide"), [] {
        const SplitGalleryBills bills = prepareSplitBills();
        auto *sheet = new BillRelationSheet(*BillController::instance().billOf(bills.related));
        // The list leaves out the bill the sheet was opened for, so a group of three is complete
        // at two related bills.
        return galleryRow({
            {QStringLiteral("a group of three"),
             settled(sheet, QSize(400, 560), [sheet] { return sheet->controller().relatedBills().get().size() == 2; })},
        });
    });

} // namespace
