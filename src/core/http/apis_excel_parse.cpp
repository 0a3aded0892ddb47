/*
 * Uploads a bill file to a parsing service whose address comes from the app settings, and turns
 * the answer into import bills. The address is normalised first, then the time zone is taken from
 * the host platform and sent along with the file. Problems are shown as toasts here, and the
 * caller gets an empty list.
 */
#include "core/http/apis.h"

#include "common/app_settings.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/beans/import_bill_bean.h"
#include "core/http/http_controller.h"
#include "core/http/response_bean.h"
#include "platform/native_channel.h"

#include <QVariant>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

// The host's time zone, or the service's own default when the host does not
// answer.
QString timeZoneName()
{
    try {
        const QVariant answer
            = NativeChannels::instance().invokeMethod(kHostChannelName, QStringLiteral("getTimeZoneName"));
        // Another type or an empty text is treated like no answer and falls through to the default
        // below, so the returned name is never empty.
        if (answer.typeId() == QMetaType::QString && !answer.toString().isEmpty())
            return answer.toString();
    } catch (const std::exception &error) {
        logInfo(QStringLiteral("no time zone from the host: ") + QString::fromUtf8(error.what()),
                QStringLiteral("import"));
    }
    return QStringLiteral("Asia/Shanghai");
}

} // namespace

QString Apis::excelParseHost()
{
    QString host = AppSettings::instance().value(QStringLiteral("excel_parse_host")).trimmed();
    // The slash lets a path be appended directly. An unset address stays empty, since a lone "/"
    // would no longer read as unset.
    if (!host.isEmpty() && !host.endsWith(QLatin1Char('/')))
        host += QLatin1Char('/');
    return host;
}

QCoro::Task<QList<ImportBillBean>> Apis::excelParse(QString file, std::optional<QString> source)
{
    const QString host = excelParseHost();
    // This also catches the empty setting, before the file or the time zone is touched.
    if (!host.startsWith(QLatin1String("http"))) {
        showToast(translate(QStringLiteral("服务器地址未设置")));
        co_return QList<ImportBillBean>();
    }
    Json params {{"timezone", timeZoneName().toStdString()}};
    // "pt" is left out of the request when no source was chosen.
    if (source)
        params["pt"] = source->toStdString();
    const ResponseBean answer = co_await HttpController::instance().request(
        host + QStringLiteral("parse/excel_parse"),
        {.method = QStringLiteral("POST"), .params = std::move(params), .file = file, .checkAuth = true});
    if (!answer.success()) {
        // A timeout is recognised by its message text, in lower case; an empty message shows
        // nothing.
        if (answer.msg.contains(QLatin1String("timeout")))
            showToast(translate(QStringLiteral("导入超时，可分表格导入或稍后重试")));
        else if (!answer.msg.isEmpty())
            showToast(answer.msg);
        co_return QList<ImportBillBean>();
    }
    co_return importBillsFromJson(answer.data);
}
