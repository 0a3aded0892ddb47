#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The addresses of the WeChat QR sign-in and how its redirect is read.

// The longest authorisation code taken from a redirect.
inline constexpr int kWechatCodeMaxLength = 512;

// "https://" + the main API host + "/wx_conn/" + app id + "/".
QUrl wechatRedirectAddress(const QString &apiHost, const QString &appId);

// The open platform's QR page: "/connect/qrconnect" under `openPlatform`
// with appid, redirect_uri, response_type, scope and state in that order,
// and the fragment "wechat_redirect".
QUrl wechatQrAddress(const QUrl &openPlatform, const QString &appId, const QUrl &redirect, const QString &state);

// Whether `openPlatform` may serve the QR page: https, or http on loopback.
bool isAcceptedOpenPlatform(const QUrl &openPlatform);

// The code of a redirect to `redirect` carrying `state`: none unless the
// address parses strictly, has a non-empty "code" of at most 512
// characters, exactly `state`, the redirect's host and a path beginning
// with the redirect's path.
std::optional<QString> recogniseWechatCode(const QString &address, const QString &state, const QUrl &redirect);

// Whether `address` points at the redirect's host and path, whatever it
// carries.
bool isWechatRedirectAddress(const QString &address, const QUrl &redirect);

// Whether `address` lies on the open platform's host or one of its
// subdomains.
bool isOnOpenPlatform(const QString &address, const QUrl &openPlatform);
