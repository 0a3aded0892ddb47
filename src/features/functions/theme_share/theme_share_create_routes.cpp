#include "features/functions/theme_share/theme_share_pages.h"

// The openers of the resource edit page and the create page.
void installThemeShareCreatePages()
{
}
