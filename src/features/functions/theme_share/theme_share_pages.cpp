/*
 * Holds the one table of openers, created empty on first use and filled by the installers called
 * in turn.
 */
#include "features/functions/theme_share/theme_share_pages.h"

ThemeSharePages &themeSharePages()
{
    static ThemeSharePages pages;
    return pages;
}

void installThemeSharePages()
{
    installThemeShareDetailPages();
    installThemeShareResourcePages();
    installThemeShareViewerPages();
    installThemeShareMarketPages();
    installThemeShareTypesPages();
    installThemeShareCreatePages();
}
