// The shared bill form rows in the system-bill edit sheet, the time-of-day
// picker, and the template chooser and manager over the gallery's bills.
#include "gallery.h"
#include "gallery_bill_database.h"
#include "gallery_dialog_window.h"

#include "core/db/app_database.h"
#include "core/db/daos/template_bill_dao.h"
#include "core/db/db.h"
#include "features/functions/template_bill/template_bill_choose_sheet.h"
#include "features/functions/template_bill/template_bill_manager_page.h"
#include "features/functions/template_bill/template_bill_store.h"
#include "widgets/bill_form/time_of_day_dialog.h"
#include "widgets/sheet/system_bill_edit_sheet.h"

#include <QApplication>
#include <QVBoxLayout>

namespace {

// Hands the gallery its samples from the initialiser of one file-scope constant, as callbacks that
// build the widgets. The window pair opens an edit sheet over a bill made in memory and a time
// dialog at 7:30. The template sample saves its four templates first and then builds both views,
// so the store is filled before either view exists. Both samples rely on
// prepareGalleryBillDatabase, which may be called repeatedly because it does its work only once.
BillBean galleryInterestBill()
{
    BillBean bill;
    bill.rid = 1;
    bill.income = BillKind::expense;
    bill.tid = 503;
    bill.bid = kGalleryBillBook;
    bill.amount = 12.5;
    bill.tags = QStringLiteral("1");
    bill.noStatistics = true;
    bill.remark = QStringLiteral("借款利息");
    bill.billTime = QDateTime(QDate(2026, 3, 5), QTime(9, 30));
    return bill;
}

void seedGalleryTemplates()
{
    prepareGalleryBillDatabase();
    // A function-local static is initialised on the first call only, so building the sample again
    // saves no second set of templates.
    static const bool seeded = [] {
        const char *names[] = {"早餐", "", "通勤", "房租"};
        for (int index = 0; index < 4; ++index) {
            TemplateBillBean bean;
            // The second name is empty, so that template keeps the name a fresh bean has.
            if (*names[index])
                bean.name = QString::fromUtf8(names[index]);
            bean.bill.income = index == 3 ? BillKind::income : BillKind::expense;
            bean.bill.bid = kGalleryBillBook;
            bean.bill.tid = index + 2;
            // Index 0 to 3 gives amounts 8, 28, 48 and 68.
            bean.bill.amount = 8 + index * 20;
            bean.bill.tags = index % 2 == 0 ? QStringLiteral("1") : QString();
            bean.bill.remark = index == 0 ? QStringLiteral("包子和豆浆") : QString();
            bean.immediately = index == 0;
            bean.sort = index;
            TemplateBillStore::save(bean);
        }
        return true;
    }();
    Q_UNUSED(seeded);
}

// The layout makes frame the parent of view, so deleting the frame deletes the view too.
template<class View> QWidget *galleryPanel(View *view, QSize size)
{
    auto *frame = new QWidget;
    frame->setFixedSize(size);
    frame->setAutoFillBackground(true);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, ZyContextExtensions::pageBackgroundColor());
    frame->setPalette(palette);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(view);
    // Lets queued events run before the panel is returned. Ten turns is a fixed bound; nothing
    // here checks that the view has finished.
    for (int turn = 0; turn < 10; ++turn)
        QApplication::processEvents();
    return frame;
}

const bool billFormRegistered = [] {
    addGalleryWindowPair(
        QStringLiteral("bill_form"), QStringLiteral("System bill edit sheet and the time of day"),
        QStringLiteral("an interest bill"),
        [](QWidget *window) { leaveOpen(SystemBillEditSheet::show(window, galleryInterestBill(), true, true)); },
        QStringLiteral("time of day"), [](QWidget *window) { leaveOpen(TimeOfDayDialog::show(window, QTime(7, 30))); },
        prepareGalleryBillDatabase);
    GalleryRegistration(QStringLiteral("bill_templates"), QStringLiteral("Template chooser and manager"), [] {
        seedGalleryTemplates();
        return galleryRow({
            {QStringLiteral("chooser, 400 wide"),
             galleryPanel(new TemplateBillChooseSheet([](const TemplateBillBean &) {}, [] {}), QSize(400, 300))},
            {QStringLiteral("manager"), galleryPanel(new TemplateBillManagerPage(true), QSize(420, 680))},
        });
    });
    return true;
}();

} // namespace
