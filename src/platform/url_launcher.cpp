/*
 * Decides which URLs may leave the application and hands those to an opener, by default the
 * desktop's. launchUrl puts each URL through isSupportedUrl, which uses isWebAddress for the web
 * schemes.
 */
#include "platform/url_launcher.h"

#include "common/file_logger.h"

#include <QDesktopServices>
#include <QUrl>

bool openWithDesktop(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QStringLiteral("http") || scheme == QStringLiteral("https"))
        && !url.host().isEmpty();
}

bool UrlLauncher::isSupportedUrl(const QUrl &url)
{
    if (!url.isValid())
        return false;
    if (isWebAddress(url))
        return true;
    const QString scheme = url.scheme().toLower();
    // These URLs have no host; their address is the path, so a bare "mailto:" is refused.
    if (scheme == QStringLiteral("mailto") || scheme == QStringLiteral("tel"))
        return !url.path().trimmed().isEmpty();
    return false;
}

// An empty `opener` falls back to openWithDesktop, so opener_ can be called without a check.
QtUrlLauncher::QtUrlLauncher(DesktopUrlOpener opener)
    : opener_(opener ? std::move(opener) : DesktopUrlOpener(openWithDesktop))
{
}

bool QtUrlLauncher::launchUrl(const QUrl &url)
{
    if (!isSupportedUrl(url)) {
        logInfo(QStringLiteral("Refused to open a URL of scheme \"%1\"").arg(url.scheme()), QStringLiteral("url"));
        return false;
    }
    return opener_(url);
}
