#pragma once

#include "core/db/beans/cash_bean.h"
#include "core/db/beans/installment_bean.h"
#include "core/db/beans/recycle_bill_bean.h"
#include "widgets/scroll_windowed_view.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class AnimationController;
class FloatingActionBubble;
class QLabel;
class QScrollArea;
class QStackedWidget;
class RecycleGeneratedCounts;
class TipView;
class ZyIconButton;
class ZySlidingControl;
template<class T> class WatchedQuery;

// Cards in columns by the width: one below 900, else
// floor((width + 10) / 330) between 1 and 6, 10 apart both ways; an
// optional header spans every column above them, an optional footer is
// centred below. Only the rows near the visible part of the scroll area that
// holds the flow are built, so a long list costs what a screen of it does:
// a row is built as it comes near, and dropped again when it is far out of
// sight (the card holding the focus stays). A row not yet built counts with
// the height of the last one built. Tab and Shift+Tab go from card to card
// in list order, building the next one when it is not there yet.
class RecycleCardFlow : public ScrollWindowedView
{
    Q_OBJECT
public:
    using CardBuilder = std::function<QWidget *(int index)>;

    explicit RecycleCardFlow(QWidget *parent = nullptr);
    ~RecycleCardFlow() override;

    // The flow takes the widgets; earlier ones are deleted.
    void setItems(QWidget *header, int count, CardBuilder build, QWidget *footer);

    int columns() const { return columns_; }
    int count() const { return count_; }
    // Card `index` when it is built, else none.
    QWidget *builtCard(int index) const;
    int builtCount() const { return int(built_.size()); }
    // Card `index`, built now when it is not (none out of range).
    QWidget *cardAt(int index);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void relayout() override { fill(); }
    bool focusNextPrevChild(bool next) override;

private:
    int rowHeight(int row) const;
    // Builds the rows near the view (unless not `mayBuildNow`), drops those
    // far from it, and puts the built cards in place.
    void fill(bool mayBuildNow = true);
    void postFill();
    int indexHolding(const QWidget *widget) const;

    QWidget *header_ = nullptr;
    QWidget *footer_ = nullptr;
    CardBuilder build_;
    int count_ = 0;
    int columns_ = 1;
    std::map<int, QWidget *> built_;
    // Measured heights by row; rows missing take estimate_.
    std::map<int, int> rowHeights_;
    int estimate_ = 120;
    // The card cardAt built last, which stays wherever it is.
    int pinned_ = -1;
    int reportedHeight_ = -1;
    bool filling_ = false;
    bool fillPosted_ = false;
};

// The link to a completed list, shown only while that list has entries.
class RecycleCompletedLink : public QWidget
{
    Q_OBJECT
public:
    RecycleCompletedLink(const QString &text, std::function<void()> onTap, QWidget *parent = nullptr);
    void setAvailable(bool available);
    bool isAvailable() const { return available_; }

private:
    bool available_ = false;
};

// The recurring tab: the running periodic bills as cards, or the empty
// view; the completed link follows.
class PeriodicTab : public QWidget
{
    Q_OBJECT
public:
    explicit PeriodicTab(QWidget *parent = nullptr);
    ~PeriodicTab() override;

    const QList<RecycleBillBean> &records() const { return records_; }
    RecycleCardFlow *flow() const { return flow_; }
    const RecycleGeneratedCounts *counts() const { return counts_; }
    bool hasCompleted() const { return hasCompleted_; }

private:
    void rebuild();

    RecycleGeneratedCounts *counts_;
    std::unique_ptr<WatchedQuery<QList<RecycleBillBean>>> active_;
    std::unique_ptr<WatchedQuery<QList<RecycleBillBean>>> ended_;
    QList<RecycleBillBean> records_;
    bool loaded_ = false;
    bool hasCompleted_ = false;
    RecycleCardFlow *flow_;
};

// The installment tab: the running plans (of one account when `cid` is
// set) as cards under the totals header, or the empty view; the completed
// link follows.
class InstallmentTab : public QWidget
{
    Q_OBJECT
public:
    InstallmentTab(std::optional<qint64> cid, bool showHeader, QWidget *parent = nullptr);
    ~InstallmentTab() override;

    const QList<InstallmentBean> &plans() const { return plans_; }
    RecycleCardFlow *flow() const { return flow_; }
    bool hasCompleted() const { return hasCompleted_; }
    // The header's figures, texts as shown.
    QStringList headerTexts() const;

private:
    void rebuild();
    QList<InstallmentBean> ofAccount(const QList<InstallmentBean> &plans) const;
    QWidget *buildHeader();

    std::optional<qint64> cid_;
    bool showHeader_;
    std::unique_ptr<WatchedQuery<QList<InstallmentBean>>> active_;
    std::unique_ptr<WatchedQuery<QList<InstallmentBean>>> completed_;
    QList<InstallmentBean> plans_;
    bool loaded_ = false;
    bool hasCompleted_ = false;
    QList<QLabel *> headerValues_;
    RecycleCardFlow *flow_;
};

// The page of the recurring bills and the installment plans: two tabs under
// the shared tip, and the add button (a new periodic bill on the first tab;
// the three kinds of plan on the second).
class RecycleBillListPage : public QWidget
{
    Q_OBJECT
public:
    explicit RecycleBillListPage(QWidget *parent = nullptr);
    ~RecycleBillListPage() override;

    static constexpr const char *kTipKey = "recycle_bill_list_page";

    int selectedTab() const { return selectedTab_; }
    void selectTab(int tab);
    bool isMenuExpanded() const;
    void collapseMenu();
    // The add button: a new periodic bill, or the menu on the second tab.
    void onMainButton();
    QCoro::Task<> startConsumerInstallment();
    QCoro::Task<> startRepaymentInstallment();
    QCoro::Task<> startMortgage();
    QCoro::Task<> openSettings();

    PeriodicTab *periodicTab() const { return periodic_; }
    InstallmentTab *installmentTab() const { return installments_; }
    FloatingActionBubble *actionBubble() const { return bubble_; }
    ZySlidingControl *tabControl() const { return tabs_; }
    ZyIconButton *settingsButton() const { return settings_; }

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void placeBubble();

    int selectedTab_ = 0;
    AnimationController *menu_;
    ZySlidingControl *tabs_ = nullptr;
    ZyIconButton *settings_ = nullptr;
    QStackedWidget *stack_ = nullptr;
    PeriodicTab *periodic_ = nullptr;
    InstallmentTab *installments_ = nullptr;
    FloatingActionBubble *bubble_ = nullptr;
};

// The ended periodic bills, still editable, reorderable and deletable.
class CompletedPeriodicPage : public QWidget
{
    Q_OBJECT
public:
    explicit CompletedPeriodicPage(std::function<void()> onBack = {}, QWidget *parent = nullptr);
    ~CompletedPeriodicPage() override;
    static QCoro::Task<> show(QWidget *context);
    // Pushed beside the page where a responsive layout holds it, else shown.
    static QCoro::Task<> open(QWidget *context);
    const QList<RecycleBillBean> &records() const { return records_; }

private:
    RecycleGeneratedCounts *counts_;
    std::unique_ptr<WatchedQuery<QList<RecycleBillBean>>> ended_;
    QList<RecycleBillBean> records_;
};

// Every completed plan, of all accounts.
class CompletedInstallmentPage : public QWidget
{
    Q_OBJECT
public:
    explicit CompletedInstallmentPage(QWidget *parent = nullptr);
    ~CompletedInstallmentPage() override;
    static QCoro::Task<> show(QWidget *context);
    const QList<InstallmentBean> &plans() const { return plans_; }

private:
    std::unique_ptr<WatchedQuery<QList<InstallmentBean>>> completed_;
    QList<InstallmentBean> plans_;
};

// Picks one running periodic bill.
class SelectRecycleBillSheet : public QWidget
{
    Q_OBJECT
public:
    explicit SelectRecycleBillSheet(QWidget *parent = nullptr);
    ~SelectRecycleBillSheet() override;
    // The chosen record, none when dismissed.
    static QCoro::Task<std::optional<RecycleBillBean>> show();
    const QList<RecycleBillBean> &records() const { return records_; }
    void choose(int index);

private:
    RecycleGeneratedCounts *counts_;
    std::unique_ptr<WatchedQuery<QList<RecycleBillBean>>> active_;
    QList<RecycleBillBean> records_;
};

// The installment plans of one account, with the add menu bound to it.
class CashInstallmentPage : public QWidget
{
    Q_OBJECT
public:
    explicit CashInstallmentPage(CashBean cash, QWidget *parent = nullptr);
    ~CashInstallmentPage() override;

    // "%s · 分期", 400 wide and at most 70 % high.
    static QCoro::Task<> show(CashBean cash);

    const CashBean &cash() const { return cash_; }
    InstallmentTab *installmentTab() const { return installments_; }
    FloatingActionBubble *actionBubble() const { return bubble_; }
    bool isMenuExpanded() const;
    void onMainButton();
    QCoro::Task<> startInstallment(qint64 type);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    CashBean cash_;
    AnimationController *menu_;
    InstallmentTab *installments_ = nullptr;
    FloatingActionBubble *bubble_ = nullptr;
};

// A plan of `type` on `cash` as the account page starts it: repayment plans
// take the debt (with the "当前无需还款" toast when there is none).
InstallmentBean cashInstallmentStart(qint64 type, const CashBean &cash);

// Puts the page behind the More page's "周期/分期" entry.
void installRecycleBillPages();
