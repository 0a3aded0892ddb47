// The bill list page over a small database of its own: the page at rest
// with its rows, header totals and totals bar, a page with a search
// keyword, and the sort menu open.
#include "gallery.h"
#include "gallery_bill_database.h"

#include "app/managers_rebinder.h"
#include "app/toast_overlay.h"
#include "core/db/db.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_repository.h"
#include "core/managers/bill_type_manager.h"
#include "features/functions/bill/bill_list_bottom.h"
#include "features/functions/bill/bill_list_page.h"
#include "platform/platform_registry.h"
#include "platform/standard_directories.h"
#include "widgets/bill_card/bill_list_model.h"
#include "widgets/bill_card/bill_list_view.h"
#include "widgets/dialogs/zy_popup_layer.h"
#include "widgets/loadmore_widget.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QGraphicsEffect>
#include <QVBoxLayout>

// The gallery's database in its private home, with a few weeks of bills,
// opened once.
void prepareGalleryBillDatabase()
{
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    openGalleryDatabase();
    const QList<BillTypeBean> expenses = BillTypeManager::instance().usefulTypesOfIncome(2);
    const QList<BillTypeBean> incomes = BillTypeManager::instance().usefulTypesOfIncome(1);
    if (expenses.size() < 4 || incomes.isEmpty())
        return;
    // A book and a month of their own: the gallery's other samples read the
    // same database and show their own bills of the current days.
    const QDate today(2025, 10, 16);
    const struct
    {
        int daysBack;
        int hour;
        int type;
        bool income;
        double amount;
        const char *remark;
    } bills[] = {
        {0, 12, 0, false, 32.5, "午饭"},     {0, 9, 1, false, 6, "地铁"},    {1, 20, 2, false, 268, "超市采购"},
        {1, 8, 0, false, 12, "早餐"},        {2, 18, 0, true, 8600, "工资"}, {3, 15, 3, false, 45.8, ""},
        {18, 19, 2, false, 129, "周末聚餐"}, {19, 10, 1, false, 18, "打车"},
    };
    for (const auto &entry : bills) {
        BillBean bill;
        bill.bid = kGalleryBillBook;
        bill.income = entry.income ? 1 : 2;
        bill.tid = (entry.income ? incomes.first() : expenses.at(entry.type)).tid;
        bill.amount = entry.amount;
        bill.billTime = QDateTime(today.addDays(-entry.daysBack), QTime(entry.hour, 10));
        bill.remark = QString::fromUtf8(entry.remark);
        BillController::instance().createOrUpdateBill(bill, false);
    }
}

namespace {

constexpr QSize kListPageSize(420, 620);

// The page in a window of its own, once its first page of bills and its
// totals are in.
QWidget *listWindow(BillQueryFilter filter, BillListPageOptions options, bool openSortMenu, int barMode = 0)
{
    prepareGalleryBillDatabase();
    auto *window = new QWidget;
    window->setFixedSize(kListPageSize);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *page = new BillListPage(std::move(filter), std::move(options), window);
    layout->addWidget(page);
    window->setAttribute(Qt::WA_DontShowOnScreen);
    window->show();
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()
           && (page->listView()->billModel()->rowCount() == 0 || page->state().summary.get().count == 0
               || page->loadMore()->status() != LoadMoreStatus::nomore))
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    if (barMode > 0 && page->bottom()) {
        page->bottom()->setMode(barMode);
        // Two rows ticked, as a user starting a batch would have them.
        QSet<qint64> ticked;
        for (const BillBean &bill : page->state().repository().billList().mid(0, 2))
            ticked.insert(bill.rid.value_or(0));
        page->state().selection.set(ticked);
        for (int turn = 0; turn < 8; ++turn)
            QApplication::processEvents();
        for (QGraphicsEffect *effect : window->findChildren<QGraphicsEffect *>())
            effect->setEnabled(false);
    }
    if (openSortMenu) {
        setOverlayHost(window);
        page->openSortMenu();
        setOverlayHost(nullptr);
        for (int turn = 0; turn < 8; ++turn)
            QApplication::processEvents();
        for (ZyPopupLayer *layer : ZyPopupLayer::openOver(window))
            layer->settleForPreview();
    }
    return window;
}

BillQueryFilter bookFilter()
{
    BillQueryFilter filter;
    filter.bids = {kGalleryBillBook};
    return filter;
}

const GalleryRegistration listPage(QStringLiteral("bill_list_page"), QStringLiteral("BillListPage, 420 wide"), [] {
    BillQueryFilter searched = bookFilter();
    searched.keyword = QStringLiteral("午饭");
    return galleryRow({
        {QStringLiteral("filter tab, totals bar"), listWindow(bookFilter(), {}, false)},
        {QStringLiteral("keyword pill"), listWindow(searched, {}, false)},
    });
});

const GalleryRegistration sortMenu(QStringLiteral("bill_list_page"), QStringLiteral("sort menu, 200 wide, radius 8"),
                                   [] {
                                       BillListPageOptions plain;
                                       plain.showFilterTab = false;
                                       return galleryRow({
                                           {QStringLiteral("open"), listWindow(bookFilter(), plain, true)},
                                       });
                                   });

const GalleryRegistration
    barModes(QStringLiteral("bill_list_page"), QStringLiteral("totals bar: batch edit and share modes"), [] {
        BillListPageOptions plain;
        plain.showFilterTab = false;
        return galleryRow({
            {QStringLiteral("batch edit, two ticked"), listWindow(bookFilter(), plain, false, 1)},
            {QStringLiteral("share"), listWindow(bookFilter(), plain, false, 2)},
        });
    });

} // namespace
