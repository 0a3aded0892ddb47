#include "features/functions/theme_share/theme_share_hooks.h"
#include "features/functions/theme_share/theme_share_list_view.h"
#include "features/functions/theme_share/theme_share_market_page.h"
#include "features/functions/theme_share/theme_share_my_like_page.h"
#include "features/functions/theme_share/theme_share_my_share_page.h"
#include "features/functions/theme_share/theme_share_my_theme_page.h"
#include "features/functions/theme_share/theme_share_pages.h"
#include "features/functions/theme_share/theme_share_success_dialog.h"
#include "features/home/more/overview_more.h"
#include "widgets/picker_image.h"

// The openers of the market, liked, shared, review and my-themes pages: the
// More page's entry, the picture picker's favourites and the apply dialog's
// way to save the present look first.
void installThemeShareMarketPages()
{
    ThemeSharePages &pages = themeSharePages();
    pages.myLikes = [](QWidget *context, int mode) { return ThemeShareMyLikePage::show(context, mode); };
    pages.myShares = [](QWidget *context) { return ThemeShareMySharePage::show(context); };
    // The category market and the bill-type share page embed these.
    pages.listView = [](ThemeShareController *controller, std::function<void()> onShareBtn) -> QWidget * {
        return new ThemeShareListView(controller, std::move(onShareBtn));
    };
    pages.shareSuccess = [](QWidget *context) { return ThemeShareSuccessDialog::show(context); };
    MorePages::setPageBuilder(MoreEntry::themeShareMarket,
                              [](QWidget *, const QVariant &) -> QWidget * { return new ThemeShareMarketPage; });
    themeShareHooks().openMyThemes = [](QWidget *context) { return ThemeShareMyThemePage::show(context); };
    // Modes 1 (a picture) and 2 (a bill-type icon) of the liked themes.
    pickerImageHooks().favorites
        = [](QWidget *context, int pictureMode) { return ThemeShareMyLikePage::show(context, pictureMode); };
}
