/*
 * Keeps three process-wide sets of callbacks, so that screens, image storage and shared-book calls
 * can be plugged in at run time. Each setter replaces its whole set, so callbacks missing from the
 * new set are dropped. Screens and image callbacks are handed out as stored and need a check
 * before use, while shared-book calls come back with the gaps filled.
 */
#include "core/controllers/cash_screens.h"

#include "core/managers/share_book_manager.h"

#include "common/file_logger.h"
#include "core/http/apis.h"
#include "common/toast.h"
#include "common/translation_service.h"

namespace {

CashScreens &screens()
{
    static CashScreens current;
    return current;
}

CashImageStore &imageStore()
{
    static CashImageStore current;
    return current;
}

ShareBookCashCalls &installedCalls()
{
    static ShareBookCashCalls current;
    return current;
}

bool notAvailable(const char *call)
{
    logInfo(QStringLiteral("shared-book call %1 is not available").arg(QString::fromLatin1(call)),
            QStringLiteral("share_book"));
    showToast(translate(QStringLiteral("操作失败")));
    return false;
}

} // namespace

void setCashScreens(CashScreens newScreens)
{
    screens() = std::move(newScreens);
}

const CashScreens &cashScreens()
{
    return screens();
}

void deleteCashImage(const std::optional<QString> &reference)
{
    if (!reference || reference->isEmpty())
        return;
    // A QCoro task starts at once and runs on after its handle is dropped, so the deletion needs
    // no co_await.
    if (cashImageStore().deleteImage)
        cashImageStore().deleteImage(*reference);
    else
        Apis::batchDeleteImage({*reference});
}

void setCashImageStore(CashImageStore store)
{
    imageStore() = std::move(store);
}

const CashImageStore &cashImageStore()
{
    return imageStore();
}

void setShareBookCashCalls(ShareBookCashCalls calls)
{
    installedCalls() = std::move(calls);
}

ShareBookCashCalls shareBookCashCalls()
{
    // The fallbacks go into a copy, so the installed set keeps its gaps and a later install
    // reaches the next caller.
    ShareBookCashCalls calls = installedCalls();
    if (!calls.setCashGroups)
        calls.setCashGroups
            = [](QList<CashGroupBean>) -> QCoro::Task<bool> { co_return notAvailable("setCashGroups"); };
    if (!calls.setCashs)
        calls.setCashs = [](QList<CashBean>, QStringList) -> QCoro::Task<bool> { co_return notAvailable("setCashs"); };
    if (!calls.setCashsAndGroups)
        calls.setCashsAndGroups = [](QList<CashBean>, QList<CashGroupBean>) -> QCoro::Task<bool> {
            co_return notAvailable("setCashsAndGroups");
        };
    // Unlike the others, this fallback does the real work instead of reporting failure.
    if (!calls.throttleSyncBill)
        calls.throttleSyncBill = [] { ShareBookManager::instance().throttleSyncBill(); };
    return calls;
}
