#include "features/functions/theme_share/theme_share_pages.h"

// The opener of a theme's picture viewer.
void installThemeShareViewerPages()
{
}
