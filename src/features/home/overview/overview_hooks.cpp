/*
 * Holds the single shared set of hooks, made on first call.
 */
#include "features/home/overview/overview_hooks.h"

OverviewHooks &overviewHooks()
{
    static OverviewHooks hooks;
    return hooks;
}
