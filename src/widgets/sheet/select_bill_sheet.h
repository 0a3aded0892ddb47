#pragma once

#include "common/observable.h"
#include "core/beans/bill_query_filter.h"
#include "core/db/beans/bill_bean.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class BillListView;
class BillRepository;
class FliterTab;
class KeywordPill;
class LoadMore;
class QLabel;
class QStackedWidget;
class ListScrollToTop;
class ZyIconButton;

// The bill picker: the bills of a query as a live list in pages of 20
// under a filter strip, to pick one (a tap closes with it) or to tick
// several and confirm them. Refund, fee and combined-payment parts are
// never offered; the parts of split bills only when ticking several.
class SelectBillSheet : public QWidget
{
    Q_OBJECT
public:
    SelectBillSheet(BillQueryFilter filter, bool multiSelect, std::optional<int> level = std::nullopt,
                    QWidget *parent = nullptr);
    ~SelectBillSheet() override;

    static constexpr int kHeaderHeight = 56;

    // A dialog without header that a click outside leaves open. Completes
    // with the tapped bill, or none when closed.
    static QCoro::Task<std::optional<BillBean>> show(const BillQueryFilter &filter,
                                                     std::optional<int> level = std::nullopt);
    // Completes with the ticked bills that are loaded, in list order, or
    // none when closed.
    static QCoro::Task<std::optional<QList<BillBean>>> showMultiSelect(const BillQueryFilter &filter);

    // How the search button shows the bills of a filter in the main window
    // with the search focused; installed by the main window.
    using StatisticsSearch = std::function<void(const BillQueryFilter &filter)>;
    static void setStatisticsSearch(StatisticsSearch search);

    bool isMultiSelect() const { return multiSelect_; }
    BillRepository &repository() const { return *repository_; }
    Observable<QSet<qint64>> selection;

    // "已选 (%s)" with the ticks, or "选择账单".
    QString titleText() const;
    // The loaded bills whose id is ticked, in list order.
    QList<BillBean> selectedBills() const;

    void toggle(const BillBean &bill);
    void clearAll();
    // Closes with the ticked bills; nothing while none is ticked.
    void confirm();
    // Single mode: closes with the bill.
    void pick(const BillBean &bill);
    // Takes the keyword out of the filter and reloads.
    QCoro::Task<> clearKeyword();
    // The filter strip reported a filter.
    QCoro::Task<> applyFilter(const BillQueryFilter &filter);
    void search();
    void scrollToTop();

    ZyIconButton *backButton() const { return back_; }
    // None while the title shows.
    KeywordPill *keywordPill() const;
    QLabel *titleLabel() const { return title_; }
    ZyIconButton *clearButton() const { return clear_; }
    ZyIconButton *searchButton() const { return search_; }
    ZyIconButton *checkButton() const { return check_; }
    FliterTab *filterTab() const { return filterTab_; }
    BillListView *listView() const { return list_; }
    LoadMore *loadMore() const { return loadMore_; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildHeader();
    void refreshHeader();
    void refreshRows();
    void refreshRowOptions();
    // Shows the filter now in the repository and reads its bills again.
    QCoro::Task<> reloadForFilter();
    void placeBody();

    BillQueryFilter inputFilter_;
    bool multiSelect_;
    std::optional<int> level_;
    std::unique_ptr<BillRepository> repository_;
    ZyIconButton *back_ = nullptr;
    QStackedWidget *titleArea_ = nullptr;
    QLabel *title_ = nullptr;
    KeywordPill *pill_ = nullptr;
    ZyIconButton *clear_ = nullptr;
    ZyIconButton *search_ = nullptr;
    ZyIconButton *check_ = nullptr;
    QWidget *body_ = nullptr;
    FliterTab *filterTab_ = nullptr;
    BillListView *list_ = nullptr;
    LoadMore *loadMore_ = nullptr;
    std::unique_ptr<ListScrollToTop> scroll_;
};
