#pragma once

#include "core/beans/version.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <optional>

// Turns a Chinese source text into the current language's text.
using TranslateText = std::function<QString(const QString &)>;

// The notice bar of the overview page.
struct NoticeBean
{
    std::optional<bool> show;
    std::optional<QString> title;
    std::optional<QString> text;
    std::optional<QString> announceId;
    std::optional<QString> url;
    std::optional<QString> bgColor;
    bool pin = true;

    static NoticeBean fromJson(const nlohmann::ordered_json &json);
    bool canShow() const { return show.value_or(false); }
};

// The animated corner notice of the home page.
struct GifNoticeBean
{
    bool pin = true;
    // Empty: the home page shows its built-in animation.
    std::optional<QString> gif;
    QStringList names;
    std::optional<QString> uri;
    std::optional<qint64> id;

    // `translate` turns each of the names into the current language as it is
    // read; without it the names stay as the server sent them.
    static GifNoticeBean fromJson(const nlohmann::ordered_json &json, const TranslateText &translate = {});
    bool needShow() const { return true; }
};

// Read only to validate the server's "message"; nothing keeps it.
struct MessageBean
{
    std::optional<QString> content;
    std::optional<QString> tag;
    std::optional<QString> title;

    static MessageBean fromJson(const nlohmann::ordered_json &json);
};

// The server's configuration, fetched by the first version check of a run.
// Every field the server did not send stays absent.
struct AppConfig
{
    static constexpr qint64 kDefaultMainInterval = 30;
    static constexpr qint64 kDefaultGoldInterval = 60;

    std::optional<Version> version;
    std::optional<NoticeBean> notice;
    std::optional<GifNoticeBean> gifNotice;
    std::optional<QString> qqGroupNo;
    std::optional<QString> wechatGroup;
    std::optional<QString> wechatService;
    std::optional<QString> wechatId;
    std::optional<QString> importDoc;
    std::optional<QString> webdavDoc;
    std::optional<QString> cashDoc;
    std::optional<QString> helpDoc;
    std::optional<QString> shareDoc;
    std::optional<QString> policyDoc;
    std::optional<QString> protocolDoc;
    std::optional<QString> utilHost;
    std::optional<QString> typeIconGz;
    // The number of unread announcements, for the badge of the message button.
    std::optional<qint64> announce;
    // Seconds between two focus checks of the main window (kDefaultMainInterval when absent).
    std::optional<qint64> mainInterval;
    // Seconds between two gold-price refreshes (kDefaultGoldInterval when absent).
    std::optional<qint64> goldInterval;

    // Throws TypeError for a value of the wrong kind, except inside the two
    // notices and the message, whose failures only lose that notice.
    static AppConfig fromJson(const nlohmann::ordered_json &json, const TranslateText &translate = {});
};
