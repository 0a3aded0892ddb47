/*
 * Forwards the request to the registered ShareSheet; without one, get() throws StateError into the
 * task.
 */
#include "platform/pimo_share_util.h"

#include "platform/platform_registry.h"

QCoro::Task<ShareResult> PimoShareUtil::share(ShareRequest request)
{
    ShareResult result = co_await PlatformRegistry::instance().get<ShareSheet>().share(std::move(request));
    co_return result;
}
