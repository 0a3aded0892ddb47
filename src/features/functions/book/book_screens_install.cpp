/*
 * Fills the hooks through which other screens reach the book pages, so those screens need not
 * include them. Each hook is a lambda stored in a shared hook table, and nothing opens until one
 * is called, so this has to run before the first such call. The pages that open as coroutines are
 * started and left to run on their own.
 */
#include "features/functions/book/book_screens_install.h"

#include "app/app_navigator.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/managers/book_manager.h"
#include "features/functions/book/all_book_setting_page.h"
#include "features/functions/book/book_edit_page.h"
#include "features/functions/book/book_manager_page.h"
#include "features/functions/book/book_settle_page.h"
#include "features/functions/book/book_settle_payment_sheet.h"
#include "features/functions/book/book_share_hooks.h"
#include "features/functions/book/settle_plan_card.h"
#include "features/home/cards/card_hooks.h"
#include "features/home/more/overview_more.h"
#include "widgets/bill_card/bill_card_hooks.h"

void installBookScreens()
{
    billCardHooks().openBookSettlePage = [](qint64 bid, const BillBean &settlement) {
        QWidget *context = AppNavigator::global();
        if (!context)
            return;
        // A QCoro task starts at once and goes on after its handle is destroyed, so dropping it
        // here does not close the page.
        QCoro::Task<> opening = BookSettlePage::push(context, bid, settlement);
        Q_UNUSED(opening);
    };
    billCardHooks().showBookSettlePaymentSheet = [](const BillBean &settlement) {
        if (QWidget *context = AppNavigator::global())
            BookSettlePaymentSheet::show(context, settlement);
    };
    cardHooks().openSettlement = [](QWidget *context, qint64 bid) {
        QCoro::Task<> opening = BookSettlePage::show(bid, context);
        Q_UNUSED(opening);
    };
    cardHooks().openBookSettings = [](QWidget *context, qint64 bid) {
        // Id 0 stands for all books together and has no single book to look up, so it is handled
        // before the lookup.
        if (bid == 0) {
            QCoro::Task<> opening = AllBookSettingPage::show(context);
            Q_UNUSED(opening);
            return;
        }
        const std::optional<BillBookBean> book = BookManager::instance().bookOfOrNull(bid);
        if (book && book->isShare()) {
            QCoro::Task<> opening = BookShare::openEditPage(context, book);
            Q_UNUSED(opening);
            return;
        }
        // Reached for a book that is not shared, and also with an empty value when the lookup
        // found none.
        QCoro::Task<std::optional<BillBookBean>> opening = BookEditPage::show(book, context);
        Q_UNUSED(opening);
    };
    MorePages::setPageBuilder(MoreEntry::bookManager,
                              [](QWidget *, const QVariant &) -> QWidget * { return new BookManagerPage; });
}
