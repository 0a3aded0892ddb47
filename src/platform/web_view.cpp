/*
 * Embeds a browser page, decides where it may navigate and carries text messages from its scripts
 * to the application. Each navigation passes through the page's acceptNavigationRequest, which
 * asks the widget first about outside links and then about allowed schemes. For messages, a script
 * injected at document creation defines the channel objects, which call a relay over QWebChannel;
 * the relay passes them to deliverMessage, which emits the signal. Both paths share
 * showsHtmlText_: loads and navigations set or clear it, and messages are delivered only while it
 * is true.
 */
#include "platform/web_view.h"

#include "common/errors.h"
#include "common/file_logger.h"
#include "platform/url_launcher.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPromise>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <memory>

namespace {

// The script's key in the page's collection; installChannelScript finds the previous script by it.
const QString kChannelScriptName = QStringLiteral("pimo-script-channels");
// Used twice and must agree: build registers the relay under this name, and the shim looks it up
// in channel.objects.
const QString kRelayObjectName = QStringLiteral("pimoScriptChannels");

// Defines one global object per channel whose postMessage goes to the relay;
// messages posted before the channel is connected wait in order.
const char *const kChannelShim = R"JS(
(function () {
%1
var names = %2;
var relay = null;
var queue = [];
function send(name, message) {
    if (relay) relay.postMessage(name, message);
    else queue.push([name, message]);
}
names.forEach(function (name) {
    Object.defineProperty(window, name, {
        value: Object.freeze({ postMessage: function (message) { send(name, String(message)); } }),
        writable: false,
        configurable: false
    });
});
function connect() {
    if (!(window.qt && window.qt.webChannelTransport)) {
        setTimeout(connect, 10);
        return;
    }
    new QWebChannel(window.qt.webChannelTransport, function (channel) {
        relay = channel.objects.%3;
        queue.forEach(function (entry) { relay.postMessage(entry[0], entry[1]); });
        queue = [];
    });
}
connect();
})();
)JS";

// Empty when the resource cannot be opened, which installChannelScript takes as a sign to install
// nothing.
QString webChannelLibrary()
{
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

// Puts the widget's navigation rules between the page and the network. It holds a pointer to the
// widget's showsHtmlText_, so the page must not outlive the widget; ~WebViewWidget deletes the
// view, and the page with it, first.
class GuardedWebPage : public QWebEnginePage
{
public:
    GuardedWebPage(WebViewWidget *owner, bool *showsHtmlText, QWebEngineProfile *profile, QObject *parent)
        : QWebEnginePage(profile ? profile : QWebEngineProfile::defaultProfile(), parent)
        , owner_(owner)
        , showsHtmlText_(showsHtmlText)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        // Outside links are asked about first, because allowsNavigation would refuse their schemes
        // without reporting them.
        if (owner_->takesOutsideLink(url))
            return false;
        if (!owner_->allowsNavigation(url, isMainFrame))
            return false;
        // A page from the web never speaks on the channels, even when a
        // string-loaded page led there.
        if (isMainFrame && isWebAddress(url))
            *showsHtmlText_ = false;
        return true;
    }

private:
    WebViewWidget *owner_;
    bool *showsHtmlText_;
};

// The one object the page's channel script talks to.
class ScriptChannelRelay : public QObject
{
    Q_OBJECT
public:
    explicit ScriptChannelRelay(WebViewWidget *owner)
        : QObject(owner)
        , owner_(owner)
    {
    }

public Q_SLOTS:
    // A public slot, which is what lets page script call it through the web channel. It filters
    // nothing itself; deliverMessage does.
    void postMessage(const QString &channel, const QString &message) { owner_->deliverMessage(channel, message); }

private:
    WebViewWidget *owner_;
};

// ownProfile_ stays null here, so the page falls back to the default profile.
WebViewWidget::WebViewWidget(QWidget *parent)
    : QWidget(parent)
    , view_(new QWebEngineView(this))
    , webChannel_(new QWebChannel(this))
    , relay_(new ScriptChannelRelay(this))
{
    build();
}

// The profile has no parent, so that the destructor can choose when it goes. It is configured
// before build() creates the page that browses in it.
WebViewWidget::WebViewWidget(QWidget *parent, const QString &userAgent)
    : QWidget(parent)
    , ownProfile_(new QWebEngineProfile)
    , view_(new QWebEngineView(this))
    , webChannel_(new QWebChannel(this))
    , relay_(new ScriptChannelRelay(this))
{
    ownProfile_->setHttpUserAgent(userAgent);
    ownProfile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    ownProfile_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    build();
}

WebViewWidget::~WebViewWidget()
{
    // The page goes before the profile it browses in.
    delete view_;
    view_ = nullptr;
    // Null for a view in the default profile, where the delete does nothing.
    delete ownProfile_;
}

QString WebViewWidget::userAgent() const
{
    return view_->page()->profile()->httpUserAgent();
}

// Replaces the earlier list. Entries are compared with a lower-cased scheme, so one holding
// capitals never matches.
void WebViewWidget::setOutsideSchemes(const QStringList &schemes)
{
    outsideSchemes_ = schemes;
}

// True claims the link and stops its navigation. The signal is queued so that a receiver may load
// another page or delete the view without doing so inside the page's own callback; if the view is
// gone by then, the queued call is dropped.
bool WebViewWidget::takesOutsideLink(const QUrl &url)
{
    if (!outsideSchemes_.contains(url.scheme().toLower()))
        return false;
    // Reported after the navigation question has been answered.
    QMetaObject::invokeMethod(this, [this, url] { Q_EMIT outsideLinkRequested(url); }, Qt::QueuedConnection);
    return true;
}

void WebViewWidget::build()
{
    // A child of the view, so that the page goes with the view and before
    // the channel and the relay it points at.
    auto *page = new GuardedWebPage(this, &showsHtmlText_, ownProfile_, view_);
    QWebEngineSettings *settings = page->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    view_->setPage(page);

    webChannel_->registerObject(kRelayObjectName, relay_);
    // The main world is also where the shim runs and looks for qt.webChannelTransport; in another
    // world it would keep polling for it.
    page->setWebChannel(webChannel_, QWebEngineScript::MainWorld);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);

    connect(view_, &QWebEngineView::loadFinished, this, &WebViewWidget::loadFinished);
    connect(view_, &QWebEngineView::loadProgress, this, &WebViewWidget::loadProgress);
    connect(view_, &QWebEngineView::urlChanged, this, &WebViewWidget::urlChanged);
}

// The name becomes a property of `window` that pages write as plain code, so "OnClose" passes
// while "on-close" and "2nd" do not.
bool WebViewWidget::isValidChannelName(const QString &name)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_$][A-Za-z0-9_$]*$"));
    return identifier.match(name).hasMatch();
}

void WebViewWidget::addScriptChannel(const QString &name)
{
    if (!isValidChannelName(name))
        throw ArgumentError(QStringLiteral("Invalid script channel name \"%1\"").arg(name));
    // A repeated name changes nothing and leaves the script as it is.
    if (channelNames_.contains(name))
        return;
    channelNames_.append(name);
    installChannelScript();
}

// Builds one script for all channels and swaps it for the previous one, so each added name
// rewrites the whole list.
void WebViewWidget::installChannelScript()
{
    const QString library = webChannelLibrary();
    if (library.isEmpty()) {
        logInfo(QStringLiteral("The web channel script is missing; script channels stay silent"),
                QStringLiteral("web_view"));
        return;
    }
    // A compact JSON array such as ["OnClose","Log"] is also a script literal, so it can stand
    // directly after `var names =`.
    const QString names
        = QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(channelNames_)).toJson(QJsonDocument::Compact));
    QWebEngineScript script;
    script.setName(kChannelScriptName);
    // Runs before the page's own scripts, which can therefore use the channel objects at once.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    // One arg() call with three strings fills the placeholders in a single pass. Chained calls
    // would also search the inserted library text for markers such as "%2".
    script.setSourceCode(QString::fromLatin1(kChannelShim).arg(library, names, kRelayObjectName));
    QWebEngineScriptCollection &scripts = view_->page()->scripts();
    // Without the removal both shims would run in a new page, and the second would fail on
    // redefining properties the first made non-configurable.
    for (const QWebEngineScript &old : scripts.find(kChannelScriptName))
        scripts.remove(old);
    scripts.insert(script);
}

void WebViewWidget::loadHtml(const QString &html, const QUrl &baseUrl)
{
    if (!baseUrl.isEmpty() && baseUrl.scheme().toLower() != QStringLiteral("qrc"))
        throw ArgumentError(QStringLiteral("HTML text may only take a qrc: base"));
    // Set before the load starts, so that messages sent early by the new page are delivered.
    showsHtmlText_ = true;
    view_->setHtml(html, baseUrl);
}

void WebViewWidget::loadUrl(const QUrl &url)
{
    if (!isWebAddress(url))
        throw ArgumentError(QStringLiteral("Only http and https addresses are loaded"));
    // Cleared before the load, which also silences an HTML text still on display until the new
    // page replaces it.
    showsHtmlText_ = false;
    view_->load(url);
}

void WebViewWidget::setNavigationFilter(NavigationFilter filter)
{
    navigationFilter_ = std::move(filter);
}

bool WebViewWidget::allowsNavigation(const QUrl &url, bool isMainFrame) const
{
    const QString scheme = url.scheme().toLower();
    // The filter is called only for main-frame navigations and only when one is set; a subframe's
    // web address passes without it. The `||` keeps an empty filter from being called, which would
    // throw.
    if (isWebAddress(url))
        return !(isMainFrame && navigationFilter_) || navigationFilter_(url);
    // The view's own loads: HTML texts become data: URLs, a qrc: base keeps
    // its pages in the resources, and about:blank starts every view.
    return scheme == QStringLiteral("data") || scheme == QStringLiteral("qrc") || scheme == QStringLiteral("about");
}

QCoro::Task<QVariant> WebViewWidget::runJavaScript(QString script)
{
    // Shared pointers, because the callback must be copyable and QPromise can only be moved. The
    // coroutine keeps its own hold on `value`, so the result can be read after the callback is
    // gone.
    auto promise = std::make_shared<QPromise<void>>();
    auto value = std::make_shared<QVariant>();
    QFuture<void> done = promise->future();
    promise->start();
    view_->page()->runJavaScript(script, [promise, value](const QVariant &result) {
        *value = result;
        promise->finish();
    });
    // A page that goes away drops the callback; the promise then finishes
    // itself cancelled and the value stays invalid.
    promise.reset();
    co_await done;
    co_return *value;
}

QUrl WebViewWidget::url() const
{
    return view_->url();
}

// Drops messages silently unless an HTML text is showing and the channel was added. The name has
// to be checked here because it comes from the page, whose scripts can reach the relay with any
// text.
void WebViewWidget::deliverMessage(const QString &channel, const QString &message)
{
    if (!showsHtmlText_ || !channelNames_.contains(channel))
        return;
    Q_EMIT messageReceived(channel, message);
}

WebViewWidget *QtWebView::createView(QWidget *parent)
{
    return new WebViewWidget(parent);
}

#include "web_view.moc"
