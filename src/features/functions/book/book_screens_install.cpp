#include "features/functions/book/book_screens_install.h"

#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/managers/book_manager.h"
#include "features/functions/book/book_edit_page.h"
#include "features/functions/book/book_settle_page.h"
#include "features/functions/book/book_settle_payment_sheet.h"
#include "features/home/cards/card_hooks.h"
#include "app/app_navigator.h"
#include "widgets/bill_card/bill_card_hooks.h"

void installBookScreens()
{
    billCardHooks().openBookSettlePage = [](qint64 bid, const BillBean &settlement) {
        QWidget *context = AppNavigator::global();
        if (!context)
            return;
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
    // The all-books settings and the shared book's page live elsewhere;
    // until they are installed they say so.
    cardHooks().openBookSettings = [](QWidget *context, qint64 bid) {
        if (bid == 0 || BookManager::instance().isSharedBook(bid)) {
            logInfo(QStringLiteral("settings of book %1 are not available yet").arg(bid), QStringLiteral("BookEdit"));
            showToast(translate(QStringLiteral("该功能暂未开放")));
            return;
        }
        const std::optional<BillBookBean> book = BookManager::instance().bookOfOrNull(bid);
        QCoro::Task<std::optional<BillBookBean>> opening = BookEditPage::show(book, context);
        Q_UNUSED(opening);
    };
}
