#include "features/pictures/picture_services_install.h"

#include "core/managers/bill_image_mixin.h"
#include "core/managers/book_manager.h"
#include "core/managers/webdav_manager.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/multi_image_upload_overlayer.h"

void installPictureServices()
{
    BillImageMixin::Services &services = BillImageMixin::defaultServices();
    services.upload = [](QList<MultiUploadInfo> items, bool toWebDav) {
        return MultiImageUploadOverlayer::show(zyRootContext(), std::move(items), toWebDav);
    };
    // A shared book's pictures must reach every member: they never go to
    // one member's own server.
    services.savesToWebDav = [](std::optional<qint64> bid) {
        const std::optional<WebdavConfig> &config = WebDavManager::instance().config();
        if (!config || !config->saveImage)
            return false;
        return !bid || !BookManager::instance().isSharedBook(*bid);
    };
}
