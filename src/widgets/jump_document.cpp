/*
 * Sends a document link to the web page, the video player or the system browser once it has passed
 * as a web address. The tests run in order and the first match wins: the configured video host, an
 * .mp4 path, then https. The two pages are callbacks in one shared struct, and an unset callback
 * lets the address fall through towards the browser.
 */
#include "widgets/jump_document.h"

#include "common/app_settings.h"
#include "common/file_logger.h"
#include "platform/platform_registry.h"
#include "platform/url_launcher.h"

namespace {

const QString kLogTag = QStringLiteral("document");

void openInBrowser(const QUrl &address)
{
    auto *launcher = PlatformRegistry::instance().find<UrlLauncher>();
    if (!launcher) {
        logInfo(QStringLiteral("no browser to open the document in"), kLogTag);
        return;
    }
    if (!launcher->launchUrl(address))
        logInfo(QStringLiteral("the document was not opened"), kLogTag);
}

} // namespace

DocumentPageOpeners &documentPageOpeners()
{
    static DocumentPageOpeners openers;
    return openers;
}

void jumpDocument(QWidget *context, const QString &title, const QString &link)
{
    const QString trimmed = link.trimmed();
    if (trimmed.isEmpty())
        return;
    const QUrl address(trimmed, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    // A link without a scheme, such as "example.com/a", parses as a bare path with an empty host
    // and is refused.
    if (!address.isValid() || address.host().isEmpty() || (scheme != u"https" && scheme != u"http")) {
        logInfo(QStringLiteral("a document link that is not a web address was not opened"), kLogTag);
        return;
    }
    const QString videoHost = AppSettings::instance().value(QStringLiteral("tutorial_video_host")).trimmed();
    if (!videoHost.isEmpty() && address.host().contains(videoHost, Qt::CaseInsensitive)) {
        openInBrowser(address);
        return;
    }
    const DocumentPageOpeners &openers = documentPageOpeners();
    // Only the path is tested, so "/a.MP4?t=5" still counts as a video.
    if (address.path().endsWith(QStringLiteral(".mp4"), Qt::CaseInsensitive) && openers.videoPage) {
        openers.videoPage(context, address);
        return;
    }
    if (scheme == u"https" && openers.webPage) {
        openers.webPage(context, title, address);
        return;
    }
    openInBrowser(address);
}
