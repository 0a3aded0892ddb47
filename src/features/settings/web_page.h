#pragma once

#include "common/observable.h"

#include <QUrl>
#include <QWidget>

class WebViewWidget;
class QLabel;

// A web address in an embedded view with a title bar, a load-progress bar
// and an optional contact button: the policy and agreement, help documents,
// notices and banners.
class WebPage : public QWidget
{
    Q_OBJECT
public:
    // The agent that makes pages lay out for a phone.
    static const QString kUserAgent;

    WebPage(const QUrl &uri, const QString &title, bool showContact, QWidget *parent = nullptr);

    // Shows the page over the whole window of `context`; Escape and the back
    // button leave it.
    static void open(QWidget *context, const QUrl &uri, const QString &title, bool showContact);

    // What the view loads: `uri` when it is a web address with a host, else
    // the "website_url" setting (none when that is no web address either).
    static QUrl addressToLoad(const QUrl &uri);

    Observable<double> &progress() { return progress_; }
    // Whether the bar shows: at least 0 and below 1.
    bool isProgressShown() const;
    WebViewWidget *webView() const { return view_; }
    QWidget *backButton() const { return back_; }
    // None without the contact button.
    QWidget *contactButton() const { return contact_; }
    QLabel *titleLabel() const { return title_; }

private:
    void handOn(const QUrl &url);

    Observable<double> progress_ {1.0};
    WebViewWidget *view_;
    QWidget *bar_;
    QWidget *back_;
    QWidget *contact_ = nullptr;
    QLabel *title_;
};
