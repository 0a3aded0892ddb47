#pragma once

#include "common/observable.h"

#include <QDateTime>
#include <QString>
#include <QWidget>

class WebViewWidget;

// One server announcement as a full-window page: its details fetched by id
// and filled into the packaged template.
class AnnounceHtmlPage : public QWidget
{
    Q_OBJECT
public:
    // 0 loading, 1 shown, 2 failed.
    enum LoadState { loading = 0, shown = 1, failed = 2 };

    explicit AnnounceHtmlPage(const QString &announceId, QWidget *parent = nullptr);

    // Over the whole window of `context`; the back button and Escape leave.
    static void open(QWidget *context, const QString &announceId);

    Observable<int> &loadState() { return loadState_; }
    WebViewWidget *webView() const { return view_; }
    QWidget *backButton() const { return back_; }
    QString shownHtml() const { return html_; }

private:
    QCoro::Task<> load(QString announceId);

    Observable<int> loadState_ {loading};
    WebViewWidget *view_;
    QWidget *spinner_;
    QWidget *back_;
    QString html_;
};
