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
    // Attaching new pictures is not available yet, so nothing is picked and
    // `picked` never hears of a file.
    BillEditServices::instance().choosePhotos
        = [](QWidget *context, QStringList photos,
             std::function<void(const QString &)>) -> QCoro::Task<std::optional<QStringList>> {
        co_return co_await BillImageChooseSheet::show(context, std::move(photos));
    };
}
