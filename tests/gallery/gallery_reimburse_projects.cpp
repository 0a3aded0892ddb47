// Reimbursement projects over the gallery's database: the project card in
// both styles, the manager in edit mode, the editor, the project page and
// the combined reimbursement sheet.
#include "gallery.h"
#include "gallery_bill_database.h"
#include "gallery_dialog_window.h"

#include "core/managers/bill_controller.h"
#include "core/managers/common_group_manager.h"
#include "features/functions/reimburse/commbine_reimburse_sheet.h"
#include "features/functions/reimburse/reimburse_group_card.h"
#include "features/functions/reimburse/reimburse_group_detail_controller.h"
#include "features/functions/reimburse/reimburse_group_detail_page.h"
#include "features/functions/reimburse/reimburse_group_edit_sheet.h"
#include "features/functions/reimburse/reimburse_group_manager_page.h"
#include "features/functions/reimburse/multi_reimburse_sheet.h"
#include "features/functions/reimburse/refund_page.h"
#include "features/functions/reimburse/reimburse_group_sheet.h"
#include "features/functions/reimburse/reimburse_manager_page.h"
#include "features/functions/reimburse/reimburse_setting_page.h"

#include <QApplication>
#include <QScrollBar>
#include "widgets/bill_card/bill_list_view.h"
#include "widgets/colorful_tab_bar.h"
#include <QVBoxLayout>

namespace {

// Two projects: a trip with three expenses of which one batch paid back
// 250, and an empty one.
CommonGroupBean sampleReimburseProjects()
{
    // Several samples ask for these projects, but the rows are written to the database once per
    // run; later calls return the remembered trip. Without this, each call would add both projects
    // and their bills again. The database has to be prepared before the first call, as the callers
    // do.
    static std::optional<CommonGroupBean> trip;
    if (trip)
        return *trip;
    CommonGroupManager &manager = CommonGroupManager::instance();
    CommonGroupBean row;
    row.type = 1;
    row.name = QStringLiteral("上海出差");
    row.date = QDateTime(QDate(2026, 3, 1), QTime(0, 0));
    // The bean that updateGroup returns is kept, not the one passed in, because the bills below
    // need the stored project's id.
    trip = manager.updateGroup(row);
    // Starts from a fresh bean so that the trip's date does not carry over to the second project.
    row = CommonGroupBean();
    row.type = 1;
    row.name = QStringLiteral("团建活动");
    manager.updateGroup(row);
    QList<BillBean> expenses;
    const QStringList remarks {QStringLiteral("高铁"), QStringLiteral("酒店"), QStringLiteral("打车")};
    for (int i = 0; i < 3; ++i) {
        BillBean bill;
        bill.tid = 20;
        bill.bid = 1;
        bill.income = BillKind::expense;
        bill.amount = 100;
        bill.canReimbursement = true;
        bill.remark = remarks[i];
        bill.reimburseGroup = trip->cmgid;
        bill.billTime = QDateTime(QDate(2026, 3, 2 + i), QTime(9, 30));
        // The returned bean replaces the local one: it carries the `rid` that the repayment below
        // dereferences, so the bill has to be stored first.
        bill = BillController::instance().createOrUpdateBill(bill, false);
        bill.loadAll();
        expenses.append(bill);
    }
    // Pays back 100 + 100 + 50 = 250 of the 300 spent, which leaves the third bill half covered
    // and the project 50 short. The repayment is dated 10 March, after the last expense on 4
    // March.
    ReimburseController::multiRemiburse(expenses, {{*expenses[0].rid, 100.0}, {*expenses[1].rid, 100.0},
                                                   {*expenses[2].rid, 50.0}},
                                        std::nullopt, QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
    // Reloads the manager and lets queued events run, so that pages built right after this call
    // start from the new rows.
    manager.reload();
    QApplication::processEvents();
    return *trip;
}

// These groups are filled by hand and need no database. With a total of 300, 250 paid back is a
// loss of 50 and 320 a surplus of 20.
const GalleryRegistration reimburseCards(QStringLiteral("reimburse_projects"), QStringLiteral("ReimburseGroupCard"), [] {
    ReimburseGroup loss;
    loss.bean.cmgid = 3;
    loss.bean.name = QStringLiteral("上海出差");
    loss.total = 300;
    loss.reimbursed = 250;
    // Copied from the loss so that both cards share the total and differ in id, name and the sum
    // paid back.
    ReimburseGroup surplus = loss;
    surplus.bean.cmgid = 5;
    surplus.bean.name = QStringLiteral("展会");
    surplus.reimbursed = 320;
    const auto card = [](const ReimburseGroup &group, int style) {
        auto *widget = new ReimburseGroupCard(group, style);
        widget->setFixedWidth(340);
        return galleryOnPage(widget, 360, 10);
    };
    return galleryRow({{QStringLiteral("style 0, loss"), card(loss, 0)},
                       {QStringLiteral("style 0, surplus"), card(surplus, 0)},
                       {QStringLiteral("style 1, pending"), card(loss, 1)}});
});

// The database is prepared before the projects are stored, and both come before the page that
// reads them. `trip` is captured by copy because the callback must not refer to this function's
// local.
const GalleryRegistration reimburseManager(QStringLiteral("reimburse_projects"), QStringLiteral("Project manager and editor"), [] {
    prepareGalleryBillDatabase();
    const CommonGroupBean trip = sampleReimburseProjects();
    auto *manager = new ReimburseGroupManagerPage;
    manager->setEditing(true);
    manager->setFixedSize(440, 420);
    return galleryRow({{QStringLiteral("manager, edit mode"), manager},
                       {QStringLiteral("editor"), galleryPopupWindowWith(
                                                      [trip](QWidget *window) {
                                                          leaveOpen(ReimburseGroupEditSheet::show(window, trip));
                                                      },
                                                      QSize(460, 520))}});
});

const GalleryRegistration reimbursePage(QStringLiteral("reimburse_projects"), QStringLiteral("Project page and combined sheet"), [] {
    prepareGalleryBillDatabase();
    const CommonGroupBean trip = sampleReimburseProjects();
    auto *page = new ReimburseGroupDetailPage(ReimburseController::getGroupStats(trip));
    page->setFixedSize(420, 760);
    QApplication::processEvents();
    // A temporary controller serves only to find the bill that heads the repayment, which the
    // combined sheet needs. Its list is read after a round of events, once what start() queued has
    // been delivered.
    ReimburseGroupDetailController controller(ReimburseController::getGroupStats(trip));
    controller.start();
    QApplication::processEvents();
    BillBean head;
    // The loop does not stop at a match, so the last reimbursement bill would win; the trip has
    // one batch. Without a match `head` stays a default bean. It is a copy, so it remains usable
    // after the controller closes.
    for (const BillBean &bill : controller.bills.get()) {
        if (bill.tid == SystemTid::reimbursement)
            head = bill;
    }
    controller.close();

    // A longer project scrolled down: the header collapsed to its bar.
    static const CommonGroupBean longRow = [] {
        CommonGroupBean made;
        made.type = 1;
        made.name = QStringLiteral("年度差旅");
        // Takes over the stored row, as the bills below are linked through its id.
        made = CommonGroupManager::instance().updateGroup(made);
        // Thirty bills, one a day from 1 to 30 January, with amounts from 20 to 49, give the list
        // enough length to scroll. The enclosing static initialiser makes them once per run.
        for (int i = 0; i < 30; ++i) {
            BillBean bill;
            bill.tid = 20;
            bill.bid = 1;
            bill.income = BillKind::expense;
            bill.amount = 20 + i;
            bill.canReimbursement = true;
            bill.reimburseGroup = made.cmgid;
            bill.billTime = QDateTime(QDate(2026, 1, 1), QTime(8, 0)).addDays(i);
            BillController::instance().createOrUpdateBill(bill, false);
        }
        return made;
    }();
    auto *collapsed = new ReimburseGroupDetailPage(ReimburseController::getGroupStats(longRow));
    collapsed->setFixedSize(420, 760);
    // This page is shown and given several rounds of events before scrolling: a scroll bar clamps
    // its value to its current range, so setting 600 before the list is laid out would be cut down
    // to whatever range existed then.
    collapsed->show();
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    collapsed->billList()->verticalScrollBar()->setValue(600);
    QApplication::processEvents();
    auto *invoices = new ReimburseGroupDetailPage(ReimburseController::getGroupStats(trip));
    invoices->setFixedSize(420, 760);
    // Selects the second tab, as indexes start at 0; the first page of this row keeps the tab it
    // opens with.
    invoices->tabController()->setIndex(1);
    QApplication::processEvents();
    return galleryRow({{QStringLiteral("project page"), page},
                       {QStringLiteral("collapsed"), collapsed},
                       {QStringLiteral("invoices tab"), invoices},
                       {QStringLiteral("combined reimbursement"),
                        galleryPopupWindowWith([head](QWidget *window) { leaveOpen(CommbineReimburseSheet::showIn(window, head)); },
                                               QSize(460, 640))}});
});

// Pending bills outside any project, one of them already half paid back.
QList<qint64> samplePendingBills()
{
    // Kept for the same reason as the projects: two samples use these bills, and they are to be
    // stored once. The list doubles as the flag, being empty until the first call.
    static QList<qint64> rids;
    if (!rids.isEmpty())
        return rids;
    for (int i = 0; i < 3; ++i) {
        BillBean bill;
        bill.tid = 20;
        bill.bid = 1;
        bill.income = BillKind::expense;
        // The amounts come to 45.5, 65.5 and 85.5, on 10, 11 and 12 February. No project is set on
        // the bills, which keeps them apart from the trip's.
        bill.amount = 45.5 + 20 * i;
        bill.canReimbursement = true;
        bill.remark = QStringLiteral("客户午餐 %1").arg(i + 1);
        bill.billTime = QDateTime(QDate(2026, 2, 10 + i), QTime(12, 15));
        rids.append(*BillController::instance().createOrUpdateBill(bill, false).rid);
    }
    return rids;
}

// The projects are created for the rows they leave in the database, so their return value is
// dropped here. They and the pending bills must be there before the pages are built.
const GalleryRegistration reimburseLists(QStringLiteral("reimburse_pages"), QStringLiteral("Reimbursement page, archive and settings"), [] {
    prepareGalleryBillDatabase();
    sampleReimburseProjects();
    const QList<qint64> rids = samplePendingBills();
    auto *pending = new ReimburseManagerPage(std::nullopt);
    // Needs at least one id; samplePendingBills returns three, whether they were just stored or
    // remembered.
    pending->setSelected(rids.first(), true);
    pending->setFixedSize(420, 640);
    auto *done = new ReimburseManagerPage(std::nullopt, ReimburseController::reimbursedTab);
    done->setFixedSize(420, 640);
    auto *archived = new ArchivedReimburseManagerPage(std::nullopt);
    archived->setFixedSize(420, 300);
    auto *settings = new ReimurseSettingPage;
    settings->setFixedSize(420, 300);
    return galleryRow({{QStringLiteral("pending, one selected"), pending},
                       {QStringLiteral("reimbursed"), done},
                       {QStringLiteral("archived"), archived},
                       {QStringLiteral("settings"), settings}});
});

const GalleryRegistration reimburseSheets(QStringLiteral("reimburse_pages"), QStringLiteral("Chooser, batch sheet and refund page"), [] {
    prepareGalleryBillDatabase();
    const CommonGroupBean trip = sampleReimburseProjects();
    const QList<qint64> rids = samplePendingBills();
    // The chooser appears in two forms: built directly with `false` as a plain widget here, and
    // opened through show() with `true` in a window below. The callback ignores the choice.
    auto *popup = new ReimburseGroupSheet(trip.cmgid, false, [](std::optional<CommonGroupBean>) {});
    popup->setFixedSize(320, 280);
    MultiReimburseSheet::Inputs inputs;
    inputs.billIds = rids;
    auto *batch = new MultiReimburseSheet(inputs);
    batch->setFixedSize(420, 420);
    // The lookup is dereferenced unchecked, which relies on samplePendingBills having stored this
    // bill beforehand.
    BillBean source = *BillController::instance().billOf(rids.first());
    auto *reimburse = new RefundPage(source, std::nullopt);
    reimburse->setFixedSize(420, 720);
    // Clearing the flag makes the second page the refund form of the same bill. The change stays
    // in this local bean: nothing saves it, so the stored bill can still be reimbursed and the
    // other samples are unaffected.
    source.canReimbursement = false;
    auto *refund = new RefundPage(source, std::nullopt);
    refund->setFixedSize(420, 720);
    return galleryRow({{QStringLiteral("chooser, popup form"), popup},
                       {QStringLiteral("chooser, dialog form"),
                        galleryPopupWindowWith(
                            [trip](QWidget *window) { leaveOpen(ReimburseGroupSheet::show(window, trip.cmgid, true)); },
                            QSize(460, 420))},
                       {QStringLiteral("batch reimbursement"), batch},
                       {QStringLiteral("refund page, reimbursement"), reimburse},
                       {QStringLiteral("refund page, refund"), refund}});
});

} // namespace
