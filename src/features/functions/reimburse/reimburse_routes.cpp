/*
 * Connects the reimbursement pages to the More page, the bill editor, the split form and the bill
 * detail sheet by storing callbacks in their service objects. Nothing is built here: each widget
 * is made when its callback runs, so this must run before any of those places asks for one.
 */
#include "features/functions/reimburse/reimburse_routes.h"

#include "features/functions/bill_edit/bill_edit_parts_services.h"
#include "features/functions/reimburse/refund_page.h"
#include "features/functions/reimburse/reimburse_group_sheet.h"
#include "features/functions/reimburse/reimburse_manager_page.h"
#include "features/home/more/overview_more.h"
#include "widgets/bill_split_params_widget.h"
#include "widgets/sheet/bill_detail_sheet.h"

void installReimbursePages()
{
    MorePages::setPageBuilder(MoreEntry::reimburse, [](QWidget *, const QVariant &payload) -> QWidget * {
        return new ReimburseManagerPage(MorePages::bookOfPayload(payload));
    });
    BillEditPartsServices::instance().reimburseGroupChooser =
        [](const BillBean &bill, std::function<void(std::optional<CommonGroupBean>)> onResult) -> QWidget * {
        return new ReimburseGroupSheet(bill.reimburseGroup, false, std::move(onResult));
    };
    BillSplitParamsServices::instance().chooseProject = [](QWidget *context, std::optional<qint64> current) {
        return ReimburseGroupSheet::show(context, current, true);
    };
    // Both bills are taken by value, so the coroutine's frame owns them rather than pointing at
    // the caller's. The trailing number is ignored.
    BillDetailSheetServices::instance().refundPage = [](QWidget *context, BillBean origin,
                                                        std::optional<BillBean> refund,
                                                        std::optional<int>) -> QCoro::Task<> {
        co_await RefundPage::show(context, std::move(origin), std::move(refund));
    };
}
