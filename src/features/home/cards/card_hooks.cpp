/*
 * Keeps the one process-wide set of page hooks, empty when first asked for, and the log-and-toast
 * fallback for a page that is not installed.
 */
#include "features/home/cards/card_hooks.h"

#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"

CardHooks &cardHooks()
{
    static CardHooks hooks;
    return hooks;
}

void reportMissingCardPage(const char *what)
{
    logInfo(QStringLiteral("%1 is not installed").arg(QLatin1String(what)), QStringLiteral("HomeCard"));
    showToast(translate(QStringLiteral("暂不支持此功能")));
}
