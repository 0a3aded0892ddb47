#include "widgets/sheet/used_currency_choose_sheet.h"

#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"

QCoro::Task<std::optional<CurrencyBean>> UsedCurrencyChooseSheet::show(QWidget *, QString code)
{
    logInfo(QStringLiteral("currency chooser asked for from %1; not available yet").arg(code),
            QStringLiteral("UsedCurrencyChooseSheet"));
    showToast(translate(QStringLiteral("该功能即将推出")));
    co_return std::nullopt;
}
