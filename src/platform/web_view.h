#pragma once

#include "platform/platform_plugin.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <functional>

class QWebChannel;
class QWebEngineProfile;
class QWebEngineView;
class ScriptChannelRelay;

// An embedded browser view. Pages come from an HTML text or from a web
// address; scripts run in them, and a string-loaded page sends messages to
// the application on named script channels: a channel named "OnClose"
// appears to the page as a global object, and `OnClose.postMessage(text)`
// arrives as messageReceived("OnClose", text).
//
// What a page may reach is kept small: no page opens file: URLs or reads
// local files, HTML texts are loaded without a base (or with a "qrc:" base
// for pages that take scripts from the application's resources), pop-up
// windows are not opened, and only pages loaded from an HTML text deliver
// channel messages. Browsing data lives in memory only. An HTML text is
// loaded as a data URL and must stay under 2 MB; larger pages keep their
// scripts in the resources and load them through a "qrc:" base.
class WebViewWidget : public QWidget
{
    Q_OBJECT
public:
    // Asked before the page navigates its main frame to a web address;
    // false prevents the navigation.
    using NavigationFilter = std::function<bool(const QUrl &)>;

    explicit WebViewWidget(QWidget *parent = nullptr);
    // With a user agent of its own the view browses in a profile of its own,
    // in memory only, so no other view takes the agent.
    WebViewWidget(QWidget *parent, const QString &userAgent);
    ~WebViewWidget() override;

    // Links of these schemes (lower case, "xhsdiscover") never load in the
    // view: they are reported by outsideLinkRequested for the caller to hand
    // on. Every other scheme the view does not load is dropped silently.
    void setOutsideSchemes(const QStringList &schemes);
    QString userAgent() const;

    // A channel name is a script identifier (letters, digits, "_" and "$",
    // not starting with a digit).
    static bool isValidChannelName(const QString &name);

    // Channels take effect for pages loaded after the call; throws
    // ArgumentError for an invalid name.
    void addScriptChannel(const QString &name);
    QStringList scriptChannels() const { return channelNames_; }

    // Throws ArgumentError for a base other than none or "qrc:".
    void loadHtml(const QString &html, const QUrl &baseUrl = QUrl());
    // Throws ArgumentError for an address other than "http" or "https".
    void loadUrl(const QUrl &url);
    void setNavigationFilter(NavigationFilter filter);
    // The script's value as the page gives it (an invalid value for
    // undefined, functions and failures).
    QCoro::Task<QVariant> runJavaScript(QString script);

    QUrl url() const;
    QWebEngineView *view() const { return view_; }

    // Whether the view lets its page navigate to `url`.
    bool allowsNavigation(const QUrl &url, bool isMainFrame) const;

Q_SIGNALS:
    void messageReceived(const QString &channel, const QString &message);
    void loadFinished(bool ok);
    void loadProgress(int percent);
    void urlChanged(const QUrl &url);
    void outsideLinkRequested(const QUrl &url);

private:
    friend class ScriptChannelRelay;

    friend class GuardedWebPage;

    void deliverMessage(const QString &channel, const QString &message);
    void installChannelScript();
    void build();
    bool takesOutsideLink(const QUrl &url);

    // Owned here and deleted after the view, whose page uses it.
    QWebEngineProfile *ownProfile_ = nullptr;
    QStringList outsideSchemes_;
    QWebEngineView *view_;
    QWebChannel *webChannel_;
    ScriptChannelRelay *relay_;
    QStringList channelNames_;
    NavigationFilter navigationFilter_;
    bool showsHtmlText_ = false;
};

// The embedded web view.
class WebView : public PlatformPlugin
{
public:
    QString registrationKey() const override { return QStringLiteral("web_view"); }

    virtual WebViewWidget *createView(QWidget *parent) = 0;
};

// Qt WebEngine with Qt WebChannel.
class QtWebView : public WebView
{
public:
    WebViewWidget *createView(QWidget *parent) override;
};
