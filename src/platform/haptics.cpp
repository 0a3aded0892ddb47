/*
 * Looks the registered haptics up on each call and otherwise shares one do-nothing object.
 */
#include "platform/haptics.h"

#include "platform/platform_registry.h"

Haptics &Haptics::current()
{
    if (Haptics *registered = PlatformRegistry::instance().find<Haptics>())
        return *registered;
    static UnavailableHaptics desktop;
    return desktop;
}
