#pragma once

#include "common/observable.h"
#include "core/beans/bill_query_filter.h"
#include "core/managers/bill_controller.h"
#include "features/home/analysis/analyse_base.h"
#include "features/home/analysis/analyse_bill_list_page.h"
#include "widgets/app_icons.h"
#include "widgets/theme_follow.h"

#include <QHash>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;
template<class T> class WatchedQuery;

// The expense and income runs of one breakdown query, handed on together:
// a pair goes out once each run has delivered its next result.
class PairedAnalyseStream : public QObject
{
    Q_OBJECT
public:
    using Rows = QList<SQLAnalyseBean>;
    using OnPair = std::function<void(const Rows &expense, const Rows &income)>;

    PairedAnalyseStream(std::unique_ptr<WatchedQuery<Rows>> expense, std::unique_ptr<WatchedQuery<Rows>> income,
                        OnPair onPair, QObject *parent = nullptr);
    ~PairedAnalyseStream() override;

private:
    void deliverWhenPaired();

    std::unique_ptr<WatchedQuery<Rows>> expense_;
    std::unique_ptr<WatchedQuery<Rows>> income_;
    std::optional<Rows> pendingExpense_;
    std::optional<Rows> pendingIncome_;
    OnPair onPair_;
};

// How the rows of one attribute block differ from the others'.
struct AttributeRowStyle
{
    bool boldAmount = false;
    // The name takes the free width and wraps instead of running under the amount.
    bool wrapName = false;
    // A right / down mark instead of the turning forward arrow.
    bool chevronMark = false;
    // The share bar; the theme's primary colour when absent.
    std::optional<QColor> barColor;
};

// The frame the tag, member, payer and merchant blocks of the charts page
// share: both kinds queried together, a pie and one row per item with its
// share, count and amount, a second level by category under an opened row,
// and on each row the difference from the previous period or from the same
// period a year before. A subclass calls start() at the end of its
// constructor.
class AnalyseAttributePieChart : public QWidget
{
    Q_OBJECT
public:
    ~AnalyseAttributePieChart() override;

    // The compare modes the menu offers: none for All; 0 and 1, and 2 only
    // for months and quarters.
    static QList<int> compareMenuModes(AnalyseDateUnit unit);
    // Whether rows show a compare figure in `mode` for `unit`.
    static bool showsFigure(int mode, AnalyseDateUnit unit);
    // The range the figures of `mode` compare with; none when the mode
    // compares nothing for the unit.
    static std::optional<BillDateRange> compareRange(int mode, AnalyseDateUnit unit, const BillDateRange &range);
    // "AnalyseDateUnit.Month_<start>_<end>", the ends in milliseconds or -1.
    static QString keyTail(int income, AnalyseDateUnit unit, const BillDateRange &range);

    // New inputs from the page (the same ones again too): the figures load
    // again; the rows are queried again only when a key of their query differs.
    void setInputs(AnalyseDateUnit unit, BillQueryFilter filter);
    const BillQueryFilter &filter() const { return filter_; }
    AnalyseDateUnit unit() const { return unit_; }

    void setIncome(int income);
    int income() const { return income_; }
    void setCompareMode(int mode);
    int compareMode() const { return compareMode_.get(); }
    void setExpanded(bool expanded);
    bool isExpanded() const { return expanded_; }
    void toggleOpened(qint64 id);
    bool isOpened(qint64 id) const { return opened_.contains(id); }

    // Whether a pair of results has arrived.
    bool hasRows() const { return hasPair_; }
    const QList<SQLAnalyseBean> &rowsOf(int income) const { return income == 1 ? incomeRows_ : expenseRows_; }
    // The items of the shown kind, as the pie and the list show them.
    const QList<PieChartItem> &items() const { return items_; }
    const QHash<qint64, double> &compareFigures() const { return compare_; }
    bool isLoadingCompare() const { return pendingCompare_ != nullptr; }
    int queriesMade() const { return queriesMade_; }
    // Whether the empty card stands in for the block.
    bool showsEmptyCard() const;
    QList<QWidget *> rowViews() const { return rowViews_; }

    // A tap on a slice or a first-level row: the block's bills of that row.
    virtual void onItemTap(const PieChartItem &item);
    // A tap on a slice of the pie; by default the item's own tap.
    virtual void onSliceTap(const PieChartItem &item) { onItemTap(item); }
    // A tap on a category row under `parent`: the row's bills of that category.
    virtual void onLevel2Tap(const PieChartItem &parent, const PieChartItem &type);

protected:
    struct Settings
    {
        QString objectPrefix;
        AppIcon icon = AppIcon::pieChart;
        QString title;
        const char *expandedKey = nullptr;
        const char *compareKey = nullptr;
        // The empty card's icon; the title's when absent.
        std::optional<AppIcon> emptyIcon;
        // Where a tap on a row leads.
        SourceType source = SourceType::BillType;
        // The filter's field that a row's id narrows the drill-down to.
        std::optional<QList<qint64>> BillQueryFilter::Changes::*narrowed = nullptr;
        // What the drill-down pages' keys begin with; empty: they carry no
        // key, so each tap starts afresh.
        QString keyPrefix;
    };

    AnalyseAttributePieChart(Settings settings, AnalyseDateUnit unit, BillQueryFilter filter, QWidget *parent);
    void start();

    // The block's query of one kind over `query`.
    virtual std::unique_ptr<WatchedQuery<QList<SQLAnalyseBean>>> query(const BillAnalyseQuery &query) const = 0;
    // The live categories of an opened row.
    virtual std::unique_ptr<WatchedQuery<QList<SQLAnalyseBean>>> level2Query(const PieChartItem &item) const = 0;
    virtual QWidget *buildPicture(const PieChartItem &item) const = 0;
    virtual AttributeRowStyle rowStyle(const PieChartItem &) const { return {}; }
    // The displayed items of the rows of the shown kind.
    virtual QList<PieChartItem> itemsOf(const QList<SQLAnalyseBean> &rows) const;
    // Whether the header shows the compare menu.
    virtual bool hasCompareItems() const { return !items_.isEmpty(); }
    virtual QWidget *titleTrailing() { return nullptr; }
    // One element of the list; by default the row with its second level.
    virtual QWidget *buildListItem(const PieChartItem &item) { return buildItemWithLevel2(item); }

    // The block's query arguments for one kind over `range`.
    BillAnalyseQuery analyseQuery(int income, const BillDateRange &range) const;
    QWidget *buildItemWithLevel2(const PieChartItem &item);
    QWidget *buildLevel1(const PieChartItem &item);
    // The frame's drill-down: the tapped id and the block's unit.
    void openDrillDown(qint64 id, SourceType source, const BillQueryFilter &filter, const QString &key);
    // The items again from the rows received, and the block redrawn.
    void refreshItems();
    void rebuild();

    Settings settings_;
    AnalyseDateUnit unit_;
    BillQueryFilter filter_;

private:
    void buildRowStream();
    void loadLastData();
    QWidget *buildHeader();
    QWidget *buildEmptyCard();
    QWidget *buildTitle(bool empty);
    QWidget *buildFigureLine(const PieChartItem &item) const;
    void openCompareMenu(QWidget *button);

    int income_ = 2;
    bool expanded_ = true;
    Observable<int> compareMode_ {1};
    QHash<qint64, double> compare_;
    QSet<qint64> opened_;
    bool hasPair_ = false;
    QList<SQLAnalyseBean> expenseRows_;
    QList<SQLAnalyseBean> incomeRows_;
    QList<PieChartItem> items_;
    std::optional<QVariantList> rowKeys_;
    std::unique_ptr<PairedAnalyseStream> rowStream_;
    int queriesMade_ = 0;
    // Only the newest compare load may fill the figures.
    std::unique_ptr<WatchedQuery<QList<SQLAnalyseBean>>> pendingCompare_;
    QList<QWidget *> rowViews_;
    QWidget *body_ = nullptr;
    QVBoxLayout *layout_;
};

// Shared painting of the pie blocks' rows.
namespace AnalysePieRows {
// The 2-high share bar under a row.
QWidget *shareBar(double share, const QColor &color);
// " (r%，n笔)" after a row's name.
QString shareText(const PieChartItem &item);
// A first-level row: `row` over its share bar, at least 50 high.
QWidget *rowFrame(QHBoxLayout *row, QWidget *shareBar);
// The part of a row that `onTap` answers, named `objectName`; Tab reaches
// it when `focusable`.
QWidget *tapArea(QWidget *content, const QString &objectName, bool focusable, std::function<void()> onTap);
// The right end of a row: `amount`, then `mark` if any, and the compare
// `figure` under them if any.
QWidget *amountSide(QLabel *amount, QWidget *mark, QWidget *figure);
// The 支出 / 收入 switch of a block's header.
QWidget *kindSwitch(int income, std::function<void(int)> onChange, const QString &objectName);
// "收起" or "展开" under a block's rows.
QWidget *expandButton(bool expanded, std::function<void()> onTap, const QString &objectName);
// The difference of a row from its compare figure, red rising, green falling.
QLabel *compareLine(double value, std::optional<double> previous, const QString &objectName);
// The box of a pie block: its header, then, when expanded, one view per
// item (kept in `rowViews`), then the expand button when there are items.
QWidget *blockBody(QWidget *header, const QList<PieChartItem> &items, bool expanded,
                   const std::function<QWidget *(const PieChartItem &)> &buildItem, QList<QWidget *> &rowViews,
                   std::function<void()> toggleExpanded, const QString &objectPrefix);
// The compare menu under `button`: one entry per mode, `<prefix>CompareMode_<mode>`.
void openCompareMenu(QWidget *button, const QList<int> &modes, const std::function<QString(int)> &labelOf,
                     const std::function<void(int)> &choose, const QString &objectPrefix);
} // namespace AnalysePieRows
