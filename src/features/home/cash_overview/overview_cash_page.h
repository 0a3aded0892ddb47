#pragma once

#include "core/beans/profile/background_config.h"
#include "features/home/cash_overview/cash_overview_model.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class CashController;
class CashGroupCard;
class CashNetAssetCard;
class CashQuickBlocks;
class QScrollArea;
class QVBoxLayout;
class ResponsiveLayoutScope;
class WatchedQueryBase;
class ZyCupertinoButton;

// The account overview, the root column of the accounts tab: the net-asset
// card, the quick blocks, the account groups and a row with the add and
// settings buttons. It shows the figures the account manager publishes and
// rebuilds whenever one of them changes.
class CashManagerPage : public QWidget
{
    Q_OBJECT
public:
    explicit CashManagerPage(QWidget *parent = nullptr);
    ~CashManagerPage() override;

    // The statistics shown now (see CashOverviewModel::chooseStatistics).
    const CashStatistics &statistics() const { return statistics_; }
    CashController &controller() const { return *controller_; }
    bool showAmount() const { return showAmount_; }
    void setShowAmount(bool show);
    const QSet<qint64> &collapsedGroups() const { return collapsedGroups_; }
    bool isDefaultGroupCollapsed() const { return defaultCollapsed_; }
    const CashBlockSwitches &blockSwitches() const { return blockSwitches_; }

    CashNetAssetCard *netAssetCard() const { return netCard_; }
    CashQuickBlocks *quickBlocks() const { return blocks_; }
    QList<CashGroupCard *> groupCards() const { return groupCards_; }
    QWidget *emptyCard() const { return emptyCard_; }
    ZyCupertinoButton *addButton() const { return addButton_; }
    ZyCupertinoButton *settingButton() const { return settingButton_; }

    // Builds the body again from the newest values; changes arrive through
    // scheduleRebuild, which gathers them into one rebuild.
    void rebuild();
    void scheduleRebuild();
    // Collapses or expands the card of `group` (none: the default group).
    void toggleGroup(std::optional<qint64> cgid);
    // What the controls do.
    void onAddCash();
    void openHidden();
    // The long press on the net-asset title: the hidden page when there is
    // something to show on it, else a toast.
    void onTitleLongPress();
    void openSetting();
    void openQuickBlock(CashQuickBlock block);
    void openHelp();

protected:
    void changeEvent(QEvent *event) override;

private:
    void followStoredSwitches();
    void readStoredSwitches();
    void rebuildGroups();
    void restoreFocus(const QString &name);
    void orderTabs();
    // The account as the overview shows it now, with its newest figures.
    std::optional<CashBean> shownCash(std::optional<qint64> cid) const;

    std::unique_ptr<CashController> controller_;
    CashStatistics statistics_;
    bool showAmount_ = true;
    QSet<qint64> collapsedGroups_;
    bool defaultCollapsed_ = false;
    CashBlockSwitches blockSwitches_;
    QHash<int, BackgroundConfig> blockBackgrounds_;
    std::vector<std::unique_ptr<WatchedQueryBase>> storedSwitchStreams_;
    bool rebuildScheduled_ = false;

    QScrollArea *scroll_ = nullptr;
    CashNetAssetCard *netCard_ = nullptr;
    CashQuickBlocks *blocks_ = nullptr;
    QWidget *emptyCard_ = nullptr;
    QWidget *groupsBox_ = nullptr;
    QVBoxLayout *groupsLayout_ = nullptr;
    QList<CashGroupCard *> groupCards_;
    ZyCupertinoButton *addButton_ = nullptr;
    ZyCupertinoButton *settingButton_ = nullptr;
};

// The accounts tab: the overview as its root column and every page opened
// from it as a further column (at least 350 wide, 2 to 3 columns) or, when
// the window has no room, as a dialog. A change of the current book closes
// those pages.
class OverviewCashPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kColumnWidth = 350;
    static constexpr double kSpacing = 8;
    static constexpr int kMinColumns = 2;
    static constexpr int kMaxColumns = 3;

    explicit OverviewCashPage(QWidget *parent = nullptr);
    ~OverviewCashPage() override;

    ResponsiveLayoutScope *scope() const { return scope_; }
    // The overview, once the scope has built it.
    CashManagerPage *overview() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void followBook(qint64 bookId);

    ResponsiveLayoutScope *scope_ = nullptr;
    qint64 lastBookId_ = 0;
};
