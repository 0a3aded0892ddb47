#pragma once

#include "common/observable.h"
#include "core/controllers/page_controller_registry.h"
#include "features/functions/subscription/subscription_icon.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class HttpCancelToken;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class SearchBarWidget;

// The library's categories in the order they first occur in the server's
// list, each with its icons in the server's order.
using SubscriptionIconLibrary = QList<QPair<QString, QList<SubscriptionIcon>>>;

// The icon library while its sheet is open: the library for the device's
// country, the search on the server and its results.
class SubscriptionIconController : public PageController
{
    Q_OBJECT
public:
    SubscriptionIconController();
    ~SubscriptionIconController() override;

    Observable<QList<SubscriptionIcon>> searchResults;
    Observable<SubscriptionIconLibrary> library;
    Observable<bool> searching {false};
    Observable<bool> searchMode {false};

    // The region of the device locale in lower case; without one "cn" for
    // Chinese, "us" for English and "cn" for every other language.
    QString deviceCountry() const;
    static QString countryFor(const QString &deviceLocale, const QString &appLanguage);
    // The device locale as the environment names it ("de_AT.UTF-8"; "C"
    // and "POSIX" name none).
    static QString deviceLocaleName();

    // Empty for an empty library, else the translated "全部" and the
    // categories.
    QStringList allCategories() const;
    QList<SubscriptionIcon> getIconsByCategory(const QString &category) const;
    QList<SubscriptionIcon> allIcons() const;

    QCoro::Task<> reload();
    // One search on the server; a running one is cancelled and ends
    // without a word, leaving the flags to the newer one.
    QCoro::Task<> search(QString keyword);

protected:
    void onInit() override;
    void onClose() override;

private:
    std::shared_ptr<HttpCancelToken> cancelToken_;
    std::shared_ptr<HttpCancelToken> reloadToken_;
};

class SubscriptionIconList;

// The sheet of the icon library: the search field and "自定义" above the
// category tabs, the search results or the empty view with its links.
class SubscriptionIconChooseSheet : public QWidget
{
    Q_OBJECT
public:
    explicit SubscriptionIconChooseSheet(std::function<void(std::optional<SubscriptionIcon>)> onChoose,
                                         QWidget *parent = nullptr);
    ~SubscriptionIconChooseSheet() override;

    // Opens the sheet over the window of `context`, 75 % of its height.
    // `onChoose` runs exactly once: with the tapped or picked icon, or with
    // none when the sheet closes without a choice. Completes once closed.
    static QCoro::Task<> show(QWidget *context, std::function<void(std::optional<SubscriptionIcon>)> onChoose);

    SubscriptionIconController &controller() const { return *controller_; }
    SearchBarWidget *searchBar() const { return searchBar_; }
    QWidget *customButton() const { return customButton_; }
    QStackedWidget *body() const { return body_; }
    QWidget *progressView() const { return progress_; }
    QWidget *emptyView() const { return empty_; }
    QWidget *tabsView() const { return tabs_; }
    QWidget *resultsView() const;
    // The list the body shows now (the current tab's, or the results).
    QList<SubscriptionIcon> shownIcons() const;
    QString currentCategory() const { return currentCategory_; }
    void chooseCategory(const QString &category);
    void submit(const QString &text);
    void choose(const SubscriptionIcon &icon);
    QCoro::Task<> pickOwnPicture();

    static constexpr int kRowHeight = 66;

protected:
    // A click outside the search field takes the keyboard focus away.
    void mousePressEvent(QMouseEvent *event) override;

private:
    void rebuildBody();
    void rebuildTabs();

    SubscriptionIconController *controller_ = nullptr;
    QString tag_;
    std::function<void(std::optional<SubscriptionIcon>)> onChoose_;
    SearchBarWidget *searchBar_ = nullptr;
    QWidget *customButton_ = nullptr;
    QStackedWidget *body_ = nullptr;
    QWidget *progress_ = nullptr;
    QWidget *empty_ = nullptr;
    QWidget *tabs_ = nullptr;
    QVBoxLayout *tabsColumn_ = nullptr;
    QWidget *chips_ = nullptr;
    SubscriptionIconList *tabList_ = nullptr;
    SubscriptionIconList *results_ = nullptr;
    QString currentCategory_;
};
