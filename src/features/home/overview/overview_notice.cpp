/*
 * Decides whether the server's notice shows, what it says and what a tap opens, from the notice
 * itself and a read mark in the device store. Opening writes the mark under a key made from the
 * notice's text, and the check for showing looks up the same key, so a changed text shows again
 * while a changed title or address alone does not. Pages are reached through hooks and the browser
 * through the platform registry; where one is not installed, a log line takes its place.
 */
#include "features/home/overview/overview_notice.h"

#include "common/color_ext.h"
#include "common/digests.h"
#include "common/file_logger.h"
#include "common/translation_service.h"
#include "features/home/overview/overview_hooks.h"
#include "platform/key_value_store.h"
#include "platform/platform_registry.h"
#include "platform/url_launcher.h"
#include "widgets/dialogs/standard_dialogs.h"

#include <QRegularExpression>

namespace {

const QString kLogTag = QStringLiteral("notice");

QString trimmedOrEmpty(const std::optional<QString> &text)
{
    return text ? text->trimmed() : QString();
}

// Number parsing may accept a sign, so colorFromHex also checks each character here. An empty text
// passes.
bool isHexDigits(const QString &digits)
{
    for (const QChar digit : digits) {
        if (!((digit >= u'0' && digit <= u'9') || (digit >= u'a' && digit <= u'f') || (digit >= u'A' && digit <= u'F')))
            return false;
    }
    return true;
}

} // namespace

void OverviewNotice::openAddress(const QString &address, const QString &title)
{
    if (const std::optional<QUrl> web = OverviewNotice::inAppWebAddress(address)) {
        if (const auto &opener = overviewHooks().openWebPage) {
            opener(*web, title);
            return;
        }
        // An https address is not handed on to the browser when the in-app page is not installed.
        logInfo(QStringLiteral("no in-app web page to open the notice's address in"), kLogTag);
        return;
    }
    // Plain http and the like go to the user's own browser; the launcher
    // refuses scripts, local files and unknown handlers.
    const QUrl url(address, QUrl::StrictMode);
    auto *launcher = PlatformRegistry::instance().find<UrlLauncher>();
    if (!launcher) {
        logInfo(QStringLiteral("no browser to open the notice's address in"), kLogTag);
        return;
    }
    if (!launcher->launchUrl(url))
        logInfo(QStringLiteral("the notice's address was not opened: ") + url.scheme(), kLogTag);
}

// The untranslated text, from which the store key is made: a switch of language must not make a
// read notice new again.
QString OverviewNotice::sourceText(const NoticeBean &notice)
{
    if (notice.text && !notice.text->isEmpty())
        return *notice.text;
    return QString::fromUtf16(kFallbackText);
}

QString OverviewNotice::displayText(const NoticeBean &notice)
{
    if (notice.text && !notice.text->isEmpty())
        return *notice.text;
    return translate(QString::fromUtf16(kFallbackText));
}

QString OverviewNotice::displayTitle(const NoticeBean &notice)
{
    if (notice.title && !notice.title->isEmpty())
        return *notice.title;
    return translate(QString::fromUtf16(kFallbackTitle));
}

// The digest keeps the key at one length, however long the text is.
QString OverviewNotice::storeKey(const QString &text)
{
    return QStringLiteral("notice_") + generateMD5(text);
}

bool OverviewNotice::isShown(const std::optional<NoticeBean> &notice)
{
    // canShow() comes first: a pin overrides the read mark, not the server's wish to hide the
    // notice.
    if (!notice || !notice->canShow())
        return false;
    return notice->pin || !KeyValueStore::instance().hasData(storeKey(sourceText(*notice)));
}

// Trims just as open() does, so a link of blanks counts as none in both and the arrow matches what
// a tap does.
bool OverviewNotice::hasLink(const NoticeBean &notice)
{
    return !trimmedOrEmpty(notice.url).isEmpty() || !trimmedOrEmpty(notice.announceId).isEmpty();
}

QColor OverviewNotice::colorFromHex(const QString &text)
{
    const QColor black = QColor::fromRgba(0xFF000000);
    if (text.isEmpty() || text.size() > kMaxColorTextLength)
        return black;
    static const QRegularExpression blanks(QStringLiteral("\\s"));
    QString digits = text;
    digits.remove(u'#');
    digits.remove(blanks);
    digits.remove(QStringLiteral("0x"), Qt::CaseInsensitive);
    // "#F60" becomes "FF6600" and then "FFFF6600"; "12" becomes "000012" and then "FF000012"; a
    // lone "#" ends as opaque black.
    if (digits.size() == 3) {
        QString doubled;
        for (const QChar digit : std::as_const(digits))
            doubled += QString(2, digit);
        digits = doubled;
    }
    if (digits.size() < 6)
        digits = digits.rightJustified(6, u'0');
    if (digits.size() < 8)
        digits = digits.rightJustified(8, u'F');
    // Ten digits such as "AABBCCDDEE" keep "BBCCDDEE", so the alpha is BB.
    digits = digits.right(8);
    bool parsed = false;
    const quint32 argb = digits.toUInt(&parsed, 16);
    if (!parsed || !isHexDigits(digits))
        return black;
    return ColorExt::fromArgb(argb);
}

QColor OverviewNotice::background(const NoticeBean &notice, const QColor &tint)
{
    if (notice.bgColor)
        return colorFromHex(*notice.bgColor);
    return ColorExt::withSafeOpacity(tint, 0.1);
}

std::optional<QUrl> OverviewNotice::inAppWebAddress(const QString &address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    // QUrl gives the scheme in lower case, so "HTTPS" matches as well.
    if (!url.isValid() || url.scheme() != QStringLiteral("https") || url.host().isEmpty())
        return std::nullopt;
    return url;
}

void OverviewNotice::open(const NoticeBean &notice)
{
    const QString announceId = trimmedOrEmpty(notice.announceId);
    const QString address = trimmedOrEmpty(notice.url);
    if (!announceId.isEmpty()) {
        if (const auto &opener = overviewHooks().openAnnouncement)
            opener(announceId);
        else
            logInfo(QStringLiteral("no announcement page to open"), kLogTag);
    } else if (!address.isEmpty()) {
        openAddress(address, displayTitle(notice));
    } else {
        TipDialogOptions options;
        options.showService = true;
        // Not awaited: the notice counts as read once it is on the screen.
        showTipDialog(displayTitle(notice), displayText(notice), options);
    }
    // Written whichever branch ran, under the key that isShown() looks up.
    KeyValueStore::instance().write(storeKey(sourceText(notice)), true);
}
