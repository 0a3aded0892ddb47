// The bill list's batch edit dialog with a few fields chosen, the bill
// picker in both modes and the option chooser, over small windows.
#include "gallery.h"
#include "gallery_bill_database.h"
#include "gallery_dialog_window.h"

#include "core/managers/bill_controller.h"
#include "core/managers/bill_repository.h"
#include "core/managers/book_manager.h"
#include "features/functions/bill/bill_multi_edit.h"
#include "widgets/sheet/option_choose_sheet.h"
#include "widgets/sheet/select_bill_sheet.h"

#include <QApplication>
#include <QDeadlineTimer>

namespace {

constexpr QSize kBatchWindowSize(520, 640);

// Gives the batch dialog up to three bills of the gallery book, or fewer if the query finds fewer.
QList<BillBean> galleryBills()
{
    BillQuery query;
    query.where.bids = {kGalleryBillBook};
    return BillController::instance().queryBills(query).mid(0, 3);
}

// Waits for the bill picker on top of the window to fill its list. A window whose top dialog is
// something else leaves the loop after one turn, while a picker that finds no bills holds it for
// the full eight seconds.
void settleRows(QWidget *window)
{
    const QDeadlineTimer deadline(8000);
    while (!deadline.hasExpired()) {
        // Events run before the check, so a dialog whose opening is still queued has a chance to
        // appear first.
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        auto *sheet = galleryTopDialogView<SelectBillSheet>(window);
        if (!sheet || !sheet->repository().billList().isEmpty())
            break;
    }
    for (int turn = 0; turn < 8; ++turn)
        QApplication::processEvents();
}

// Opens a dialog over a sample page and brings it to rest for the picture. The order counts: rows
// are loaded first, since they can change the layout, and the dialog routes are settled last.
QWidget *batchWindow(const std::function<void(QWidget *)> &open)
{
    auto *window = new GallerySamplePage(kBatchWindowSize, {QStringLiteral("账单列表"), 48, 16, 60, 58, 50, 6});
    // SelectBillSheet::show and OptionChooseSheet::show get no window argument, so the overlay
    // host is set to this window while `open` runs. It is reset right after, so that later
    // overlays do not land on this sample.
    setOverlayHost(window);
    open(window);
    setOverlayHost(nullptr);
    settleRows(window);
    // Asked for with false and tested for null, as a window in which no dialog opened may have no
    // host.
    if (ZyDialogHost *host = ZyDialogHost::of(window, false)) {
        for (ZyDialogRoute *route : host->routes())
            route->settleForPreview();
    }
    return window;
}

const GalleryRegistration batchEdit(QStringLiteral("bill_batch"), QStringLiteral("Batch edit dialog, 400 wide"), [] {
    prepareGalleryBillDatabase();
    return galleryRow({
        {QStringLiteral("nothing chosen"), batchWindow([](QWidget *window) {
             // A QCoro coroutine starts at once and goes on after its Task is dropped, so the
             // dialog stays open when this lambda returns.
             QCoro::Task<std::optional<bool>> shown = BillMultiEdit::show(window, galleryBills());
             Q_UNUSED(shown);
         })},
        {QStringLiteral("book, remark, tags, a flag"), batchWindow([](QWidget *window) {
             QCoro::Task<std::optional<bool>> shown = BillMultiEdit::show(window, galleryBills());
             Q_UNUSED(shown);
             // The dialog is fetched back from the window because `show` returns a task and not
             // the widget. If none is found, the picture stays without chosen fields.
             auto *dialog = galleryTopDialogView<BillMultiEdit>(window);
             if (!dialog)
                 return;
             // Each value fills the one member that belongs to the MultiParam it is passed with:
             // `book` for the book, `remark` for the remark, and so on.
             MultiValue book;
             book.book = BookManager::instance().bookOf(kGalleryBillBook);
             dialog->setChosen(MultiParam::book, book);
             MultiValue remark;
             remark.remark = QStringLiteral("团建聚餐");
             dialog->setChosen(MultiParam::remark, remark);
             MultiValue tags;
             // One tag has no colour of its own and the other has one, so both ways of drawing a
             // tag appear side by side.
             TagBean trip(QStringLiteral("出差"));
             trip.tagId = 1;
             TagBean team(QStringLiteral("团队"));
             team.tagId = 2;
             team.color = QColor(0x4C, 0xAF, 0x50);
             tags.tags = {trip, team};
             dialog->setChosen(MultiParam::tag, tags);
             MultiValue flag;
             flag.flag = true;
             dialog->setChosen(MultiParam::noStatistics, flag);
         })},
    });
});

const GalleryRegistration picker(QStringLiteral("bill_batch"), QStringLiteral("Bill picker, single and multiple"), [] {
    prepareGalleryBillDatabase();
    // Both pickers list the same book, and the copy adds a keyword. The lambdas capture their
    // filter by value.
    BillQueryFilter filter;
    filter.bids = {kGalleryBillBook};
    BillQueryFilter searched = filter;
    searched.keyword = QStringLiteral("午饭");
    return galleryRow({
        {QStringLiteral("multiple, two ticked"), batchWindow([filter](QWidget *window) {
             QCoro::Task<std::optional<QList<BillBean>>> shown = SelectBillSheet::showMultiSelect(filter);
             Q_UNUSED(shown);
             // Ticks are set by row id, so the rows must be there first. batchWindow waits again
             // afterwards, but then finds the list filled and leaves its loop after one turn.
             settleRows(window);
             if (auto *sheet = galleryTopDialogView<SelectBillSheet>(window)) {
                 QSet<qint64> ticked;
                 // Ticks the first two bills, or fewer if the list is shorter. A bill without a
                 // row id would enter the set as 0.
                 for (const BillBean &bill : sheet->repository().billList().mid(0, 2))
                     ticked.insert(bill.rid.value_or(0));
                 sheet->selection.set(ticked);
             }
         })},
        {QStringLiteral("single, keyword pill"), batchWindow([searched](QWidget *) {
             QCoro::Task<std::optional<BillBean>> shown = SelectBillSheet::show(searched);
             Q_UNUSED(shown);
         })},
    });
});

const GalleryRegistration options(QStringLiteral("bill_batch"), QStringLiteral("Option chooser"), [] {
    OptionChooseSheet::Inputs multiple;
    multiple.title = QStringLiteral("购买渠道");
    multiple.options = {QStringLiteral("京东"), QStringLiteral("淘宝"), QStringLiteral("线下门店"),
                        QStringLiteral("拼多多"), QStringLiteral("朋友转让")};
    multiple.multiple = true;
    multiple.allowAdd = true;
    // The chosen texts are spelled exactly like two of the five options, so the picture has both
    // ticked and unticked entries.
    multiple.selected = QStringList {QStringLiteral("淘宝"), QStringLiteral("线下门店")};
    multiple.manageRenameColumn = OptionRenameColumn::channel;
    // A stand-alone coroutine that captures nothing, so it holds no reference to this function's
    // locals if it is called later.
    multiple.reloadOptionsFromDb = []() -> QCoro::Task<QStringList> { co_return QStringList {}; };
    // Just the title is set. With the option list left empty, the sheet has to show what it looks
    // like without entries.
    OptionChooseSheet::Inputs empty;
    empty.title = QStringLiteral("分类");
    return galleryRow({
        {QStringLiteral("multiple, add chip, manage"), batchWindow([multiple](QWidget *) {
             QCoro::Task<std::optional<QStringList>> shown = OptionChooseSheet::show(multiple);
             Q_UNUSED(shown);
         })},
        {QStringLiteral("no options"), batchWindow([empty](QWidget *) {
             QCoro::Task<std::optional<QStringList>> shown = OptionChooseSheet::show(empty);
             Q_UNUSED(shown);
         })},
    });
});

} // namespace
