/*
 * Gives the bill relation sheet a handler that opens the bill editor and passes on its result, or
 * no bill when an editor is already registered.
 */
#include "features/functions/split/bill_split_views.h"

#include "common/file_logger.h"
#include "core/controllers/page_controller_registry.h"
#include "features/functions/bill_edit/bill_edit_controller.h"
#include "features/functions/bill_edit/bill_edit_page.h"
#include "widgets/sheet/bill_relation_sheet.h"

void installBillSplitViews()
{
    // The coroutine lambda captures nothing, so it needs no closure to stay alive while it waits.
    BillRelationSheetServices::instance().createBill = [](QWidget *context) -> QCoro::Task<std::optional<BillBean>> {
        // One bill editor at a time.
        if (PageControllerRegistry::instance().isRegistered<BillEditController>()) {
            logInfo(QStringLiteral("bill editor not opened: one is open"), QStringLiteral("BillRelation"));
            co_return std::nullopt;
        }
        co_return co_await BillEditPage::show(context, BillEditPageArgs {});
    };
}
