#pragma once

#include "common/observable.h"
#include "core/db/beans/cash_icon_bean.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AzIndexList;
class ChooserGrid;
class EmptyView;
class HttpCancelToken;
class QStackedWidget;
class SearchBarWidget;
class ZyProgressIndicator;

// The chooser of account icons: the server's catalogue in sections (kept
// in the device store and fetched again at most once a week), a search on
// the server whose hits are filed A-Z, and a picture of the user's own.
// A pick goes to `onChoose` and closes the dialog with it.
class CashIconChooseSheet : public QWidget
{
    Q_OBJECT
public:
    explicit CashIconChooseSheet(std::function<void(const CashIconBean &)> onChoose, QWidget *parent = nullptr);
    ~CashIconChooseSheet() override;

    // Opens the chooser over the window of `context`. `onChoose` runs exactly
    // once: with the pick, or with none when the dialog closes without one.
    static QCoro::Task<std::optional<CashIconBean>>
    show(QWidget *context, std::function<void(std::optional<CashIconBean>)> onChoose = {});

    // Fills the catalogue from the store and fetches it when the stored copy
    // is older than a week.
    QCoro::Task<> loadData();
    // One server query; a running one is cancelled first. The empty keyword
    // fetches the catalogue.
    QCoro::Task<> search(QString keyword);
    // An icon with id 0 asks for a picture of the user's own first.
    QCoro::Task<> onIconTap(CashIconBean icon);

    Observable<QList<CashIconBean>> &searchResults() { return searchResults_; }
    Observable<QList<CashIconBean>> &icons() { return icons_; }
    Observable<bool> &loading() { return loading_; }
    Observable<bool> &searching() { return searching_; }
    Observable<bool> &showSearchButton() { return showSearchButton_; }

    SearchBarWidget *searchBar() const { return searchBar_; }
    QWidget *searchButton() const { return searchButton_; }
    QWidget *customButton() const { return customButton_; }
    ChooserGrid *sectionGrid() const { return sections_; }
    AzIndexList *hitList() const { return hits_; }
    QStackedWidget *body() const { return body_; }
    // The icons the sections show, in their order.
    const QList<CashIconBean> &sectionIcons() const { return sectionIcons_; }

    // The sections' groups in their order, and their titles ("custom" none).
    static QList<std::pair<QString, QString>> sectionGroups();
    // The icons of `icons` that the sections show, section by section.
    static QList<CashIconBean> inSectionOrder(const QList<CashIconBean> &icons);

    static constexpr qint64 kRefreshInterval = 604800000;
    static constexpr const char *kStoreKey = "kStorageCashIcons";
    static constexpr const char *kRefreshKey = "kStorageCashIconsRefresh";

private:
    void rebuildBody();
    void submitSearch(const QString &text, bool fromButton);

    std::function<void(const CashIconBean &)> onChoose_;
    Observable<QList<CashIconBean>> searchResults_;
    Observable<QList<CashIconBean>> icons_;
    Observable<bool> loading_ {false};
    Observable<bool> searching_ {false};
    Observable<bool> showSearchButton_ {false};
    std::shared_ptr<HttpCancelToken> cancelToken_;
    bool closing_ = false;
    QList<CashIconBean> sectionIcons_;
    QList<CashIconBean> sortedHits_;

    SearchBarWidget *searchBar_ = nullptr;
    QWidget *searchButton_ = nullptr;
    QWidget *customButton_ = nullptr;
    QStackedWidget *body_ = nullptr;
    ZyProgressIndicator *progress_ = nullptr;
    ChooserGrid *sections_ = nullptr;
    QWidget *sectionsArea_ = nullptr;
    AzIndexList *hits_ = nullptr;
    QWidget *empty_ = nullptr;
};
