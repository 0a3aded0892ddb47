/*
 * Routes the More entry and the two subscription hooks to their pages, so the manager page can
 * open the editor and the detail sheet without building them itself.
 */
#include "features/functions/subscription/subscription_routes.h"

#include "features/functions/subscription/subscription_detail_sheet.h"
#include "features/functions/subscription/subscription_edit_page.h"
#include "features/functions/subscription/subscription_manager_page.h"
#include "features/home/more/overview_more.h"

void installSubscriptionPages()
{
    MorePages::setPageBuilder(MoreEntry::subscriptionManager,
                              [](QWidget *, const QVariant &) -> QWidget * { return new SubscriptionManagerPage(); });
    SubscriptionPageHooks &hooks = SubscriptionPageHooks::instance();
    // A QCoro task starts at once and runs on after its handle is destroyed, so the hook returns
    // while the page is open.
    hooks.openEditor = [](QWidget *context) {
        QCoro::Task<> opening = SubscriptionEditPage::show(context);
        Q_UNUSED(opening);
    };
    hooks.openDetail = [](QWidget *context, const AssetBean &subscription) {
        QCoro::Task<> opening = SubscriptionDetailSheet::show(context, subscription);
        Q_UNUSED(opening);
    };
}
