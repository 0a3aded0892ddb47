#include "features/functions/theme_share/theme_share_pages.h"

// The openers of the resource page and the photo viewer.
void installThemeShareResourcePages()
{
}
