/*
 * Connects the book pages to the shared book features through a set of replaceable functions.
 * installShareBookHooks() fills in hooks, and the BookShare methods look one up at each call; an
 * empty hook leads to a notice and, where a result is due, false. Install before the first use, or
 * these actions report themselves unavailable.
 */
#include "features/functions/book/book_share_hooks.h"

#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/controllers/user_controller.h"
#include "features/functions/share_book/share_book_edit_page.h"
#include "features/functions/share_book/share_book_type_page.h"

namespace {

// The log names the feature in what; the user gets one general, translated notice.
void sayUnavailable(const QString &what)
{
    logInfo(QStringLiteral("%1 is not available yet").arg(what), QStringLiteral("BookShare"));
    showToast(translate(QStringLiteral("该功能暂未开放")));
}

} // namespace

BookShareHooks &bookShareHooks()
{
    // Created on the first call and shared from then on, so a hook set through the returned
    // reference is seen by later callers.
    static BookShareHooks hooks;
    return hooks;
}

void installShareBookHooks()
{
    BookShareHooks &hooks = bookShareHooks();
    hooks.openEditPage = [](QWidget *context, std::optional<BillBookBean> book) {
        return ShareBookEditPage::open(context, std::move(book));
    };
    hooks.dissolveBook = [](QWidget *, BillBookBean book) { return ShareBookActions::dissolve(std::move(book)); };
    hooks.leaveBook = [](QWidget *, BillBookBean book) { return ShareBookActions::leave(std::move(book)); };
    shareBookEditHooks().openTypePage = [](QWidget *context, BillBookBean book, bool showMarket) {
        // The flag is turned round for the type page: showMarket true is passed as false.
        return ShareBookTypePage::openUntilClosed(context, std::move(book), std::nullopt, !showMarket);
    };
}

bool BookShare::isCreator(const BillBookBean &book)
{
    const qint64 uid = UserController::instance().uid();
    // The test for uid above 0 keeps a uid of 0 from matching a book whose ownerUser is also 0.
    return uid > 0 && book.ownerUser == uid;
}

QCoro::Task<bool> BookShare::deleteBook(QWidget *context, BillBookBean book)
{
    const bool creator = isCreator(book);
    // The creator dissolves the book for good, other members just leave it. The reference points
    // into the static hooks, so it outlasts the wait below.
    const auto &hook = creator ? bookShareHooks().dissolveBook : bookShareHooks().leaveBook;
    if (!hook) {
        sayUnavailable(creator ? QStringLiteral("dissolving a shared book") : QStringLiteral("leaving a shared book"));
        co_return false;
    }
    co_return co_await hook(context, std::move(book));
}

QCoro::Task<> BookShare::openEditPage(QWidget *context, std::optional<BillBookBean> book)
{
    if (const auto &hook = bookShareHooks().openEditPage) {
        co_await hook(context, std::move(book));
        co_return;
    }
    sayUnavailable(QStringLiteral("the shared book page"));
}

QCoro::Task<bool> BookShare::joinWithCode(QWidget *context)
{
    if (const auto &hook = bookShareHooks().joinWithCode)
        co_return co_await hook(context);
    sayUnavailable(QStringLiteral("joining a shared book"));
    co_return false;
}
