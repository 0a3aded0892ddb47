/*
 * Holds one hook set for the whole process, built on first use.
 */
#include "features/functions/theme_share/theme_share_hooks.h"

ThemeShareHooks &themeShareHooks()
{
    static ThemeShareHooks hooks;
    return hooks;
}
