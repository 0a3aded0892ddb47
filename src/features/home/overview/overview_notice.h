#pragma once

#include "core/beans/app_config.h"

#include <QColor>
#include <QString>
#include <QUrl>

#include <optional>

// What the overview makes of the notice in the server configuration: its
// texts, its colour, whether it still shows on this device, and what a tap
// on it opens.
namespace OverviewNotice {

// Stands in for a notice without text, and for its missing title (both are
// translation keys).
inline constexpr char16_t kFallbackText[] = u"加载配置失败，请稍后再试";
inline constexpr char16_t kFallbackTitle[] = u"公告";
// The longest colour text that is read at all.
inline constexpr int kMaxColorTextLength = 200;

// The notice's own text, or the fallback key when it has none.
QString sourceText(const NoticeBean &notice);
// The texts as shown: the server's as they are, the fallbacks translated.
QString displayText(const NoticeBean &notice);
QString displayTitle(const NoticeBean &notice);

// The device-local key that remembers a notice of this text was opened.
QString storeKey(const QString &text);
// Whether the bar shows: there is a notice, the server asks to show it, and
// it is pinned or its text was never opened on this device.
bool isShown(const std::optional<NoticeBean> &notice);
// Whether a tap leads somewhere (an announcement or an address).
bool hasLink(const NoticeBean &notice);
// An https address in the in-app web page, any other through the system's
// launcher (which refuses scripts, local files and unknown handlers).
void openAddress(const QString &address, const QString &title);

// A colour text read as hexadecimal ARGB: "#", blanks and "0x" are dropped,
// three digits stand for RRGGBB, short ones are padded with 0 to six digits
// and then with F (opaque) to eight; the last eight digits count. Black for
// an empty or over-long text and for anything that is not hexadecimal.
QColor colorFromHex(const QString &text);
// The bar's fill: the notice's colour, else the tint faintly.
QColor background(const NoticeBean &notice, const QColor &tint);

// The address as the in-app web page may open it: https with a host only.
std::optional<QUrl> inAppWebAddress(const QString &address);

// What a tap does: the announcement, else the address (https in the app,
// anything else handed to the system, which opens only web, mail and
// telephone links), else the notice in a tip dialog; then the notice counts
// as opened on this device.
void open(const NoticeBean &notice);

} // namespace OverviewNotice
