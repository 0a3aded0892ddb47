#include "features/functions/item/item_routes.h"

#include "features/functions/item/asset_log_sheet.h"
#include "features/functions/item/item_edit_page.h"
#include "features/functions/item/item_manager_controller.h"

void installItemEditors()
{
    ItemManagerHooks &hooks = ItemManagerHooks::instance();
    hooks.openItemEditor = [](QWidget *context, qint64 assetType, std::optional<QString> assetTypeName) {
        return ItemEditPage::show(context, assetType, std::move(assetTypeName));
    };
    hooks.openLogEditor = [](QWidget *context, AssetBean item, AssetLog log) {
        return AssetLogSheet::show(context, std::move(item), std::move(log), {});
    };
}
