#include "features/functions/book/share_history_page.h"

#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"

void ShareHistoryPage::open(QWidget *context)
{
    Q_UNUSED(context);
    logInfo(QStringLiteral("the share history is not available yet"), QStringLiteral("ShareHistoryPage"));
    showToast(translate(QStringLiteral("暂不支持查看历史分享")));
}
