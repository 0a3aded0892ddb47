#include "features/functions/theme_share/theme_share_pages.h"

// The openers of the bill-type sharing page, the category market and the type create dialog.
void installThemeShareTypesPages()
{
}
