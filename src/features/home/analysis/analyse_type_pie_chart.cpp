/*
 * Draws the bills of a range as a pie by category with one row per category, and redraws the whole
 * block when its data or settings change. buildRowStream feeds items_ through a hidden stream
 * builder, loadCompareData brings an earlier period's figures into compare_, and both answers end
 * in rebuild. The setters that affect a query store the new value first, then query, then rebuild,
 * because analyseQuery reads the members. rebuild replaces body_, whose rows read items_,
 * compare_, opened_ and compareMode_ afresh. The compare mode and the expanded state are kept in
 * the key-value store.
 */
#include "features/home/analysis/analyse_type_pie_chart.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/date_time_utils.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/db/beans/budget_bean.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/budget_manager.h"
#include "core/managers/budget_statistics.h"
#include "core/managers/sound_manager.h"
#include "features/functions/charts/zy_pie_chart.h"
#include "features/home/analysis/analyse_attribute_pie_chart.h"
#include "features/home/analysis/analyse_level2_list.h"
#include "features/home/analysis/tree_node_painter.h"
#include "platform/key_value_store.h"
#include "widgets/app_icons.h"
#include "widgets/bill_type_icon.h"
#include "widgets/keyed_async_builder.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/pull_down_menu.h"
#include "widgets/zy_gesture_detector.h"
#include "widgets/zy_icon_view.h"
#include "widgets/zy_sliding_control.h"
#include "widgets/zy_text_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Mode 1 is the previous period, 2 the budget and 3 the same period a year before; any other
// number, 0 included, reads as no comparison. The label comes back untranslated, and buildHeader
// translates it for the button.
QString typeCompareLabel(int mode)
{
    switch (mode) {
    case 1:
        return QStringLiteral("环比");
    case 2:
        return QStringLiteral("预算");
    case 3:
        return QStringLiteral("同比");
    default:
        break;
    }
    return QStringLiteral("不显示");
}

} // namespace

AnalyseTypePieChart::AnalyseTypePieChart(AnalyseDateUnit unit, BillQueryFilter filter, QWidget *parent)
    : QWidget(parent)
    , unit_(unit)
    , filter_(std::move(filter))
    , layout_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("AnalyseTypePieChart"));
    layout_->setContentsMargins(0, 8, 0, 8);
    KeyValueStore &store = KeyValueStore::instance();
    const KeyValueStore::Json expanded = store.read(QString::fromLatin1(kExpandedKey));
    // Anything but a stored boolean, such as a value of another kind, leaves the block expanded.
    expanded_ = expanded.is_boolean() ? expanded.get<bool>() : true;
    const KeyValueStore::Json compare = store.read(QString::fromLatin1(kCompareKey));
    // The key may hold a boolean or an integer: true becomes mode 1, false becomes mode 0, and an
    // integer is taken as the mode itself. With neither, the member's default of 1 stays.
    if (compare.is_boolean())
        compareMode_.set(compare.get<bool>() ? 1 : 0);
    else if (compare.is_number_integer())
        compareMode_.set(compare.get<int>());
    // Registered before loadCompareData, so that the figures of the first load already lead to a
    // rebuild.
    compare_.listen(this, [this](const QHash<qint64, double> &) { rebuild(); });
    buildRowStream();
    loadCompareData();
    rebuild();
}

// Defined here because the header only forward-declares WatchedQuery, and the unique_ptr in
// pendingCompare_ needs the complete type to delete it.
AnalyseTypePieChart::~AnalyseTypePieChart() = default;

// A quarter has no budget type of its own: it shares type 2 with the month, and budgetRows
// collects three monthly rows for it. All gives 0, which makes budgetRows ask without a date.
qint64 AnalyseTypePieChart::budgetTypeOf(AnalyseDateUnit unit)
{
    switch (unit) {
    case AnalyseDateUnit::Year:
        return 1;
    case AnalyseDateUnit::Quarter:
    case AnalyseDateUnit::Month:
        return 2;
    case AnalyseDateUnit::Week:
        return 3;
    case AnalyseDateUnit::All:
        break;
    }
    return 0;
}

// A missing previous figure counts as 0. The percentage appears only for a previous figure above
// 0, which also avoids dividing by zero: 125 after 100 gives "25%, " and a difference of 25, while
// 125 after nothing gives the difference of 125 alone. An unchanged amount returns true.
std::pair<QString, bool> AnalyseTypePieChart::compareText(double value, std::optional<double> previous)
{
    const double w = previous.value_or(0);
    const double d = value - w;
    QString text;
    if (w > 0)
        text = NumExtension::toStringAsFixedWithoutZero(100 * d / w) + QStringLiteral("%, ");
    return {text + NumExtension::numCurrencyWithCode(d), d >= 0};
}

// The figure is shown without a sign, since the label tells the direction. Spending 600 of 550
// reads as 50 over, and 500 of 550 as 50 left. Spending exactly 550 keeps the "left" label with 0
// but returns true, so the row is coloured as used up.
std::pair<QString, bool> AnalyseTypePieChart::budgetText(double value, double available)
{
    const double d = value - available;
    if (d > 0)
        return {labelledFigure(translate(QStringLiteral("超支")), NumExtension::numCurrencyWithCode(d)), true};
    return {labelledFigure(translate(QStringLiteral("剩余")), NumExtension::numCurrencyWithCode(std::abs(d))), d >= 0};
}

// The result has at least one row, because the loop runs once or three times and fills in a row
// where none is stored. buildFigureLine relies on this when it takes the first row.
QList<BudgetBean> AnalyseTypePieChart::budgetRows(qint64 bid, AnalyseDateUnit unit,
                                                  const std::optional<QDateTime> &rangeStart, qint64 tid)
{
    const qint64 type = budgetTypeOf(unit);
    const int startDay = BookManager::instance().bookOf(bid).startDay();
    // A range without a start is anchored at the present moment.
    const QDateTime anchor = rangeStart.value_or(DateTimeUtils::now());
    const int months = unit == AnalyseDateUnit::Quarter ? 3 : 1;
    QList<BudgetBean> rows;
    for (int i = 0; i < months; ++i) {
        // For a quarter starting in April the steps 0, 1 and 2 give dates in April, May and June;
        // each is then turned into the budget date that fits the book's start day.
        const QDateTime monthDate = DateTimeUtils::addMonths(anchor, i);
        const std::optional<QDateTime> period
            = type == 0 ? std::nullopt : std::optional<QDateTime>(convertToBudgetDBDate(type, monthDate, startDay));
        const BudgetManager manager(false, bid, type, period);
        std::optional<BudgetBean> row = manager.getBookTypeBudget(tid, period);
        if (!row) {
            row = BudgetBean {};
            row->bid = bid;
            row->type = type;
            row->tid = tid;
            row->date = period;
        }
        rows.append(*row);
    }
    return rows;
}

// The budget is offered last and only for months and quarters, so a month lists 0, 1, 3, 2 and a
// year 0, 1, 3.
QList<int> AnalyseTypePieChart::compareMenuModes(AnalyseDateUnit unit)
{
    QList<int> modes = {0, 1, 3};
    if (unit == AnalyseDateUnit::Month || unit == AnalyseDateUnit::Quarter)
        modes.append(2);
    return modes;
}

// Serves the main rows, the compare load and the opened sub-categories. Only the range is passed
// in, so the compare figures are queried with the same filter, direction and category level as the
// rows; otherwise their ids would not match in buildFigureLine.
BillAnalyseQuery AnalyseTypePieChart::analyseQuery(const BillDateRange &range) const
{
    BillAnalyseQuery query;
    query.where = AnalyseBase::whereOf(filter_);
    query.where.includeSubType = filter_.includeSubType;
    query.where.begin = range.start;
    query.where.end = range.end;
    query.income = income_;
    query.bySubType = allTypes_;
    return query;
}

void AnalyseTypePieChart::buildRowStream()
{
    // The builder is created once with an empty source; later calls only hand it new keys and a
    // new query factory.
    if (!rowQuery_) {
        // A hidden view holding the live query; its builder takes the rows.
        rowQuery_ = new KeyedStreamBuilder<QList<SQLAnalyseBean>>(
            {}, [] { return std::unique_ptr<WatchedQuery<QList<SQLAnalyseBean>>>(); },
            [this](QWidget *, const AsyncSnapshot<QList<SQLAnalyseBean>> &snapshot) -> QWidget * {
                // Until the new query has data, the items shown so far stay in place.
                if (!snapshot.hasData())
                    return nullptr;
                // The snapshot is copied into items_ and drawn by rebuild; the builder itself
                // returns no widget, as it only carries the query.
                items_ = PieChartItem::fromSQLAnalyse(*snapshot.data, true);
                rebuild();
                return nullptr;
            },
            std::nullopt, this);
        rowQuery_->hide();
    }
    // Whatever analyseQuery reads from the members has to be part of these keys, or a change to it
    // would leave the old query running.
    QVariantList keys = AnalyseBase::filterKeys(filter_);
    keys.append({income_, allTypes_, filter_.includeSubType});
    // The factory reads the members when it runs, so they must be up to date before this call.
    // Counting inside it makes queriesMade_ count queries really made, not calls of
    // buildRowStream.
    rowQuery_->rebuild(keys, [this] {
        ++queriesMade_;
        return BillController::instance().queryTypeAnalyseStream(analyseQuery(filter_.range));
    });
}

void AnalyseTypePieChart::loadCompareData()
{
    const int mode = compareMode_.get();
    std::optional<QList<QDateTime>> range;
    // A missing bound becomes an invalid date here, but the list is used only after both bounds
    // have been checked.
    const QList<QDateTime> current
        = {filter_.range.start.value_or(QDateTime()), filter_.range.end.value_or(QDateTime())};
    // All has no preceding period, so mode 1 loads nothing for it. Modes 0 and 2 need no earlier
    // figures and leave the range empty too.
    if (mode == 1 && unit_ != AnalyseDateUnit::All && filter_.range.start && filter_.range.end)
        range = AnalyseBase::lastRange(unit_, current);
    else if (mode == 3 && filter_.range.start && filter_.range.end)
        range = AnalyseBase::lastYearRange(unit_, current);
    if (!range)
        return;
    // A newer load replaces a pending one, so a late answer cannot overwrite
    // the figures of the inputs shown now.
    pendingCompare_ = BillController::instance().queryTypeAnalyseStream(analyseQuery({range->at(0), range->at(1)}));
    // The raw pointer serves as the identity of this load. pendingCompare_ is set before
    // listening, so the check in the callback holds even if the rows arrive at once.
    WatchedQuery<QList<SQLAnalyseBean>> *query = pendingCompare_.get();
    query->listen(this, [this, query](const QList<SQLAnalyseBean> &rows) {
        if (pendingCompare_.get() != query)
            return;
        // Figures are keyed by category id, the same id that buildFigureLine looks up for each
        // row.
        QHash<qint64, double> figures;
        for (const SQLAnalyseBean &row : rows)
            figures.insert(row.sqlId, row.amount);
        // Read once: the query goes after this turn of the event loop.
        pendingCompare_.release()->deleteLater();
        // Ownership has been given up by now, so isLoadingCompare is false when the listener
        // rebuilds the block.
        compare_.replace(figures);
    });
}

// The comparison has to come before the assignments, which overwrite the old inputs and move the
// new filter away. includeSubType is compared separately, next to the filter keys. Equal inputs
// are stored but cause neither a query nor a redraw, so the widgets in place survive.
void AnalyseTypePieChart::setInputs(AnalyseDateUnit unit, BillQueryFilter filter)
{
    const bool same = unit == unit_ && AnalyseBase::filterKeys(filter) == AnalyseBase::filterKeys(filter_)
        && filter.includeSubType == filter_.includeSubType;
    unit_ = unit;
    filter_ = std::move(filter);
    if (same)
        return;
    buildRowStream();
    loadCompareData();
    rebuild();
}

// The compare figures are loaded again together with the rows, since they too are limited to one
// direction.
void AnalyseTypePieChart::setIncome(int income)
{
    if (income == income_)
        return;
    income_ = income;
    buildRowStream();
    loadCompareData();
    rebuild();
}

// Switches between top-level categories and all categories. opened_ is kept but ignored while all
// are listed, so the same rows are open again after switching back.
void AnalyseTypePieChart::setAllTypes(bool allTypes)
{
    if (allTypes == allTypes_)
        return;
    allTypes_ = allTypes;
    buildRowStream();
    loadCompareData();
    rebuild();
}

void AnalyseTypePieChart::setCompareMode(int mode)
{
    auto sound = SoundManager::instance().play();
    // The mode is set before loadCompareData, which reads it to choose the earlier range.
    compareMode_.set(mode);
    KeyValueStore::instance().write(QString::fromLatin1(kCompareKey), mode);
    // Only these two modes need figures of another period. The rebuild below runs in any case, so
    // the button shows the new mode without waiting for an answer.
    if (mode == 1 || mode == 3)
        loadCompareData();
    rebuild();
}

// Folding changes only the display, so the state is saved and drawn without a new query.
void AnalyseTypePieChart::setExpanded(bool expanded)
{
    expanded_ = expanded;
    KeyValueStore::instance().write(QString::fromLatin1(kExpandedKey), expanded);
    rebuild();
}

// Listing all categories leaves nothing to unfold, so the call is ignored there.
void AnalyseTypePieChart::toggleOpened(qint64 tid)
{
    if (allTypes_)
        return;
    // QSet::remove returns false for an id that was not in the set, which makes this one test a
    // toggle.
    if (!opened_.remove(tid))
        opened_.insert(tid);
    rebuild();
}

void AnalyseTypePieChart::onTypeTap(const PieChartItem &item, bool includeSubType)
{
    AnalyseBillListArgs args;
    args.id = item.id;
    args.sourceType = SourceType::BillType;
    args.unit = unit_;
    // The copy keeps the block's other filter settings but narrows the categories to the tapped
    // one.
    args.filter = filter_.copyWith({.includeSubType = includeSubType, .tids = QList<qint64> {item.id}});
    // The key names the list by category, sub-category flag, unit and both bounds in milliseconds.
    // A missing bound is written as 0, so category 12 with sub-categories and no range ends in
    // "-0-0".
    args.key = QStringLiteral("type-%1-%2-%3-%4-%5")
                   .arg(item.id)
                   .arg(includeSubType ? 1 : 0)
                   .arg(analyseDateUnitName(unit_))
                   .arg(filter_.range.start ? filter_.range.start->toMSecsSinceEpoch() : 0)
                   .arg(filter_.range.end ? filter_.range.end->toMSecsSinceEpoch() : 0);
    AnalyseBillListPage::open(this, args);
}

void AnalyseTypePieChart::openCompareMenu(QWidget *button)
{
    AnalysePieRows::openCompareMenu(
        button, compareMenuModes(unit_), typeCompareLabel, [this](int mode) { setCompareMode(mode); },
        QStringLiteral("Type"));
}

QWidget *AnalyseTypePieChart::buildHeader()
{
    auto *header = new QWidget;
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(12, 0, 12, 0);
    // The label names the level shown now, not the one a tap leads to.
    auto *toggle = new ZyGestureDetector(
        PageKit::text(translate(allTypes_ ? QStringLiteral("全部分类") : QStringLiteral("一级分类")),
                      PageKit::TextLook {.size = 12, .weight = QFont::DemiBold, .color = ZyContextExtensions::color54}),
        [this] { setAllTypes(!allTypes_); });
    toggle->setObjectName(QStringLiteral("TypeLevelToggle"));
    toggle->setFocusPolicy(Qt::TabFocus);
    column->addWidget(
        AnalyseBase::buildTitle(new ZyIconView(AppIcon::pieChart, 18), translate(QStringLiteral("分类统计")), toggle));
    // A slice at the top level stands for its sub-categories as well, so its list includes them;
    // with all categories shown it does not.
    auto *pie = new ZyPieChart(items_, true, [this](int, const PieChartItem &item) { onTypeTap(item, !allTypes_); });
    pie->setObjectName(QStringLiteral("TypePie"));
    column->addWidget(pie);
    auto *controls = new QHBoxLayout;
    controls->addStretch(1);
    QWidget *kind = AnalysePieRows::kindSwitch(
        income_, [this](int income) { setIncome(income); }, QStringLiteral("TypeIncomeControl"));
    controls->addWidget(kind);
    controls->addStretch(1);
    // Without rows there is nothing to compare, so the button is left out.
    if (!items_.isEmpty()) {
        const int mode = compareMode_.get();
        const QString text = mode == 0 ? translate(QStringLiteral("对比")) : translate(typeCompareLabel(mode));
        // The callback needs the button, but has to be passed to its constructor before the button
        // exists. The shared holder is filled right afterwards, and the QPointer inside turns null
        // if the button is destroyed.
        auto self = std::make_shared<QPointer<QWidget>>();
        auto *menuButton = new ZyTextButton(
            PageKit::text(text,
                          PageKit::TextLook {.size = 12,
                                             .color = mode == 0 ? ZyContextExtensions::color54
                                                                : ZyContextExtensions::foregroundColor}),
            [this, self] {
                if (*self)
                    openCompareMenu(*self);
            });
        *self = menuButton;
        menuButton->setObjectName(QStringLiteral("TypeCompareMenu"));
        controls->addWidget(menuButton);
    }
    column->addLayout(controls);
    return header;
}

// Returns the small line under a row's amount, or null when the mode has nothing to show. The
// previous period is shown for every unit but All, the year before only for months and quarters.
QWidget *AnalyseTypePieChart::buildFigureLine(const PieChartItem &item)
{
    const int mode = compareMode_.get();
    const bool showCompare = (mode == 1 && unit_ != AnalyseDateUnit::All)
        || (mode == 3 && (unit_ == AnalyseDateUnit::Month || unit_ == AnalyseDateUnit::Quarter));
    if (showCompare) {
        // A category without an earlier figure is passed as none rather than 0, so the two cases
        // stay distinct.
        return AnalysePieRows::compareLine(
            item.value,
            compare_.get().contains(item.id) ? std::optional<double>(compare_.get().value(item.id)) : std::nullopt,
            QStringLiteral("TypeCompareLine"));
    }
    // Budgets are looked up per book, so the line needs a filter with exactly one book.
    if (mode != 2 || filter_.bids.size() != 1)
        return nullptr;
    const qint64 bid = filter_.bids.first();
    const QList<BudgetBean> rows = budgetRows(bid, unit_, filter_.range.start, item.id);
    // For a quarter this adds the three monthly budgets: 500, 500 and 600 make 1600.
    double amount = 0;
    for (const BudgetBean &row : rows)
        amount += row.amount;
    const qint64 type = budgetTypeOf(unit_);
    // A shared book uses the default budget setting; otherwise the one stored for this budget type
    // applies.
    const BudgetSetting setting
        = BookManager::instance().bookOf(bid).isShare() ? BudgetSetting() : BudgetSetting::stored(type);
    QLabel *line = PageKit::text(
        QString(),
        PageKit::TextLook {
            .size = 12, .weight = QFont::Normal, .color = ZyContextExtensions::color54, .numberFont = true});
    line->setObjectName(QStringLiteral("TypeBudgetLine"));
    const double value = item.value;
    // Captures plain values, because the item belongs to the caller and the statistics may arrive
    // later. With a budget of 500, 100 carried in and 50 deducted, 550 is available. When nothing
    // is available the line is hidden instead of reporting the whole amount as overspent.
    const auto show = [line, value, amount](double carry, double deduct) {
        const double available = amount + carry - deduct;
        line->setVisible(!NumExtension::isZero(available));
        const auto [text, over] = budgetText(value, available);
        line->setText(text);
        QPalette palette = line->palette();
        palette.setColor(QPalette::WindowText, over ? QColor(0xFFFF5051) : QColor(0xFF229D89));
        line->setPalette(palette);
    };
    // Shows the bare budget at once; the statistics correct it when they arrive.
    show(0, 0);
    // Carry and deduction follow the first month of the period.
    auto stream = BudgetStatistics::statisticsStream(rows.first(), setting, true);
    WatchedQuery<BudgetStatistics> *query = stream.release();
    // The query becomes a child of the label it updates, so both go together when rebuild deletes
    // the body.
    query->setParent(line);
    query->listen(line, [show](const BudgetStatistics &statistics) { show(statistics.carry, statistics.deduct); });
    return line;
}

// The left part of the row opens the bill list, the amount side unfolds the sub-categories. Both
// callbacks copy what they need from the item, since items_ can be replaced while the row exists.
QWidget *AnalyseTypePieChart::buildTypeItem(const PieChartItem &item)
{
    auto *row = new QHBoxLayout;
    const BillTypeBean type = BillTypeManager::instance().typeOfTid(item.id);
    BillTypeIconOptions iconOptions;
    iconOptions.type = type;
    iconOptions.size = 24;
    row->addWidget(new BillTypeIcon(iconOptions));
    row->addSpacing(8);
    auto *nameLine = new QHBoxLayout;
    nameLine->setSpacing(0);
    // The name line follows the desktop text scale.
    const double scale = analyseFontScale();
    // The scaled size is rounded to a whole number: at a scale of 1.25 the name goes from 14 to 18
    // and the share text from 12 to 15.
    QLabel *name = PageKit::text(type.fullname(),
                                 PageKit::TextLook {.size = double(int(std::lround(14 * scale))),
                                                    .color = ZyContextExtensions::foregroundColor});
    name->setObjectName(QStringLiteral("TypeRowName"));
    nameLine->addWidget(name);
    nameLine->addWidget(PageKit::text(
        AnalysePieRows::shareText(item),
        PageKit::TextLook {.size = double(int(std::lround(12 * scale))), .color = ZyContextExtensions::color54}));
    nameLine->addStretch(1);
    auto *left = new QWidget;
    left->setLayout(nameLine);
    row->addWidget(
        AnalysePieRows::tapArea(left, QStringLiteral("TypeRowOpen"), true, [this, item] { onTypeTap(item, true); }), 1);

    QLabel *amount = PageKit::text(
        NumExtension::numCurrencyWithCode(item.value),
        PageKit::TextLook {
            .size = 16, .weight = QFont::Normal, .color = ZyContextExtensions::foregroundColor, .numberFont = true});
    const bool opened = opened_.contains(item.id);
    // The arrow appears only where a row can be unfolded; the tap area below gets the same
    // condition.
    QWidget *mark = allTypes_
        ? nullptr
        : new ZyIconView(opened ? AppIcon::expandMore : AppIcon::chevronRight, 12, ZyContextExtensions::color54);
    row->addWidget(AnalysePieRows::tapArea(AnalysePieRows::amountSide(amount, mark, buildFigureLine(item)),
                                           QStringLiteral("TypeRowExpand"), !allTypes_,
                                           [this, id = item.id] { toggleOpened(id); }));
    QWidget *holder = AnalysePieRows::rowFrame(row, AnalysePieRows::shareBar(item.percentage, item.color));

    if (opened && !allTypes_) {
        // Same filter and range as the main rows, narrowed to the children of this category.
        BillAnalyseQuery query = analyseQuery(filter_.range);
        query.fatherTid = item.id;
        std::unique_ptr<WatchedQuery<QList<SQLAnalyseBean>>> stream
            = BillController::instance().querySubTypeAnalyseStream(query);
        AnalyseLevel2List *level2 = AnalyseBase::buildLevel2(
            *stream, [this](const PieChartItem &sub) { onTypeTap(sub, false); }, item);
        // The rows' query lives as long as the rows.
        stream.release()->setParent(level2);
        // The cast is unchecked, so the holder from rowFrame must have a QVBoxLayout.
        static_cast<QVBoxLayout *>(holder->layout())->addWidget(level2);
    }
    return holder;
}

void AnalyseTypePieChart::rebuild()
{
    // Deleting the old body also ends the queries parented to its budget lines and sub-category
    // lists. Pointers to widgets inside it must not be kept across a rebuild.
    delete body_;
    body_ = AnalysePieRows::blockBody(
        buildHeader(), items_, expanded_, [this](const PieChartItem &item) { return buildTypeItem(item); }, rowViews_,
        [this] { setExpanded(!expanded_); }, QStringLiteral("Type"));
    layout_->addWidget(body_);
}
