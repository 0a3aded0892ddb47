#include "features/functions/theme_share/theme_share_pages.h"

// The openers of the detail page and the bill-type set page.
void installThemeShareDetailPages()
{
}
