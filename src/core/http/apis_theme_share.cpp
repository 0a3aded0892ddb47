/*
 * Talks to the shared-theme service: lists and reads themes, likes, deletes and publishes them,
 * and carries out the review actions. Reading calls mostly go through themeGet and return the raw
 * envelope, while categories, icons and a published theme are parsed into records here. The four
 * review actions differ just in the values they pass to adminApprove, which sends the request and
 * shows a failure. Public lists send the user's id as a parameter and skip the sign-in check; the
 * user's own lists and the approval list ask for it.
 */
#include "core/http/apis_theme_share.h"

#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/controllers/user_controller.h"
#include "core/http/http_controller.h"
#include "core/http/response_bean.h"

namespace {

using Json = nlohmann::ordered_json;

// The tail brings its own slashes: id 7 with "/like/" gives "theme_share/themes/7/like/".
QString themePath(qint64 themeId, const char *tail)
{
    return QStringLiteral("theme_share/themes/") + QString::number(themeId) + QLatin1String(tail);
}

QCoro::Task<ResponseBean> themeGet(QString path, Json params, bool checkAuth)
{
    ResponseBean answer = co_await HttpController::instance().request(
        path, {.method = QStringLiteral("GET"), .params = std::move(params), .checkAuth = checkAuth});
    co_return answer;
}

// The page size is shared by the list calls, so a page number means the same offset in each of
// them.
Json pageParams(int page)
{
    return Json {{"page", page}, {"page_size", ApisThemeShare::kPageSize}};
}

qint64 uid()
{
    return UserController::instance().uid();
}

Json idList(const QList<qint64> &ids)
{
    // Starting from an explicit array makes an empty list travel as [] and not as null, which
    // adminApprove's callers use for "no categories given".
    Json list = Json::array();
    for (const qint64 id : ids)
        list.push_back(id);
    return list;
}

// The review actions: only "operate" and the action's own field are sent.
QCoro::Task<bool> adminApprove(qint64 themeId, QString operate, Json categories, Json reason, Json url)
{
    // Fields that the chosen action does not use arrive here as JSON nulls. The request may take
    // up to 360000 ms, six minutes, and keeps a loading indicator up meanwhile.
    const ResponseBean answer = co_await HttpController::instance().request(
        QStringLiteral("theme_share/admin/") + QString::number(themeId) + QStringLiteral("/approve/"),
        {.params = Json {{"operate", operate.toStdString()},
                         {"reason", std::move(reason)},
                         {"url", std::move(url)},
                         {"categories", std::move(categories)}},
         .receiveTimeout = ApisThemeShare::kReviewTimeoutMs,
         .showloading = true});
    // The message is shown here, so a caller of the review actions needs the bool just to decide
    // what to do next.
    if (!answer.success())
        showToast(answer.shownMessage());
    co_return answer.success();
}

} // namespace

namespace ApisThemeShare {

QCoro::Task<ResponseBean> queryThemes(qint64 categoryId, int page, QString sortBy)
{
    Json params = pageParams(page);
    // The shared page fields are filled first and the list's own filters added to the same object.
    params["category_id"] = categoryId;
    params["sort_by"] = sortBy.toStdString();
    params["uid"] = uid();
    co_return co_await themeGet(QStringLiteral("theme_share/themes/"), std::move(params), false);
}

QCoro::Task<ResponseBean> queryBillTypes(QString sortBy, int page)
{
    Json params = pageParams(page);
    params["sort_by"] = sortBy.toStdString();
    params["uid"] = uid();
    co_return co_await themeGet(QStringLiteral("theme_share/bill_types/"), std::move(params), false);
}

QCoro::Task<ResponseBean> myShareThemes(int page)
{
    co_return co_await themeGet(QStringLiteral("theme_share/themes/user/"), pageParams(page), true);
}

QCoro::Task<ResponseBean> myLikeThemes(int page)
{
    co_return co_await themeGet(QStringLiteral("theme_share/themes/user/likes/"), pageParams(page), true);
}

QCoro::Task<ResponseBean> queryAdminApprovalThemes(int page)
{
    co_return co_await themeGet(QStringLiteral("theme_share/admin/approvals"), pageParams(page), true);
}

QCoro::Task<ResponseBean> themeDetail(qint64 themeId)
{
    co_return co_await themeGet(themePath(themeId, "/"), Json {{"uid", uid()}}, false);
}

QCoro::Task<bool> likeOrUnlikeTheme(qint64 themeId)
{
    // The same request serves liking and unliking. Unlike deleteTheme, a failure shows no message,
    // so telling the user is left to the caller.
    const ResponseBean answer = co_await HttpController::instance().request(themePath(themeId, "/like/"));
    co_return answer.success();
}

QCoro::Task<bool> deleteTheme(qint64 themeId)
{
    const ResponseBean answer = co_await HttpController::instance().request(themePath(themeId, "/delete/"),
                                                                            {.method = QStringLiteral("DELETE")});
    if (!answer.success())
        showToast(answer.shownMessage());
    co_return answer.success();
}

QCoro::Task<std::optional<QList<ThemeShareCategory>>> queryCategories()
{
    const ResponseBean answer
        = co_await themeGet(QStringLiteral("theme_share/categories"), Json {{"uid", uid()}}, false);
    // None means the categories could not be read; an empty list means the server answered with no
    // readable category. Callers can tell the two apart.
    if (!answer.success() || !answer.data.is_array())
        co_return std::nullopt;
    QList<ThemeShareCategory> categories;
    for (const Json &entry : answer.data) {
        // The try sits inside the loop so that one malformed entry is logged and skipped while the
        // others are kept.
        try {
            categories.append(ThemeShareCategory::fromJson(entry));
        } catch (const std::exception &error) {
            logError(QStringLiteral("queryCategories entry"), error);
        }
    }
    co_return categories;
}

QCoro::Task<ThemeBillTypeIconResult> billTypeIcons(std::shared_ptr<HttpCancelToken> cancelToken, QString keyword,
                                                   int page)
{
    // This call bypasses themeGet because it needs its own timeout (30 seconds), a larger page of
    // 200 icons and a token to abandon a search.
    const ResponseBean answer = co_await HttpController::instance().request(
        QStringLiteral("theme_share/bill_type_icons/"),
        {.method = QStringLiteral("GET"),
         .params = Json {{"page", page}, {"page_size", kIconPageSize}, {"keyword", keyword.toStdString()}},
         .checkAuth = false,
         .receiveTimeout = kIconSearchTimeoutMs,
         .cancelToken = std::move(cancelToken)});
    // A refusal, a cancelled search, data that is no object and an unreadable record end alike in
    // the empty result below.
    if (answer.success() && answer.data.is_object()) {
        try {
            co_return ThemeBillTypeIconResult::fromJson(answer.data);
        } catch (const std::exception &error) {
            logError(QStringLiteral("billTypeIcons"), error);
        }
    }
    co_return ThemeBillTypeIconResult {};
}

QCoro::Task<std::optional<ThemeShareBean>> createThemeShare(std::optional<Json> billTypes, ThemeShareFields fields)
{
    // What a theme does not carry is left out of the body, not sent as null:
    // a set of bill types alone has no title, pictures, layout or settings.
    Json body = Json::object();
    if (!fields.title.isEmpty())
        body["title"] = fields.title.toStdString();
    // The pictures travel as one text: "a" and "b" become "a,b".
    if (!fields.photos.isEmpty())
        body["preview_images"] = fields.photos.join(QLatin1Char(',')).toStdString();
    // The parameters are this coroutine's own copies, so moving the JSON out of them leaves the
    // caller's values alone.
    if (!fields.layout.is_null())
        body["layout"] = std::move(fields.layout);
    if (!fields.settings.is_null())
        body["settings"] = std::move(fields.settings);
    // Presence decides here, not content: an empty list that was given is still sent, whereas an
    // empty title is dropped.
    if (billTypes)
        body["bill_types"] = std::move(*billTypes);
    const ResponseBean answer = co_await HttpController::instance().request(QStringLiteral("theme_share/create_theme/"),
                                                                            {.params = std::move(body)});
    if (answer.success() && answer.data.is_object()) {
        try {
            co_return ThemeShareBean::fromJson(answer.data);
        } catch (const std::exception &error) {
            logError(QStringLiteral("createThemeShare"), error);
        }
    }
    // Reached on a refusal, but also after an "ok" whose data is no object or cannot be read as a
    // theme. The success path returns earlier and leaves the loading indicator to the caller.
    hideLoading();
    showToast(answer.shownMessage());
    co_return std::nullopt;
}

QCoro::Task<bool> adminReject(qint64 themeId, QString reason)
{
    // The arguments after the operation are categories, reason and url, in that order. They share
    // one JSON type, so the compiler would not notice a swap.
    co_return co_await adminApprove(themeId, QStringLiteral("reject"), nullptr, reason.toStdString(), nullptr);
}

QCoro::Task<bool> adminChangeCategories(qint64 themeId, QList<qint64> categories)
{
    // Sends the same fields as adminAgree; the operation name alone separates changing the
    // categories from approving with them.
    co_return co_await adminApprove(themeId, QStringLiteral("change_categories"), idList(categories), nullptr, nullptr);
}

QCoro::Task<bool> adminAgree(qint64 themeId, QList<qint64> categories)
{
    co_return co_await adminApprove(themeId, QStringLiteral("agree"), idList(categories), nullptr, nullptr);
}

QCoro::Task<bool> adminSetMainImage(qint64 themeId, QString url)
{
    // The url takes the last place; categories and reason stay null.
    co_return co_await adminApprove(themeId, QStringLiteral("set_main_image"), nullptr, nullptr, url.toStdString());
}

} // namespace ApisThemeShare
