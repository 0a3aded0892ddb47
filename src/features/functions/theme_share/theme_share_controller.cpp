/*
 * Loads pages of themes from the source chosen at construction and keeps the list in an
 * observable. refresh() and loadmore() both fetch through fetchThemes(), and a generation number
 * discards answers that a newer refresh has overtaken. Likes travel over the app's event bus, so
 * other live controllers showing the same theme follow. Changes are made on a copy of the list and
 * put back with replace(). After each wait a QPointer tells whether the controller still exists
 * before its members are touched.
 */
#include "features/functions/theme_share/theme_share_controller.h"

#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/controllers/user_controller.h"
#include "core/http/apis_theme_share.h"
#include "core/http/response_bean.h"

#include <QPointer>

namespace {
using Json = nlohmann::ordered_json;
}

ThemeShareController::ThemeShareController(ThemeShareSourceType sourceType, std::optional<qint64> categoryId,
                                           QObject *parent)
    : QObject(parent)
    , sourceType(sourceType)
    , categoryId(categoryId)
{
    // The handler also receives the events this controller posts itself.
    likeSubscription_ = AppEventBus::instance().listen<EventThemeShareLike>(
        this, [this](const EventThemeShareLike &event) { onLike(event.themeId, event.likeCount, event.isLiked); });
}

ThemeShareController::~ThemeShareController()
{
    dispose();
}

void ThemeShareController::dispose()
{
    // Zero marks the subscription as ended, so an explicit dispose() followed by the destructor
    // cancels it once.
    if (likeSubscription_ != 0) {
        AppEventBus::instance().cancel(likeSubscription_);
        likeSubscription_ = 0;
    }
}

// Modes 2 and 3 narrow the list to themes with bill types; other modes show it whole. The stored
// list stays complete, so paging and likes are unaffected.
QList<ThemeShareBean> ThemeShareController::realThemes() const
{
    if (likedPageMode != 2 && likedPageMode != 3)
        return themes.get();
    QList<ThemeShareBean> withTypes;
    for (const ThemeShareBean &theme : themes.get()) {
        if (theme.hasBillTypes)
            withTypes.append(theme);
    }
    return withTypes;
}

// Gives no value when the controller is gone or the load failed. A failure has already been shown
// to the user here, so callers just stop.
QCoro::Task<std::optional<ThemeShareController::ThemePage>> ThemeShareController::fetchThemes(int pageNumber)
{
    QPointer<ThemeShareController> self(this);
    ResponseBean answer;
    switch (sourceType) {
    case ThemeShareSourceType::myLike:
        answer = co_await ApisThemeShare::myLikeThemes(pageNumber);
        break;
    case ThemeShareSourceType::myShare:
        answer = co_await ApisThemeShare::myShareThemes(pageNumber);
        break;
    case ThemeShareSourceType::billType:
        answer = co_await ApisThemeShare::queryBillTypes(QString::number(sortBy), pageNumber);
        break;
    case ThemeShareSourceType::approval:
        answer = co_await ApisThemeShare::queryAdminApprovalThemes(pageNumber);
        break;
    case ThemeShareSourceType::market:
        answer = co_await ApisThemeShare::queryThemes(categoryId.value_or(0), pageNumber, QString::number(sortBy));
        break;
    }
    // Checked before the error message, so a controller that is gone shows no toast.
    if (!self)
        co_return std::nullopt;
    if (!answer.success()) {
        showToast(answer.shownMessage());
        co_return std::nullopt;
    }
    try {
        const Json &data = answer.data;
        if (!data.is_object())
            throw FormatError(QStringLiteral("a page of themes is no object"));
        ThemePage page;
        // Missing or null results make an empty page; any other value that is not a list is an
        // error. An exception from a single entry discards the whole page.
        if (const auto results = data.find("results"); results != data.end() && !results->is_null()) {
            if (!results->is_array())
                throw FormatError(QStringLiteral("the themes are no list"));
            for (const Json &entry : *results)
                page.themes.append(ThemeShareBean::fromJson(entry, ThemeOrigin::server));
        }
        const auto more = data.find("has_more");
        // Only a real boolean true allows further loading; a missing field or a number counts as
        // the end.
        page.hasMore = more != data.end() && more->is_boolean() && more->get<bool>();
        co_return page;
    } catch (const std::exception &error) {
        logError(QStringLiteral("fetchThemes"), error);
        showToast(translate(QStringLiteral("发生错误")));
        co_return std::nullopt;
    }
}

QCoro::Task<> ThemeShareController::refresh()
{
    QPointer<ThemeShareController> self(this);
    // Raised before the request, so the latest refresh wins: if two run as 4 and 5, the answer to
    // 4 is dropped even when it arrives last. A loadmore() under way is dropped too.
    const quint64 generation = ++listGeneration_;
    const std::optional<ThemePage> first = co_await fetchThemes(1);
    if (!self || !first || generation != listGeneration_)
        co_return;
    // Set only after success, so a failed refresh leaves list and page as they were.
    page = 1;
    hasMore = first->hasMore;
    themes.replace(first->themes);
}

QCoro::Task<> ThemeShareController::loadmore()
{
    if (!hasMore)
        co_return;
    QPointer<ThemeShareController> self(this);
    const quint64 generation = listGeneration_;
    const int next = page + 1;
    const std::optional<ThemePage> more = co_await fetchThemes(next);
    // Two calls at once may both ask for page 3. The first sets page to 3, the second then finds 4
    // instead of 3 and stops, so no page is appended twice.
    if (!self || !more || generation != listGeneration_ || page + 1 != next)
        co_return;
    page = next;
    hasMore = more->hasMore;
    // Read after the wait, so likes and deletions made meanwhile are kept.
    QList<ThemeShareBean> list = themes.get();
    list.append(more->themes);
    themes.replace(std::move(list));
}

// Takes the theme by value because the coroutine uses it after the wait, when a caller's reference
// might be gone.
QCoro::Task<> ThemeShareController::likeTheme(ThemeShareBean theme)
{
    // A second tap while the first is under way is ignored.
    if (likingIds.contains(theme.id))
        co_return;
    QPointer<ThemeShareController> self(this);
    likingIds.insert(theme.id);
    const bool ok = co_await ApisThemeShare::likeOrUnlikeTheme(theme.id);
    if (!self)
        co_return;
    // Released before the result is checked, so a failed like can be tried again.
    likingIds.remove(theme.id);
    if (!ok)
        co_return;
    QList<ThemeShareBean> list = themes.get();
    if (sourceType == ThemeShareSourceType::myLike) {
        list.removeIf([&](const ThemeShareBean &shown) { return shown.id == theme.id; });
        themes.replace(std::move(list));
        co_return;
    }
    // The state of the list's own copy counts: a like event may have changed
    // it since the tap.
    for (const ThemeShareBean &shown : list) {
        if (shown.id == theme.id) {
            theme.likeCount = shown.likeCount;
            theme.isLiked = shown.isLiked;
            break;
        }
    }
    // The call reports only success, so the count is worked out here: 5 becomes 4 for a liked
    // theme and 6 for one not liked, never below 0.
    const qint64 count = theme.isLiked ? std::max<qint64>(theme.likeCount - 1, 0) : theme.likeCount + 1;
    AppEventBus::instance().post(EventThemeShareLike {theme.id, count, !theme.isLiked});
    // The list's own copy changes at once; the event brings the same values
    // to this list again and to every other open one.
    onLike(theme.id, count, !theme.isLiked);
}

// Sets absolute values, so applying the same like twice does no harm. Themes not in the list are
// ignored, and an unlike removes the theme from the list of liked ones.
void ThemeShareController::onLike(qint64 themeId, qint64 likeCount, bool isLiked)
{
    QList<ThemeShareBean> list = themes.get();
    const auto it = std::find_if(list.begin(), list.end(), [&](const ThemeShareBean &t) { return t.id == themeId; });
    if (it == list.end())
        return;
    it->likeCount = likeCount;
    it->isLiked = isLiked;
    if (!isLiked && sourceType == ThemeShareSourceType::myLike)
        list.erase(it);
    themes.replace(std::move(list));
}

QCoro::Task<bool> ThemeShareController::deleteTheme(ThemeShareBean theme)
{
    // Only the theme's own author may delete it; a theme without a user is refused before any
    // request.
    if (!theme.user || theme.user->uid != UserController::instance().uid())
        co_return false;
    QPointer<ThemeShareController> self(this);
    const bool ok = co_await ApisThemeShare::deleteTheme(theme.id);
    // Reports the server's result even when the controller is gone; only the list update and the
    // toast are left out.
    if (!self || !ok)
        co_return ok;
    QList<ThemeShareBean> list = themes.get();
    list.removeIf([&](const ThemeShareBean &shown) { return shown.id == theme.id; });
    themes.replace(std::move(list));
    showToast(translate(QStringLiteral("删除成功")));
    co_return true;
}
