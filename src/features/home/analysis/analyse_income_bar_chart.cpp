/*
 * Draws the trend of one series, expense, income or balance, over the bills of a filter, and
 * offers its grouped rows to a view that groups by the same period. setInputs hands the query keys
 * to a hidden stream builder, whose callback stores the rows, updates or builds the chart and then
 * emits rowsDelivered. rebuild replaces the whole box from the fields, so a change of series or
 * mode redraws the kept rows without a new query. currentRows stays null from the start of a query
 * until that query itself has answered.
 */
#include "features/home/analysis/analyse_income_bar_chart.h"

#include "common/translation_service.h"
#include "core/managers/bill_controller.h"
#include "features/functions/charts/bill_bar_line_chart.h"
#include "widgets/app_icons.h"
#include "widgets/keyed_async_builder.h"
#include "widgets/zy_gesture_detector.h"
#include "widgets/zy_icon_view.h"
#include "widgets/zy_sliding_control.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

AnalyseIncomeBarChart::AnalyseIncomeBarChart(const BillQueryFilter &filter, AnalyseDateUnit unit, QWidget *parent)
    : QWidget(parent)
    , filter_(filter)
    , unit_(unit)
    , mode_(int(LineChartModes::read(LineChartMode::curve)))
    , layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    // A hidden view holding the live query; its builder takes the rows.
    query_ = new KeyedStreamBuilder<QList<SQLIncomeBean>>(
        {}, [] { return std::unique_ptr<WatchedQuery<QList<SQLIncomeBean>>>(); },
        [this](QWidget *, const AsyncSnapshot<QList<SQLIncomeBean>> &snapshot) -> QWidget * {
            if (!snapshot.hasData())
                return nullptr;
            // Read before delivered_ is set, so the first delivery after construction or a change
            // of unit goes to rebuild() instead of moving the chart.
            const bool first = !delivered_;
            rows_ = *snapshot.data;
            delivered_ = true;
            // A new query's builder first sees the rows of the one before.
            const bool answered = snapshot.connectionState == ConnectionState::active;
            // Rows carried over from the query before leave awaiting_ set, so currentRows() stays
            // null and old figures are not handed out for the new filter.
            if (answered)
                awaiting_ = false;
            // The chart shown moves to the new figures; the first ones are
            // drawn as they are, as nothing was shown before them.
            if (chart_ && !first)
                chart_->setSeries(rows_, filter_, filter_.range.start.value_or(QDateTime()),
                                  filter_.range.end.value_or(QDateTime()));
            else
                rebuild();
            // Emitted once rows_ and awaiting_ are up to date, so a slot that calls currentRows()
            // gets these same rows.
            if (answered)
                Q_EMIT rowsDelivered(rows_);
            return nullptr;
        },
        std::nullopt, this);
    query_->hide();
    // Shows the box with an empty trend before the query starts; setInputs() then finds the unit
    // unchanged and does not build it a second time.
    rebuild();
    setInputs(filter_, unit_);
}

void AnalyseIncomeBarChart::setInputs(const BillQueryFilter &filter, AnalyseDateUnit unit)
{
    const bool sameUnit = unit == unit_;
    filter_ = filter;
    unit_ = unit;
    // The periods of another unit are other bars: the chart starts anew.
    if (!sameUnit) {
        delivered_ = false;
        rebuild();
    }
    QVariantList keys = AnalyseBase::filterKeys(filter_);
    keys.append(int(groupOf(unit_)));
    query_->rebuild(keys, [this] {
        ++queriesMade_;
        awaiting_ = true;
        return BillController::instance().queryIncomeStream(periodQuery(filter_, groupOf(unit_)));
    });
}

AnalyseIncomeBarChart::~AnalyseIncomeBarChart() = default;

GroupUnit AnalyseIncomeBarChart::groupOf(AnalyseDateUnit unit)
{
    // The chart keys quarters by day, so they are queried by day as well.
    return unit == AnalyseDateUnit::Year ? GroupUnit::month : GroupUnit::day;
}

IncomeQuery AnalyseIncomeBarChart::periodQuery(const BillQueryFilter &filter, GroupUnit group)
{
    IncomeQuery query;
    query.where = AnalyseBase::whereOf(filter);
    // Set after whereOf(), so it overrides whatever that chose for this field.
    query.where.noStatistics = false;
    query.excludeRefund = true;
    query.group = group;
    return query;
}

LineChartMode AnalyseIncomeBarChart::mode() const
{
    return LineChartMode(mode_);
}

void AnalyseIncomeBarChart::setSeries(int series)
{
    if (series == series_)
        return;
    series_ = series;
    rebuild();
}

void AnalyseIncomeBarChart::toggleMode()
{
    const LineChartMode next = LineChartModes::next(mode());
    mode_ = int(next);
    // The constructor reads the stored mode, so a view made later opens in the one chosen here.
    LineChartModes::store(next);
    rebuild();
}

void AnalyseIncomeBarChart::rebuild()
{
    // The chart lies inside body_ and goes with it, hence chart_ is cleared too. On the first call
    // body_ is null and the delete does nothing.
    delete body_;
    chart_ = nullptr;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 0, 12, 0);
    column->setSpacing(0);
    // Series 0 is the balance, 1 the income and 2, the starting value, the expense; the control
    // below uses the same numbers.
    const QString title = series_ == 0 ? QStringLiteral("结余趋势")
        : series_ == 1                 ? QStringLiteral("收入趋势")
                                       : QStringLiteral("支出趋势");
    const AppIcon modeIcon = mode() == LineChartMode::bar ? AppIcon::showChart
        : mode() == LineChartMode::curve                  ? AppIcon::barChart
                                                          : AppIcon::sort;
    auto *toggle = new ZyGestureDetector(new ZyIconView(modeIcon, 20), [this] { toggleMode(); });
    toggle->setObjectName(QStringLiteral("chartModeToggle"));
    toggle->setFocusPolicy(Qt::StrongFocus);
    toggle->setCursor(Qt::PointingHandCursor);
    column->addWidget(AnalyseBase::buildTitle(new ZyIconView(AppIcon::showChart, 18), translate(title), toggle));
    const BillDateRange &range = filter_.range;
    // An open end of the range reaches the chart as an invalid QDateTime.
    chart_ = new BillLineChart(rows_, filter_, unit_, series_, range.start.value_or(QDateTime()),
                               range.end.value_or(QDateTime()), mode());
    chart_->setFixedHeight(220);
    column->addWidget(chart_);
    column->addSpacing(16);
    ZySlidingControlOptions options;
    options.height = 28;
    options.fixedWidth = 60;
    options.mini = true;
    auto *seriesControl = ZySlidingControl::create<int>(
        series_, [this](const int &series) { setSeries(series); },
        {{2, translate(QStringLiteral("支出"))},
         {1, translate(QStringLiteral("收入"))},
         {0, translate(QStringLiteral("结余"))}},
        options);
    seriesControl->setObjectName(QStringLiteral("seriesControl"));
    column->addWidget(seriesControl, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    body_ = AnalyseBase::buildBox(content, QMargins(0, 8, 0, 8));
    layout_->addWidget(body_);
}
