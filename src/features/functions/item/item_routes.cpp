/*
 * Fills the slots through which other code opens the item pages: one call registers a page builder
 * and assigns the hook functions. No page is created here; each one is made when its slot is later
 * called.
 */
#include "features/functions/item/item_routes.h"

#include "features/functions/item/asset_log_sheet.h"
#include "features/functions/item/item_detail_page.h"
#include "features/functions/item/item_edit_page.h"
#include "features/functions/item/item_manager_controller.h"
#include "features/functions/item/item_manager_page.h"
#include "features/functions/item/items_viewer.h"
#include "features/home/more/overview_more.h"

void installItemPages()
{
    MorePages::setPageBuilder(MoreEntry::itemManager,
                              [](QWidget *, const QVariant &) -> QWidget * { return new ItemManagerPage(); });
    ItemManagerHooks &hooks = ItemManagerHooks::instance();
    hooks.openItemEditor = [](QWidget *context, qint64 assetType, std::optional<QString> assetTypeName) {
        return ItemEditPage::show(context, assetType, std::move(assetTypeName));
    };
    hooks.openLogEditor = [](QWidget *context, AssetBean item, AssetLog log) {
        return AssetLogSheet::show(context, std::move(item), std::move(log), {});
    };
    // This hook returns nothing, so the task is dropped. A QCoro coroutine keeps running after its
    // task object is destroyed.
    ItemViewerHooks::instance().openItemDetail = [](QWidget *context, const AssetBean &item) {
        QCoro::Task<> opening = ItemDetailPage::show(context, item);
        Q_UNUSED(opening);
    };
}
