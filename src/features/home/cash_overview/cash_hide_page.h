#pragma once

#include "features/home/cash_overview/cash_overview_model.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class CashGroupCard;
class CashNetAssetCard;
class QScrollArea;
class QVBoxLayout;
class SwipeActionCell;
class ZyProgressIndicator;
class ZySlidingControl;

// The hidden and the archived accounts of every book, each tab with its
// totals (never masked) and the accounts in their groups. An account returns
// to the overview through the action behind its row: a swipe to the left,
// the pointer over it, or its context menu.
class CashHidePage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHiddenTab = 1;
    static constexpr int kArchivedTab = 2;
    static constexpr const char *kTipKey = "cash_hide_page_tip";

    CashHidePage(int level, bool isDialog, std::function<void()> onBack, QWidget *parent = nullptr);
    ~CashHidePage() override;

    int tab() const { return tab_; }
    void setTab(int tab);
    bool isLoading() const { return loading_; }
    // How many loads finished and were shown.
    int shownLoads() const { return shownLoads_; }
    const CashStatistics &hiddenStatistics() const { return hidden_; }
    const CashStatistics &archivedStatistics() const { return archived_; }
    // The statistics of the selected tab.
    const CashStatistics &statistics() const;

    // Loads both lists again. A load that finishes after a newer one started
    // is dropped, so the newest reading always stands.
    QCoro::Task<> load();
    // Returns the account to the normal state and loads again.
    QCoro::Task<> restore(CashBean cash);

    CashNetAssetCard *totalsCard() const { return totals_; }
    // The empty card of the selected tab, shown when it lists no account.
    QWidget *emptyCard() const { return tab_ == kArchivedTab ? emptyArchived_ : emptyHidden_; }
    QList<CashGroupCard *> groupCards() const { return groupCards_; }
    QList<SwipeActionCell *> rows() const;
    ZySlidingControl *tabs() const { return tabs_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void rebuild();
    void toggleGroup(std::optional<qint64> cgid);

    int level_ = 0;
    bool isDialog_ = true;
    std::function<void()> onBack_;
    int tab_ = kHiddenTab;
    bool loading_ = false;
    quint64 loadGeneration_ = 0;
    int shownLoads_ = 0;
    CashStatistics hidden_;
    CashStatistics archived_;
    // Collapsed cards by group id; the default group under -1.
    QSet<qint64> collapsed_;

    ZySlidingControl *tabs_ = nullptr;
    ZyProgressIndicator *progress_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    QWidget *body_ = nullptr;
    CashNetAssetCard *totals_ = nullptr;
    QWidget *emptyHidden_ = nullptr;
    QWidget *emptyArchived_ = nullptr;
    QWidget *groupsBox_ = nullptr;
    QVBoxLayout *groupsLayout_ = nullptr;
    QList<CashGroupCard *> groupCards_;
};
