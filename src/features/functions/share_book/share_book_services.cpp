/*
 * Fills the hooks through which lower layers reach the shared book service, the navigation and the
 * profile. Each install function stores callbacks that look up their singletons when called, so
 * later changes of the current book or profile are picked up.
 */
#include "features/functions/share_book/share_book_services.h"

#include "app/app_navigator.h"
#include "app/app_pages.h"
#include "app/data_center.h"
#include "app/document_links.h"
#include "core/controllers/cash_screens.h"
#include "core/managers/book_manager.h"
#include "core/managers/export_controller.h"
#include "core/managers/share_book_manager.h"
#include "features/home/home_shell_controller.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/multi_image_upload_overlayer.h"

namespace {

// The server id the lists belong to: the first item's, else the current
// book's (an emptied list names no book).
template<class T> QString shareBookOfItems(const QList<T> &items)
{
    // Takes the first non-empty server id, so items without one are skipped. The result is empty
    // when the current book has none either.
    for (const T &item : items) {
        if (item.sBid && !item.sBid->isEmpty())
            return *item.sBid;
    }
    BookManager &books = BookManager::instance();
    return books.bookOf(books.currentBid()).sBid.value_or(QString());
}

} // namespace

void installShareBookCashCalls(ShareBookCashCalls &calls)
{
    calls.setCashGroups = [](QList<CashGroupBean> groups) {
        return ShareBookManager::instance().setCashGroups(shareBookOfItems(groups), std::move(groups));
    };
    calls.setCashs = [](QList<CashBean> cashes, QStringList sRids) {
        return ShareBookManager::instance().setCashs(shareBookOfItems(cashes), std::move(cashes), std::move(sRids));
    };
    calls.setCashsAndGroups = [](QList<CashBean> cashes, QList<CashGroupBean> groups) {
        // The lookup order is the cashes' own id, then the current book's, and the groups' id when
        // both are empty. It is settled before the lists are moved into the call.
        const QString sBid = shareBookOfItems(cashes).isEmpty() ? shareBookOfItems(groups) : shareBookOfItems(cashes);
        return ShareBookManager::instance().setCashsAndGroups(sBid, std::move(cashes), std::move(groups));
    };
}

void installShareBookReturns()
{
    ShareBookManager &manager = ShareBookManager::instance();
    manager.setBookManagerReturn([] {
        if (AppNavigator *navigator = AppNavigator::global()) {
            // Pops until the home route is on top; a pop that reports false ends the loop, which
            // would otherwise spin forever. The jump to book management below happens even without
            // a navigator.
            while (navigator->currentRoute() != AppPages::kHome && navigator->pop()) {
            }
        }
        QCoro::Task<> shown = HomeShellController::goToMore(MoreEntry::bookManager);
        Q_UNUSED(shown);
    });
    manager.setPictureUploader([](QList<ShareBookManager::PictureUpload> pictures) {
        QList<MultiUploadInfo> entries;
        // The picture's size fills both numeric fields, and its tag travels along with the file.
        for (const ShareBookManager::PictureUpload &picture : pictures)
            entries.append({picture.file, picture.tag, double(picture.size), double(picture.size)});
        // A shared book's pictures are seen by every member: never WebDAV.
        return MultiImageUploadOverlayer::show(zyRootContext(), std::move(entries), false);
    });
}

void installBillShareServices()
{
    // The services are functions rather than stored values, so a nickname or avatar changed after
    // installation is used by the next share.
    ExportController::BillShareServices services;
    services.nickname = [] { return DataCenter::instance().profile().get().nickname; };
    services.avatar = [] { return DataCenter::instance().profile().get().avatar; };
    services.pageUrl = [](const QString &name) { return DataCenter::instance().links().sharedBillUrl(name); };
    ExportController::instance().setBillShareServices(std::move(services));
}
