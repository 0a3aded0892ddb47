#pragma once

#include "core/beans/theme_share_records.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class HttpCancelToken;
struct ResponseBean;

// The market of shared themes. The list calls answer the envelope whose
// data is a page object {"has_more", "results"}; the review actions are
// for staff users (UserController::isStaff).
namespace ApisThemeShare {

inline constexpr int kPageSize = 20;
inline constexpr int kIconPageSize = 200;
inline constexpr int kIconSearchTimeoutMs = 30000;
inline constexpr int kReviewTimeoutMs = 360000;

QCoro::Task<ResponseBean> queryThemes(qint64 categoryId, int page, QString sortBy);
QCoro::Task<ResponseBean> queryBillTypes(QString sortBy, int page);
QCoro::Task<ResponseBean> myShareThemes(int page);
QCoro::Task<ResponseBean> myLikeThemes(int page);
QCoro::Task<ResponseBean> queryAdminApprovalThemes(int page);
QCoro::Task<ResponseBean> themeDetail(qint64 themeId);
QCoro::Task<bool> likeOrUnlikeTheme(qint64 themeId);
// A failure's message is shown as a toast.
QCoro::Task<bool> deleteTheme(qint64 themeId);
// None unless "ok".
QCoro::Task<std::optional<QList<ThemeShareCategory>>> queryCategories();
// Count 0 and no icons unless "ok".
QCoro::Task<ThemeBillTypeIconResult> billTypeIcons(std::shared_ptr<HttpCancelToken> cancelToken, QString keyword,
                                                   int page);

struct ThemeShareFields
{
    QString title;
    QStringList photos;
    nlohmann::ordered_json layout;
    nlohmann::ordered_json settings;
};
// Publishes a theme; none on a failure, which dismisses the loading
// indicator and shows the message.
QCoro::Task<std::optional<ThemeShareBean>> createThemeShare(std::optional<nlohmann::ordered_json> billTypes,
                                                            ThemeShareFields fields);

// The review actions; a failure's message is shown as a toast.
QCoro::Task<bool> adminReject(qint64 themeId, QString reason);
QCoro::Task<bool> adminChangeCategories(qint64 themeId, QList<qint64> categories);
QCoro::Task<bool> adminAgree(qint64 themeId, QList<qint64> categories);
QCoro::Task<bool> adminSetMainImage(qint64 themeId, QString url);

} // namespace ApisThemeShare
