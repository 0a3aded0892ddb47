#include "features/functions/subscription/subscription_routes.h"

#include "features/functions/subscription/subscription_manager_page.h"
#include "features/home/more/overview_more.h"

void installSubscriptionPages()
{
    MorePages::setPageBuilder(MoreEntry::subscriptionManager,
                              [](QWidget *, const QVariant &) -> QWidget * { return new SubscriptionManagerPage(); });
}
