/*
 * Fills two slots of the registry that themeSharePages() returns with openers that forward to the
 * static show() of each page. The context is passed on, the theme and categories are moved along,
 * and the caller awaits the page's own task.
 */
#include "features/functions/theme_share/theme_share_bill_type_detail_page.h"
#include "features/functions/theme_share/theme_share_detail_page.h"
#include "features/functions/theme_share/theme_share_pages.h"

// The openers of the detail page and the bill-type set page.
void installThemeShareDetailPages()
{
    ThemeSharePages &pages = themeSharePages();
    pages.detail
        = [](QWidget *context, ThemeShareBean theme, bool remote, std::optional<QList<ThemeShareCategory>> categories) {
              return ThemeShareDetailPage::show(context, std::move(theme), remote, std::move(categories));
          };
    pages.billTypeDetail = [](QWidget *context, ThemeShareBean theme) {
        return ThemeShareBillTypeDetailPage::show(context, std::move(theme));
    };
}
