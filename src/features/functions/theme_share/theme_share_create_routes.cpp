#include "features/functions/theme_share/theme_share_pages.h"
#include "features/functions/theme_share/theme_share_resource_edit_page.h"

// The openers of the resource edit page and the create page.
void installThemeShareCreatePages()
{
    themeSharePages().resourceEdit
        = [](QWidget *context, bool share) { return ThemeShareResourceEditPage::show(context, share); };
}
