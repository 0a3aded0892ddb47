/*
 * Picks the theme matching a widget's light or dark appearance, asking for the opposite one only
 * when the installed differs.
 */
#include "widgets/place_theme.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"

StandardThemeData standardThemeAt(const QWidget *place)
{
    const AppTheme &theme = AppTheme::instance();
    const bool dark = ZyContextExtensions::isDarkAt(place);
    if (dark == theme.installed().dark)
        return theme.installed();
    return dark ? theme.buildMaterialDarkTheme() : theme.buildMaterialLightTheme();
}
