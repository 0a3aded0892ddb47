#pragma once

#include "common/observable.h"

#include <QUrl>
#include <QWidget>

#include <functional>

class WebViewWidget;

// WeChat's QR sign-in page in the embedded web view. When the page sends the
// user to the system's redirect address with a code and this panel's state,
// the navigation is stopped and the code handed on, once. The page gets no
// channel to the application, and the main frame leaves the open platform
// only by that redirect.
class WechatPcLoginPanel : public QWidget
{
    Q_OBJECT
public:
    WechatPcLoginPanel(std::function<void(const QString &code)> onCode, std::function<void()> onBack,
                       QWidget *parent = nullptr);

    // The open platform's address and the app id (settings); the redirect's
    // host is the main API host.
    static QUrl openPlatformAddress();
    static QString appId();
    static QUrl redirectAddress();

    QString state() const { return state_; }
    QUrl qrAddress() const { return qrAddress_; }
    bool isCompleted() const { return completed_; }
    Observable<bool> &isLoading() { return isLoading_; }
    WebViewWidget *webView() const { return webView_; }
    QWidget *backButton() const { return back_; }

    // Steps of the redirect: true once a code went on (now or before).
    bool tryCompleteWithCode(const QString &address);
    // Whether the main frame may go to `url`.
    bool onNavigationRequest(const QUrl &url);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void zoomPageContent();

    std::function<void(const QString &)> onCode_;
    std::function<void()> onBack_;
    const QString state_;
    const QUrl openPlatform_;
    const QUrl redirect_;
    QUrl qrAddress_;
    bool completed_ = false;
    Observable<bool> isLoading_ {true};
    WebViewWidget *webView_ = nullptr;
    QWidget *back_ = nullptr;
    QWidget *spinner_ = nullptr;
};
