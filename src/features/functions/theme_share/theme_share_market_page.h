#pragma once

#include "core/beans/theme_share_records.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

class GuidedTour;
class PagedView;
class QStackedLayout;
class TabController;
class ThemeShareController;
class ThemeShareListView;
class ZyAppbarColorfulIconButton;

// The entry to theme sharing: one tab per market category ("全部" and
// "最新" first), each a list of shared themes with a controller of its own,
// and title-bar buttons to the user's saved, liked and shared themes and,
// for staff, the review queue. A tour shows the liked and shared buttons
// on the first visit.
class ThemeShareMarketPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr qint64 kAllCategory = 0;
    static constexpr qint64 kLatestCategory = -1;
    static constexpr int kTourDelayMs = 1000;
    static constexpr const char *kTourScope = "theme_share_market";
    static constexpr const char *kTourKey = "kStorageIntroThemeMarket";

    explicit ThemeShareMarketPage(QWidget *parent = nullptr);
    ~ThemeShareMarketPage() override;

    // 0 categories loading, 1 loaded, 2 failed.
    int loadState() const { return loadState_; }
    const QList<ThemeShareCategory> &categories() const { return categories_; }
    // The controllers by category id, in the order of the tabs.
    QList<qint64> controllerIds() const { return controllerOrder_; }
    ThemeShareController *controller(qint64 categoryId) const;
    QList<ThemeShareListView *> listViews() const;
    QWidget *tabBar() const { return tabBar_; }
    TabController *tabController() const { return tabController_; }
    PagedView *pages() const { return pages_; }
    GuidedTour *tour() const { return tour_; }
    // None for a user who is not staff.
    ZyAppbarColorfulIconButton *approvalButton() const { return approval_; }
    ZyAppbarColorfulIconButton *myThemesButton() const { return myThemes_; }
    ZyAppbarColorfulIconButton *likeButton() const { return likes_; }
    ZyAppbarColorfulIconButton *shareButton() const { return shares_; }
    QWidget *reloadButton() const { return reload_; }

    // Asks the server for the categories and builds the tabs from them.
    QCoro::Task<> queryCategories();
    // "重新加载" after a failed query.
    void reload();

    QCoro::Task<> openApprovals();
    QCoro::Task<> openMyThemes();
    QCoro::Task<> openMyLikes();
    QCoro::Task<> openMyShares();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildTitleBar(QWidget *bar);
    void applyCategories(const QList<ThemeShareCategory> &categories);
    void refreshBody();
    void startTourIfShown();

    int loadState_ = 0;
    QList<ThemeShareCategory> categories_;
    QMap<qint64, ThemeShareController *> controllers_;
    QList<qint64> controllerOrder_;
    TabController *tabController_ = nullptr;
    GuidedTour *tour_ = nullptr;
    bool tourScheduled_ = false;

    QStackedLayout *body_ = nullptr;
    QWidget *loading_ = nullptr;
    QWidget *failed_ = nullptr;
    QWidget *reload_ = nullptr;
    QWidget *loaded_ = nullptr;
    QWidget *tabBar_ = nullptr;
    PagedView *pages_ = nullptr;
    QPointer<ThemeShareListView> single_;
    ZyAppbarColorfulIconButton *approval_ = nullptr;
    ZyAppbarColorfulIconButton *myThemes_ = nullptr;
    ZyAppbarColorfulIconButton *likes_ = nullptr;
    ZyAppbarColorfulIconButton *shares_ = nullptr;
};
