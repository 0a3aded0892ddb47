#pragma once

#include "common/observable.h"
#include "core/beans/bill_query_filter.h"
#include "core/beans/sql_income_bean.h"
#include "widgets/pull_down_menu.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class BillListBottom;
class BookTotalsFeed;
class BillListView;
class BillRepository;
class FliterTab;
class LeftOutNote;
class LoadMore;

class QLabel;
class QStackedWidget;
class ListScrollToTop;
class WatchedQueryBase;
class ZyIconButton;
class ZyTapSurface;
struct BillTotalsPeriod;
struct IncomeQuery;
struct NormalBillCardOptions;
enum class OrderType : int;
template<class T> class WatchedQuery;

// Marks a bill list of one tag: the tag's title and the menu of its actions.
struct BillListTagToolbarConfig
{
    QString title;
    // Runs one action on the tag (1 edit, 2 disable, 3 delete, 4 move to
    // another group) and completes once it is done.
    std::function<QCoro::Task<>(int code)> action;
};

// The named parameters of the bill list page.
struct BillListPageOptions
{
    // Empty: "账单列表".
    QString title;
    // False leaves fee bills (505) and refund and reimbursement bills (506,
    // 507) out of the list.
    bool showAll = false;
    bool showFilterTab = true;
    bool searchEnable = true;
    // Settlement statement: the filter's payer ids narrow neither the rows'
    // figures nor the totals.
    bool settle = false;
    std::optional<BillListTagToolbarConfig> tagToolbar;
    // After the search button moved the query to the statistics tab, the
    // host that showed the page closes.
    bool dismissHostWhenOpeningStatistics = false;
    // "tag_bill_list_<id>", "tag_bill_list_fb_<id>", "periodic_bill_list_<id>".
    QString key;
};

// What the bill list page keeps while it is open: its repository over a
// copy of the caller's filter, the selection and its mode, the default-book
// switch and the totals stream. The page's views read it and call it.
class BillListPageState : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kDefaultBookKey = "kBillListDefaultBook";

    BillListPageState(BillQueryFilter filter, BillListPageOptions options, QObject *parent = nullptr);
    // The repository is disposed with the page.
    ~BillListPageState() override;

    const BillListPageOptions &options() const { return options_; }
    // The filter the page was opened with (a copy; never changed).
    const BillQueryFilter &initialFilter() const { return initialFilter_; }
    BillRepository &repository() const { return *repository_; }
    // The filter in force.
    const BillQueryFilter &filter() const;

    Observable<QSet<qint64>> selection;
    Observable<bool> selectionMode {false};
    Observable<bool> defaultBook {false};
    // The first row of the totals stream's latest list (zeros and an empty
    // date until data arrives).
    Observable<SQLIncomeBean> summary;
    // The bills the totals left out because their money cannot be counted.
    Observable<QList<qint64>> leftOut;

    // The totals statement of the list: its own conditions, its keyword and
    // its fee-bill rule, refunds and reimbursements left out.
    IncomeQuery listIncomeQuery() const;
    // The same for one header's period, kept within the list's range.
    IncomeQuery headerIncomeQuery(const BillTotalsPeriod &period) const;

    // The totals stream of the filter in force, made anew only when its key
    // changed; every rebuild of the page asks for it. None where the totals
    // come from the month sums.
    void ensureBillIncomeSummaryStream();
    WatchedQueryBase *summaryStream() const;

    // Changes of the filter in force, each followed by a reload.
    // The keyword pill: the keyword goes, every other value stays.
    QCoro::Task<> removeKeyword();
    // The filter tab reported a filter.
    QCoro::Task<> applyFilter(const BillQueryFilter &filter);
    // The sort menu: plays the record sound, sets the order and reloads.
    QCoro::Task<> setOrder(OrderType order);
    OrderType order() const;
    QCoro::Task<> reload();

    // The bar's callbacks: its mode (above 0 selects, 0 leaves selection
    // mode and clears the selection), and a batch delete done.
    void onBottomMode(int mode);
    void afterBatchDelete();
    void setChecked(qint64 rid, bool checked);

    // The one-tag list's title: group, " · " and the tag; else the title.
    QString resolveTagBillListTitle() const;
    // What the header shows where there is no keyword.
    QString appBarTitleText() const;

    // The rows' options for a list shown in a dialog (`inDialog`; none when
    // that cannot be told) at this moment.
    NormalBillCardOptions rowOptions(std::optional<bool> inDialog) const;
    // Day and month headers show only while the order is by bill time.
    bool groupsByBillTime() const;
    // The rows name their book only when there is more than one book and
    // the filter spans several.
    bool showsBookLabel() const;

Q_SIGNALS:
    // The filter in force was replaced (the header, the tab and the totals
    // follow).
    void filterReplaced();
    // The order changed (the rows' headers follow).
    void orderChanged();

private:
    friend struct BillListPageTestAccess;

    // The 25 parts that decide whether the totals stream is still the one
    // of the filter in force.
    QString billIncomeSummaryStreamDedupeKey() const;
    void followSummedTotals(const IncomeQuery &query);

    BillListPageOptions options_;
    BillQueryFilter initialFilter_;
    std::unique_ptr<BillRepository> repository_;
    std::unique_ptr<WatchedQuery<QList<SQLIncomeBean>>> summaryStream_;
    std::unique_ptr<WatchedQuery<QList<qint64>>> leftOutStream_;
    // In place of both streams where the month sums hold what the totals
    // ask: they follow each save through its months and its bills alone.
    std::unique_ptr<BookTotalsFeed> totalsFeed_;
    std::optional<QString> summaryKey_;
};

// The list of the bills that match one filter: a header with the title (or
// the search keyword as a pill that clears it), the search, tag and sort
// menu buttons; the rows in pages of 20 under an optional filter tab; the
// totals bar under them. A caller opens it itself, as a page or as a
// header-less dialog.
class BillListPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 56;
    static constexpr int kTopWithoutTab = 8;

    explicit BillListPage(BillQueryFilter filter, BillListPageOptions options = {}, QWidget *parent = nullptr);
    ~BillListPage() override;

    // Does not open the page: hands the filter to the main window's
    // statistics tab (after closing the dialog or page on top), or tells
    // the user to open the home page first.
    static void show(QWidget *context, const BillQueryFilter &filter, bool showFilterTab = true,
                     bool searchEnable = true, bool showAll = false);
    using QWidget::show;

    BillListPageState &state() const { return *state_; }
    QWidget *header() const { return header_; }
    BillListView *listView() const { return list_; }
    LoadMore *loadMore() const { return loadMore_; }
    // None while the totals count is 0.
    BillListBottom *bottom() const;
    FliterTab *filterTab() const { return filterTab_; }
    ZyTapSurface *keywordPill() const;
    QLabel *titleLabel() const { return title_; }
    ZyIconButton *searchButton() const { return searchButton_; }
    ZyIconButton *tagMenuButton() const { return tagButton_; }
    ZyIconButton *sortMenuButton() const { return sortButton_; }
    // The sort or tag menu while it is open.
    PullDownMenu *openMenu() const { return menu_; }

    void openSortMenu();
    void openTagMenu();
    // Moves the query to the statistics tab.
    void onSearch();
    // Scrolls the list to its top over 300 ms.
    void scrollToTop();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildBody();
    void refreshHeader();
    void refreshRows();
    void refreshRowOptions();
    void refreshBottom();
    void placeBody();
    void leave();
    // Ctrl+A and Delete of the batch modes; true when taken.
    bool handleSelectionKey(QKeyEvent *event);
    QCoro::Task<> afterTagBillListToolbarAction(int code);
    void dismissHostAfterJumpToHomeStatistics();

    BillListPageState *state_;
    QWidget *header_ = nullptr;
    QStackedWidget *titleArea_ = nullptr;
    QLabel *title_ = nullptr;
    LeftOutNote *leftOutNote_ = nullptr;
    ZyTapSurface *pill_ = nullptr;
    ZyIconButton *searchButton_ = nullptr;
    ZyIconButton *tagButton_ = nullptr;
    ZyIconButton *sortButton_ = nullptr;
    QWidget *body_ = nullptr;
    QWidget *column_ = nullptr;
    FliterTab *filterTab_ = nullptr;
    BillListView *list_ = nullptr;
    LoadMore *loadMore_ = nullptr;
    BillListBottom *bottom_ = nullptr;
    QPointer<PullDownMenu> menu_;
    std::unique_ptr<ListScrollToTop> scroll_;
};
