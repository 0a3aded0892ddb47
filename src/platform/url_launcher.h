#pragma once

#include "platform/platform_plugin.h"

#include <functional>

class QUrl;

// What hands a URL to the desktop; true when the desktop took it.
using DesktopUrlOpener = std::function<bool(const QUrl &)>;

// Opening web pages, mail and telephone links in the user's programs.
class UrlLauncher : public PlatformPlugin
{
public:
    QString registrationKey() const override { return QStringLiteral("url_launcher"); }

    // Whether the URL is one this facility hands on: "http" and "https" with
    // a host, "mailto:" and "tel:" with an address.
    static bool isSupportedUrl(const QUrl &url);

    // True when the system took the URL; false for an unsupported URL or
    // when no program could open it.
    virtual bool launchUrl(const QUrl &url) = 0;
};

// QDesktopServices::openUrl; other schemes (files, scripts, custom
// handlers) are refused before they reach the desktop.
class QtUrlLauncher : public UrlLauncher
{
public:
    // `opener` stands in for the desktop in tests.
    explicit QtUrlLauncher(DesktopUrlOpener opener = {});

    bool launchUrl(const QUrl &url) override;

private:
    DesktopUrlOpener opener_;
};

// QDesktopServices::openUrl.
bool openWithDesktop(const QUrl &url);

// Whether `url` is an "http" or "https" address with a host.
bool isWebAddress(const QUrl &url);
