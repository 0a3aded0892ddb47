// The fixed deposit screens over the gallery's database: tiles (running,
// due soon, renewing, settled, amounts hidden), the list header, an account
// group, the list and completed pages, the detail page and the editor.
#include "gallery.h"

#include "common/clock.h"
#include "core/controllers/page_controller_registry.h"
#include "core/db/beans/fixed_deposit_calculator.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/cash_manager.h"
#include "features/functions/deposit/fixed_deposit_detail_controller.h"
#include "features/functions/deposit/fixed_deposit_detail_page.h"
#include "features/functions/deposit/fixed_deposit_edit_controller.h"
#include "features/functions/deposit/fixed_deposit_edit_page.h"
#include "features/functions/deposit/fixed_deposit_manager_controller.h"
#include "features/functions/deposit/fixed_deposit_manager_page.h"
#include "widgets/expandable_controller.h"
#include "widgets/number_animation.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace {

// Saves five fixed deposits through the editor's and the detail page's controllers, then shows
// them in tiles, headers, group cards and whole pages. galleryDeposits makes the rows on its first
// call and hands out the same list afterwards; each sample calls it, directly or through
// galleryController, before it builds a view that needs them. Tiles and cards read a controller
// copy owned by their box, while whole pages get time to load in settled. Deposits are booked to
// the first account, or to cid 0 when there is none.
qint64 galleryCid()
{
    const QList<CashBean> &cashes = CashManager::instance().cashes();
    return cashes.isEmpty() ? 0 : cashes.first().cid.value_or(0);
}

// Builds a deposit that is not stored yet. The start lies daysBack days before today at 09:00, so
// the rows keep their place within their terms whatever day the gallery runs.
RecycleBillBean galleryDeposit(const QString &name, double amount, const nlohmann::ordered_json &terms, int daysBack)
{
    nlohmann::ordered_json extra = {{"amount", amount}, {"cid", galleryCid()}, {"rate", 2.75}, {"rateType", 0}};
    // Terms are written over the defaults above: a new key is added, and a key such as rate would
    // replace the 2.75.
    for (const auto &[key, value] : terms.items())
        extra[key] = value;
    RecycleBillBean row;
    row.type = 1;
    row.name = name;
    row.bill.bid = 1;
    row.date = RecycleDate {RecycleUnit::month, {1}};
    const QDateTime start = QDateTime(Clock::now().date().addDays(-daysBack), QTime(9, 0));
    row.startDate = start;
    // The start is held twice, as startDate and as milliseconds in the extra; both must come from
    // the same value.
    extra["date"] = start.toMSecsSinceEpoch();
    row.setFixedDeposit(FixedDepositExtra(extra));
    return row;
}

// The deposits, stored once per run: their bills come from the real save.
const QList<RecycleBillBean> &galleryDeposits()
{
    // An empty list means the deposits have not been made yet. Being static, it also keeps the
    // returned reference valid for later callers.
    static QList<RecycleBillBean> rows;
    if (!rows.isEmpty())
        return rows;
    openGalleryDatabase();
    // Clears the type that galleryDeposit gives its rows, so deposits left in the database by an
    // earlier run are not listed beside the new ones.
    DB::instance().sql().execute(QStringLiteral("DELETE FROM recycle_bill WHERE type = 1"));
    const QList<RecycleBillBean> plans = {
        galleryDeposit(QStringLiteral("三年期大额存单"), 200000, {{"term", 3}, {"termUnit", 2}, {"interestMethod", 4}}, 400),
        galleryDeposit(QStringLiteral("Quarterly saver"), 50000,
                       {{"term", 12}, {"termUnit", 1}, {"interestMethod", 3}, {"reckon", false}}, 340),
        galleryDeposit(QStringLiteral("滚存宝"), 30000, {{"term", 6}, {"termUnit", 1}, {"reinvestType", 2}}, 400),
        galleryDeposit(QStringLiteral("一年定期"), 10000, {{"term", 1}, {"termUnit", 2}}, 500),
    };
    // The list keeps what create returns, not the plan handed in, so the samples work with the
    // saved row.
    for (const RecycleBillBean &plan : plans)
        rows << FixedDepositEditController::create(plan);
    // One withdrawn early, with a fee.
    RecycleBillBean early = FixedDepositEditController::create(
        galleryDeposit(QStringLiteral("应急取出"), 8000, {{"term", 2}, {"termUnit", 2}}, 100));
    // Started 100 days ago and settled 3 days ago, so it ran for about 97 days. It has to stay the
    // last row: the settled detail sample picks it with last().
    rows << FixedDepositDetailController::settle(early, Clock::now().addDays(-3), 12.0,
                                                 FixedDepositCalculator::expectedRemainingInterest(early));
    return rows;
}

FixedDepositManagerController *galleryController(QWidget *owner)
{
    // Not registered: a sample's own copy, fed the stored rows.
    auto *controller = new FixedDepositManagerController;
    // The box owns the controller, so it lives as long as the tiles or cards that point to it.
    controller->setParent(owner);
    controller->deposits.replace(galleryDeposits());
    return controller;
}

QWidget *tiles(bool shown)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setSpacing(8);
    FixedDepositManagerController *controller = galleryController(box);
    // Set before the tiles are made, and shared by all of them through the one controller.
    controller->showAmount.set(shown);
    for (const RecycleBillBean &row : galleryDeposits())
        column->addWidget(new DepositListTile(row, controller, false));
    return galleryOnPage(box, 460, 8);
}

// Lets the live queries deliver and the pages rebuild, then holds every
// counting number at its end, as a person sees the page once it settled.
QWidget *settled(QWidget *widget)
{
    // The loop runs for the full 400 ms even when nothing is left to do; each pass handles waiting
    // events for about 20 ms at most.
    QDeadlineTimer deadline(400);
    while (!deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    // Searched only after the wait, because a page that rebuilds may replace its numbers.
    for (NumberAnimation *number : widget->findChildren<NumberAnimation *>())
        number->showFrameForPreview(1.0);
    return widget;
}

// Puts the content in a frame of exactly this size, without margins. The size is fixed before
// settled runs, so the page loads at its final width.
QWidget *page(QWidget *content, int width, int height)
{
    auto *frame = new QWidget;
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(content);
    frame->setFixedSize(width, height);
    return settled(frame);
}

const GalleryRegistration tileSample(QStringLiteral("deposits"), QStringLiteral("Deposit tiles, amounts shown"),
                                     [] { return tiles(true); });
const GalleryRegistration maskedSample(QStringLiteral("deposits"), QStringLiteral("Deposit tiles, amounts hidden"),
                                       [] { return tiles(false); });
// showAmount belongs to the controller, so the masked card needs a second one; with a shared
// controller all three headers would be masked.
const GalleryRegistration headerSample(QStringLiteral("deposits"), QStringLiteral("List and completed headers"), [] {
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    FixedDepositManagerController *controller = galleryController(box);
    column->addWidget(new DepositHeaderCard(controller, false));
    column->addWidget(new DepositHeaderCard(controller, true));
    auto *hidden = galleryController(box);
    hidden->showAmount.set(false);
    column->addWidget(new DepositHeaderCard(hidden, false));
    return settled(galleryOnPage(box, 460, 8));
});
const GalleryRegistration groupSample(QStringLiteral("deposits"), QStringLiteral("Account group, open and closed"), [] {
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    FixedDepositManagerController *controller = galleryController(box);
    const DepositGroups groups = controller->depositsGroupedByCash();
    // Without any group first() would have nothing to return, so the page then stays empty.
    if (!groups.isEmpty()) {
        auto *open = new ExpandableController(true, box);
        auto *closed = new ExpandableController(false, box);
        const qint64 cid = groups.first().first;
        column->addWidget(new DepositGroupCard(cid, groups.first().second, controller->totalAmountForCash(cid), controller, open));
        column->addWidget(new DepositGroupCard(cid, groups.first().second, controller->totalAmountForCash(cid), controller, closed));
    }
    return galleryOnPage(box, 460, 8);
});
const GalleryRegistration listSample(QStringLiteral("deposit_pages"), QStringLiteral("Fixed deposits, 960 wide"), [] {
    // Called for its effect: the rows must be stored before the page is built.
    galleryDeposits();
    return page(new FixedDepositManagerPage(1, 0, {}), 960, 760);
});
const GalleryRegistration completedSample(QStringLiteral("deposit_pages"), QStringLiteral("Completed deposits"), [] {
    galleryDeposits();
    auto *frame = new QWidget;
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    // The completed page runs on the list page's controller.
    auto *list = new FixedDepositManagerPage(1, 0, {});
    // Hidden and outside the layout, the list page takes no room, but as a child of the frame it
    // lives as long as the completed page beside it.
    list->hide();
    list->setParent(frame);
    column->addWidget(new CompletedDepositsPage(1, false, {}));
    frame->setFixedSize(480, 620);
    return settled(frame);
});
const GalleryRegistration detailSample(QStringLiteral("deposit_pages"), QStringLiteral("Detail, running"), [] {
    const QList<RecycleBillBean> &rows = galleryDeposits();
    auto *frame = new QWidget;
    auto *row = new QHBoxLayout(frame);
    // The layout keeps its default margins here, unlike in page(), so the detail page gets a
    // little less than the frame's 480 px.
    row->addWidget(new FixedDepositDetailPage(rows.first(), 1, false, {}));
    frame->setFixedSize(480, 860);
    return settled(frame);
});
const GalleryRegistration settledSample(QStringLiteral("deposit_pages"), QStringLiteral("Detail, settled early"), [] {
    const QList<RecycleBillBean> &rows = galleryDeposits();
    return page(new FixedDepositDetailPage(rows.last(), 1, false, {}), 480, 860);
});
const GalleryRegistration editorSample(QStringLiteral("deposit_pages"), QStringLiteral("Editor, new"), [] {
    // The editor gets no deposit, but the call still opens the gallery database and stores the
    // rows first.
    galleryDeposits();
    return page(new FixedDepositEditPage(std::nullopt, 1, false, {}), 480, 980);
});
const GalleryRegistration editSample(QStringLiteral("deposit_pages"), QStringLiteral("Editor, stored deposit"), [] {
    // The argument is evaluated before the page is constructed, so the deposit is already stored
    // when the editor receives it.
    return page(new FixedDepositEditPage(galleryDeposits().first(), 1, false, {}), 480, 980);
});

} // namespace
