/*
 * Registers the opener that shows the resource page in its dialog and finishes when that dialog
 * closes.
 */
#include "features/functions/theme_share/theme_share_pages.h"
#include "features/functions/theme_share/theme_share_resource_page.h"

// The opener of the resource page.
void installThemeShareResourcePages()
{
    themeSharePages().resource = [](QWidget *context, ThemeShareBean theme) -> QCoro::Task<> {
        co_await ThemeShareResourcePage::show(context, std::move(theme));
    };
}
