#pragma once

#include "core/beans/version.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

// "版本记录": the published versions from the server as a timeline, newest
// first, marking the newest and the running build's; further pages load as
// the list nears its end.
class AppVersionHistoryPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;
    static constexpr int kLoadMoreDistance = 300;

    // One page of versions; the server's by default.
    using PageFetcher = std::function<QCoro::Task<QList<Version>>(int page)>;

    explicit AppVersionHistoryPage(PageFetcher fetcher = {}, QWidget *parent = nullptr);

    // The entry of the running build: the one with its number, else the
    // newest with a smaller positive number; none while the number is 0.
    static std::optional<qsizetype> visibleCurrentVersion(const QList<Version> &versions, qint64 running);
    // The release day of `releaseTime` in seconds; today when not positive.
    static QDate releaseDateOf(qint64 releaseTime);

    const QList<Version> &versions() const { return versions_; }
    bool isLoading() const { return loading_; }
    bool hasMore() const { return hasMore_; }
    int nextPage() const { return page_; }
    QString footerText() const;
    void setRunningVersionCode(qint64 code);
    QScrollArea *scrollArea() const { return scroll_; }

    QCoro::Task<> loadMore();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void rebuild();
    void loadWhenNearTheEnd();

    PageFetcher fetcher_;
    QList<Version> versions_;
    int page_ = 1;
    bool loading_ = false;
    bool hasMore_ = true;
    qint64 runningVersionCode_ = 0;
    QScrollArea *scroll_ = nullptr;
    QWidget *list_ = nullptr;
    QVBoxLayout *listLayout_ = nullptr;
};
