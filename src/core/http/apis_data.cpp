/*
 * Sends GET requests under "common/" through the shared HttpController and passes the answer
 * envelope on, or a parsed list for versions. The calls that reach the server go through one
 * helper, which fixes the method and leaves the sign-in check and cancellation to its caller. A
 * refused answer keeps its envelope, except for the version list, where it becomes an empty list.
 */
#include "core/http/apis.h"

#include "common/file_logger.h"
#include "core/beans/version.h"
#include "core/controllers/user_controller.h"
#include "core/http/http_controller.h"
#include "core/http/response_bean.h"

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

QCoro::Task<ResponseBean> dataGet(QString path, Json params, bool checkAuth,
                                  std::shared_ptr<HttpCancelToken> cancelToken = nullptr)
{
    ResponseBean answer = co_await HttpController::instance().request(path,
                                                                      {.method = QStringLiteral("GET"),
                                                                       .params = std::move(params),
                                                                       .checkAuth = checkAuth,
                                                                       .cancelToken = std::move(cancelToken)});
    co_return answer;
}

} // namespace

QCoro::Task<ResponseBean> Apis::goldHistory()
{
    co_return co_await dataGet(QStringLiteral("common/gold_history"), Json::object(), false);
}

QCoro::Task<ResponseBean> Apis::usageStats()
{
    // No request is sent: the answer is a ready "ok" without data.
    ResponseBean answer;
    answer.state = QStringLiteral("ok");
    co_return answer;
}

QCoro::Task<ResponseBean> Apis::subscriptionIcons(QString country, std::optional<QString> keyword,
                                                  std::shared_ptr<HttpCancelToken> cancelToken)
{
    // Without a keyword the field is a JSON null, which stays distinct from an empty keyword ("").
    const Json params {{"keyword", keyword ? Json(keyword->toStdString()) : Json(nullptr)},
                       {"country", country.toStdString()}};
    co_return co_await dataGet(QStringLiteral("common/subscription_icons"), params, true, std::move(cancelToken));
}

QCoro::Task<QList<Version>> Apis::appVersions(int page)
{
    // The server keeps the desktop's history under "macos".
    const ResponseBean answer = co_await dataGet(
        QStringLiteral("common/app_versions"), Json {{"platform", "macos"}, {"page", page}, {"page_size", 20}}, false);
    // A refusal and a page without versions look the same to the caller. The page size of 20 above
    // matches the cap in versionsOf, so a larger page would be cut to 20 there.
    if (!answer.success())
        co_return QList<Version>();
    co_return versionsOf(answer.data);
}

QCoro::Task<ResponseBean> Apis::announceDetail(qint64 id)
{
    co_return co_await dataGet(QStringLiteral("common/announce_detail"),
                               Json {{"id", id}, {"uid", UserController::instance().uid()}}, false);
}
