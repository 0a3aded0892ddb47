#include "features/functions/bill_edit/bill_photo_views.h"

#include "app/app_navigator.h"
#include "features/functions/bill_edit/bill_edit_controller.h"
#include "widgets/bill_card/bill_card_hooks.h"
#include "widgets/sheet/bill_image_choose_sheet.h"
#include "widgets/sheet/bill_photo_viewer.h"

void installBillPhotoViews()
{
    billCardHooks().openPhotoViewer
        = [](const QStringList &photos, int index) { BillPhotoViewer::open(AppNavigator::global(), index, photos); };
    // Every file picked or cropped in the sheet is reported, so that the
    // editor uploads it (and no other local path).
    BillEditServices::instance().choosePhotos
        = [](QWidget *context, QStringList photos,
             std::function<void(const QString &)> picked) -> QCoro::Task<std::optional<QStringList>> {
        co_return co_await BillImageChooseSheet::show(context, std::move(photos), std::move(picked));
    };
}
