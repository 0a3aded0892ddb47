/*
 * Shows the QR page and turns its redirect into one call of onCode. The constructor fixes the
 * state and the redirect address, wires the web view and then loads the QR address. Navigations
 * pass through onNavigationRequest() and address changes through tryCompleteWithCode(); both share
 * completed_, so the code goes on once, whichever sees it first. Escape and the back link both end
 * in onBack.
 */
#include "features/auth/login/wechat_pc_login_panel.h"

#include "common/app_settings.h"
#include "common/file_logger.h"
#include "common/random_id.h"
#include "core/http/http_controller.h"
#include "features/auth/login/login_parts.h"
#include "features/auth/login/wechat_redirect.h"
#include "platform/web_view.h"
#include "widgets/page_kit/painted_pane.h"
#include "widgets/zy_progress_indicator.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kMaxWidth = 600;

} // namespace

// A malformed setting gives an invalid QUrl under strict parsing, which isAcceptedOpenPlatform()
// then refuses.
QUrl WechatPcLoginPanel::openPlatformAddress()
{
    return QUrl(AppSettings::instance().value(QStringLiteral("wechat_open_platform_url")), QUrl::StrictMode);
}

QString WechatPcLoginPanel::appId()
{
    return AppSettings::instance().value(QStringLiteral("wechat_app_id"));
}

QUrl WechatPcLoginPanel::redirectAddress()
{
    return wechatRedirectAddress(QUrl(HttpController::instance().baseUrl()).host(), appId());
}

WechatPcLoginPanel::WechatPcLoginPanel(std::function<void(const QString &)> onCode, std::function<void()> onBack,
                                       QWidget *parent)
    : QWidget(parent)
    , onCode_(std::move(onCode))
    , onBack_(std::move(onBack))
    , state_(randomId(21))
    , openPlatform_(openPlatformAddress())
    , redirect_(redirectAddress())
{
    setObjectName(QStringLiteral("wechat_login"));
    setMaximumWidth(kMaxWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *row = new QHBoxLayout();
    row->addStretch();
    auto *back = new LinkText(QStringLiteral("返回"), 14, [this] {
        if (onBack_)
            onBack_();
    }, this, false, false);
    back->setObjectName(QStringLiteral("WechatBackButton"));
    back_ = back;
    row->addWidget(back);
    column->addLayout(row);

    auto *area = new QWidget(this);
    area->setObjectName(QStringLiteral("WechatPageArea"));
    auto *areaLayout = new QVBoxLayout(area);
    areaLayout->setContentsMargins(4, 4, 4, 4);
    webView_ = new WebViewWidget(area);
    areaLayout->addWidget(webView_);
    column->addWidget(area, 1);
    spinner_ = new ZyProgressIndicator(QString(), area);
    spinner_->setObjectName(QStringLiteral("WechatSpinner"));
    isLoading_.listen(this, [this](bool loading) { spinner_->setVisible(loading); });

    // The filter and the handlers are in place before loadUrl() below, so the first navigation is
    // checked too.
    webView_->setNavigationFilter([this](const QUrl &url) { return onNavigationRequest(url); });
    connect(webView_, &WebViewWidget::urlChanged, this, [this](const QUrl &url) {
        if (url.isValid())
            tryCompleteWithCode(url.toString(QUrl::FullyEncoded));
    });
    // A failed load ends the spinner as well, since the result is ignored. The zoom is applied
    // anew after each load, because a new document does not keep the styles added to the last one.
    connect(webView_, &WebViewWidget::loadFinished, this, [this](bool) {
        isLoading_.set(false);
        zoomPageContent();
    });
    // Without both settings nothing is loaded and qrAddress() stays empty; the back link still
    // works.
    if (!isAcceptedOpenPlatform(openPlatform_) || appId().isEmpty()) {
        logInfo(QStringLiteral("WechatPcLoginPanel: the open platform or the app id is not configured"));
        return;
    }
    qrAddress_ = wechatQrAddress(openPlatform_, appId(), redirect_, state_);
    webView_->loadUrl(qrAddress_);
}

bool WechatPcLoginPanel::tryCompleteWithCode(const QString &address)
{
    if (completed_)
        return true;
    const std::optional<QString> code = recogniseWechatCode(address, state_, redirect_);
    if (!code)
        return false;
    // Set before the callback, so an address reported while it runs cannot deliver the code twice.
    // From then on each call returns true, and onNavigationRequest() refuses further navigations.
    completed_ = true;
    if (onCode_)
        onCode_(*code);
    return true;
}

// A matching redirect is consumed and refused, a redirect address that does not match is refused
// with a log line, and what remains must lie on the open platform.
bool WechatPcLoginPanel::onNavigationRequest(const QUrl &url)
{
    const QString address = url.toString(QUrl::FullyEncoded);
    if (tryCompleteWithCode(address))
        return false;
    // Our own address with another state or without a code would send
    // whatever it carries to the server: it is never loaded.
    if (isWechatRedirectAddress(address, redirect_)) {
        logInfo(QStringLiteral("WechatPcLoginPanel: a redirect that is not this panel's was prevented"));
        return false;
    }
    if (isOnOpenPlatform(address, openPlatform_))
        return true;
    logInfo(QStringLiteral("WechatPcLoginPanel: a navigation off the open platform was prevented"));
    return false;
}

void WechatPcLoginPanel::zoomPageContent()
{
    QCoro::Task<QVariant> zoomed = webView_->runJavaScript(QStringLiteral(
        "document.documentElement.style.cssText += ';zoom:1.1';"
        "if (document.body) document.body.style.cssText += ';zoom:1.1';"));
    Q_UNUSED(zoomed);
}

void WechatPcLoginPanel::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        if (onBack_)
            onBack_();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void WechatPcLoginPanel::paintEvent(QPaintEvent *)
{
    QWidget *area = findChild<QWidget *>(QStringLiteral("WechatPageArea"));
    if (!area)
        return;
    QPainter painter(this);
    PageKit::fillRounded(painter, QRectF(area->geometry()), Qt::white, 8);
    // The spinner is a child of the area, so it is placed in the area's coordinates: a width of
    // 600 and a spinner of 40 give x = 280.
    if (spinner_->isVisible())
        spinner_->move(area->width() / 2 - spinner_->width() / 2, area->height() / 2 - spinner_->height() / 2);
}
