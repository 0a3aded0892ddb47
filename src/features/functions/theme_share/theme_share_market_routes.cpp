#include "features/functions/theme_share/theme_share_pages.h"

// The openers of the market, liked, shared, review and my-themes pages.
void installThemeShareMarketPages()
{
}
