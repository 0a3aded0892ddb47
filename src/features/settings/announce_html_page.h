#pragma once

#include "common/observable.h"

#include <QDateTime>
#include <QString>
#include <QWidget>

#include <nlohmann/json_fwd.hpp>

class WebViewWidget;

// One server announcement as a full-window page: its details fetched by id
// and filled into the packaged template.
class AnnounceHtmlPage : public QWidget
{
    Q_OBJECT
public:
    // 0 loading, 1 shown, 2 failed.
    enum LoadState { loading = 0, shown = 1, failed = 2 };
    static constexpr qsizetype kMaxPageBytes = 2 * 1024 * 1024;

    explicit AnnounceHtmlPage(const QString &announceId, QWidget *parent = nullptr);

    // Over the whole window of `context`; the back button and Escape leave.
    static void open(QWidget *context, const QString &announceId);

    // The template with the record filled in, in one pass: every
    // "{{TITLE}}", the first of each other placeholder; texts are
    // HTML-escaped, the colour checked ("#fff" otherwise), the picture only
    // an https address, the extra script always empty. Empty when the page
    // would pass the size the view takes.
    static QString fillTemplate(const QString &html, const nlohmann::ordered_json &record,
                                const QString &languageCode, const QDateTime &now);
    // "#rgb", "#rrggbb" or "#aarrggbb"; none otherwise.
    static std::optional<QString> checkedColor(const QString &text);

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
