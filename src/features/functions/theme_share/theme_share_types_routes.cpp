#include "features/functions/bill/bill_type_manager_page.h"
#include "features/functions/theme_share/theme_share_bill_type_market_page.h"
#include "features/functions/theme_share/theme_share_pages.h"

// The openers of the bill-type sharing page, the category market and the type create dialog.
void installThemeShareTypesPages()
{
    // The type manager opens the market without a book, a shared book's
    // type page with its own: new types from the market go there.
    billTypeManagerHooks().openMarket = [](QWidget *context, std::optional<qint64> bid) {
        QCoro::Task<> shown = ThemeShareBillTypeMarketPage::show(context, bid);
        Q_UNUSED(shown);
    };
}
