/*
 * Keeps the registered route table for start-up and opens the login page on the global navigator.
 */
#include "app/app_pages.h"

namespace {

QList<AppRoute> &registered()
{
    static QList<AppRoute> routes;
    return routes;
}

} // namespace

void AppPages::setRoutes(QList<AppRoute> routes)
{
    registered() = std::move(routes);
}

QList<AppRoute> AppPages::routes()
{
    return registered();
}

bool AppPages::openLoginUnlessShown()
{
    AppNavigator *navigator = AppNavigator::global();
    if (!navigator || !navigator->hasRoute(kLogin))
        return false;
    // Pushing while it is shown would stack a second login page.
    if (navigator->currentRoute() != kLogin)
        navigator->pushNamed(kLogin);
    return true;
}
