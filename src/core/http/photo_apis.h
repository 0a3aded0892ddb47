#pragma once

#include "core/beans/photo_bean.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// The public photo service. Its API host ("photo_api_host": https, or http on
// loopback) and access key ("photo_access_key": 43 letters, digits, "-" or
// "_") are settings; while either is missing or malformed the service is
// unavailable and nothing is sent. Every request carries the key as
// "client_id"; it never appears in a log line.
namespace PhotoApis {

inline constexpr int kPerPage = 20;

QString apiHost();
QString accessKey();
bool isAvailable();

// What one page request came to.
struct PhotoPageAnswer
{
    // The request got no HTTP answer at all (or the service is unavailable).
    bool requestFailed = false;
    // The photos of the page; none when the answer held no photo list.
    std::optional<PhotoAnswers::SearchPage> page;
};

// "/photos" page `page` (the browse list; its total pages stay 0).
QCoro::Task<PhotoPageAnswer> browse(int page);
// "/search/photos" for `keyword`.
QCoro::Task<PhotoPageAnswer> search(QString keyword, int page);

} // namespace PhotoApis
