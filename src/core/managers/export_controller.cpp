#include "core/managers/export_controller.h"

#include "common/errors.h"
#include "common/file_logger.h"

ExportController &ExportController::instance()
{
    static ExportController controller;
    return controller;
}

void ExportController::shareBills(const QList<qint64> &rids) const
{
    // Nothing is shared, so no caller may take the request for done.
    logInfo(QStringLiteral("sharing %1 bills as a link is not available yet").arg(rids.size()),
            QStringLiteral("shareBills"));
    throw AppException(QStringLiteral("暂不支持分享账单"));
}
