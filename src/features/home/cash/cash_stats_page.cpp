/*
 * Turns the income and payout of one account into a running balance per period and shows it as a
 * chart and a painted table. calculateLines starts a query for the chosen unit, and its first
 * reading goes to showPeriods, which derives the table rows and the chart line. Clearing loading_
 * then triggers rebuildChart through the changed signal, so the line has to be in place before
 * that. A generation number ties each reading to the call that asked for it, and loading_ also
 * blocks a change of unit while a query is running.
 */
#include "features/home/cash/cash_stats_page.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/core_settings.h"
#include "core/db/beans/cash_dates.h"
#include "core/db/watched_query.h"
#include "core/managers/cash_bill_totals.h"
#include "core/managers/cash_manager.h"
#include "features/functions/charts/sf_line_chart.h"
#include "features/home/analysis/analyse_base.h"
#include "features/home/cash/cash_bill_repository.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/place_theme.h"
#include "widgets/zy_icon_view.h"
#include "widgets/zy_progress_indicator.h"
#include "widgets/zy_scroll_configuration.h"
#include "widgets/zy_sliding_control.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// sizeHint and paintEvent both count with these two heights; if they disagreed, the last rows
// would be cut off or leave a gap.
constexpr int kCashStatsHeaderHeight = 36;
constexpr int kCashStatsRowHeight = 36;

// The balance table: a header bar of four columns and one painted line per
// period, newest first, every second line on a light band.
class CashStatsTable : public QWidget
{
public:
    explicit CashStatsTable(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        // With a fixed vertical policy the layout gives the table exactly the height of sizeHint,
        // so the page scrolls and not the table.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    // The height depends on the number of rows, hence updateGeometry; update is needed as well,
    // because new figures in the same number of rows leave the size as it was.
    void setRows(QList<CashStatsRow> rows)
    {
        rows_ = std::move(rows);
        updateGeometry();
        update();
    }

    QSize sizeHint() const override
    {
        // Three rows give 36 + 3 * 36 + 12 = 156 pixels; without rows the header and the lower
        // margin remain, 48 pixels.
        return {320, kCashStatsHeaderHeight + int(rows_.size()) * kCashStatsRowHeight + 12};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const StandardThemeData theme = standardThemeAt(this);
        const bool dark = ZyContextExtensions::isDarkAt(this);
        const double width = this->width();
        const double column = width / 4;

        QPainterPath header;
        // The shape is 5 pixels taller than the clip set below, so its lower corners are cut away
        // and only the upper ones look round.
        header.addRoundedRect(QRectF(0, 0, width, kCashStatsHeaderHeight + 5), 5, 5);
        painter.save();
        painter.setClipRect(QRectF(0, 0, width, kCashStatsHeaderHeight));
        painter.fillPath(header, dark ? QColor(0, 0, 0, 97) : QColor(0xEE, 0xEE, 0xEE));
        painter.restore();
        QFont bold = font();
        bold.setPixelSize(14);
        bold.setBold(true);
        painter.setFont(bold);
        painter.setPen(ZyContextExtensions::color87(this));
        const QStringList titles {translate(QStringLiteral("日期")), translate(QStringLiteral("收入")),
                                  translate(QStringLiteral("支出")), translate(QStringLiteral("余额"))};
        for (int i = 0; i < 4; ++i) {
            painter.drawText(QRectF(i * column, 0, column, kCashStatsHeaderHeight), Qt::AlignCenter, titles.at(i));
            if (i > 0)
                painter.fillRect(QRectF(i * column, (kCashStatsHeaderHeight - 24) / 2.0, 1, 24), theme.divider);
        }

        QFont body = font();
        body.setPixelSize(12);
        painter.setFont(body);
        // A colour that is not set falls back to the general up or down colour.
        const QColor income = DataCenter::instance().incomeColor().value_or(DataCenter::instance().upColor());
        const QColor payout = DataCenter::instance().payoutColor().value_or(DataCenter::instance().downColor());
        const QColor text = ZyContextExtensions::color87(this);
        // Newest first.
        for (qsizetype shown = 0; shown < rows_.size(); ++shown) {
            const CashStatsRow &row = rows_.at(rows_.size() - 1 - shown);
            const double top = kCashStatsHeaderHeight + shown * kCashStatsRowHeight;
            // The band follows the painted position, not the stored one, so the line under the
            // header stays plain however many rows there are.
            if (shown % 2 == 1)
                painter.fillRect(QRectF(0, top, width, kCashStatsRowHeight),
                                 dark ? QColor(0, 0, 0, 31) : QColor(0xF5, 0xF5, 0xF5));
            const auto cell = [&](int index, const QString &value, const QColor &color) {
                painter.setPen(color);
                painter.drawText(QRectF(index * column, top, column, kCashStatsRowHeight), Qt::AlignCenter, value);
            };
            cell(0, row.date, text);
            // A zero amount becomes a dash in the text colour; the balance column below prints its
            // figure even when it is zero.
            cell(1, NumExtension::isZero(row.income) ? QStringLiteral("-") : NumExtension::formatCurrency(row.income),
                 NumExtension::isZero(row.income) ? text : income);
            cell(2, NumExtension::isZero(row.payout) ? QStringLiteral("-") : NumExtension::formatCurrency(row.payout),
                 NumExtension::isZero(row.payout) ? text : payout);
            cell(3, NumExtension::formatCurrency(row.balance), text);
        }
    }

private:
    QList<CashStatsRow> rows_;
};

} // namespace

QList<SQLNewAssetsAnalyseBean> CashStatsPage::periodsOrToday(QList<SQLNewAssetsAnalyseBean> periods, GroupUnit unit,
                                                             const QDate &today)
{
    if (!periods.isEmpty())
        return periods;
    SQLNewAssetsAnalyseBean empty;
    empty.date = today.toString(dateFormat(unit));
    return {empty};
}

// Each row holds the balance after its own period, which is why the order of the periods matters.
// From 100, a period with 50 in and 20 out gives 130, and a next one with 30 out gives 100.
QList<CashStatsRow> CashStatsPage::tableRows(const QList<SQLNewAssetsAnalyseBean> &periods, double startBalance)
{
    QList<CashStatsRow> rows;
    rows.reserve(periods.size());
    ExactSum running;
    running.add(startBalance);
    for (const SQLNewAssetsAnalyseBean &period : periods) {
        running.add(period.income);
        running.subtract(period.payout);
        rows.append({period.date, period.income, period.payout, running.value()});
    }
    return rows;
}

CashStatsPage::CashStatsPage(const CashBean &cash, QWidget *parent)
    : QWidget(parent)
    , cash_(CashDates::copy(cash))
{
    line_.name = cash_.name;
    setObjectName(QStringLiteral("CashStatsPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(8, 0, 8, 12);
    column->setSpacing(10);
    // The content's fill lies over the background the page paints itself.
    outer->addWidget(new ZyScrollConfiguration(PageKit::plainScroll(inner)));

    ZySlidingControlOptions unitOptions;
    unitOptions.fixedWidth = 48;
    unitOptions.height = 30;
    unitOptions.mini = true;
    units_ = ZySlidingControl::create<int>(
        int(GroupUnit::month), [this](const int &unit) { setUnit(GroupUnit(unit)); },
        {{int(GroupUnit::year), translate(QStringLiteral("年"))},
         {int(GroupUnit::month), translate(QStringLiteral("月"))},
         {int(GroupUnit::day), translate(QStringLiteral("日1"))}},
        unitOptions);
    units_->setObjectName(QStringLiteral("CashStatsUnits"));

    auto *trend = new QWidget;
    auto *trendColumn = new QVBoxLayout(trend);
    trendColumn->setContentsMargins(12, 8, 12, 8);
    trendColumn->addWidget(
        AnalyseBase::buildTitle(new ZyIconView(AppIcon::showChart, 18), translate(QStringLiteral("结余趋势")), units_));
    // rebuildChart picks these pages by index, so the order of adding counts: 0 progress, 1 chart,
    // 2 empty view. The first one added is current from the start.
    chartStack_ = new QStackedWidget;
    // One height for all three pages keeps the table below from jumping when they are swapped.
    chartStack_->setFixedHeight(210);
    chartStack_->addWidget(new ZyProgressIndicator(translate(QStringLiteral("正在分析..."))));
    chartHolder_ = new QWidget;
    auto *holderLayout = new QVBoxLayout(chartHolder_);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    chartStack_->addWidget(chartHolder_);
    chartStack_->addWidget(new EmptyView(EmptyViewOptions {}));
    trendColumn->addWidget(chartStack_);
    column->addWidget(AnalyseBase::buildBox(trend));

    auto *detail = new QWidget;
    auto *detailColumn = new QVBoxLayout(detail);
    detailColumn->setContentsMargins(12, 8, 12, 12);
    detailColumn->addWidget(
        AnalyseBase::buildTitle(new ZyIconView(AppIcon::receipt, 18), translate(QStringLiteral("结余明细"))));
    table_ = new CashStatsTable;
    table_->setObjectName(QStringLiteral("CashStatsTable"));
    detailColumn->addWidget(table_);
    column->addWidget(AnalyseBase::buildBox(detail));
    column->addStretch(1);

    // Connected before the first computation, so that the end of loading reaches rebuildChart.
    connect(&loading_, &ObservableBase::changed, this, [this] { rebuildChart(); });
    calculateLines();
}

// Defined here because the header only declares WatchedQueryBase, and the unique_ptr needs the
// full type to delete it.
CashStatsPage::~CashStatsPage() = default;

void CashStatsPage::setUnit(GroupUnit unit)
{
    // A computation runs to its end before another unit is taken.
    if (loading_.get() && periods_) {
        // Puts the control back on the unit that is still being computed, as the tap may have
        // moved it already.
        units_->setValue(QVariant::fromValue(int(unit_.get())));
        return;
    }
    if (unit == unit_.get())
        return;
    // Set before calculateLines, which reads the unit from here. The control is set too, for calls
    // that did not come from it.
    unit_.set(unit);
    units_->setValue(QVariant::fromValue(int(unit)));
    calculateLines();
}

// Starts a new query for the current unit and makes the readings of earlier ones void. If call 2
// begins before call 1 has delivered, reading 1 finds generation_ at 2 and is dropped.
void CashStatsPage::calculateLines()
{
    loading_.set(true);
    // A base currency that is not found gives an empty unit text; with currencies switched off the
    // text is left alone.
    if (coreSettings().currencyEnable()) {
        const std::optional<CurrencyBean> base = CashManager::instance().currencyOf(CashManager::baseCurrency());
        valueUnitText_ = base ? base->unit : QString();
    }
    const quint64 generation = ++generation_;
    auto stream = CashManager::instance().newAssetsAnalyse(cash_.cid.value_or(0), unit_.get());
    // The first reading is all the page takes.
    stream->listen(this, [this, generation](const QList<SQLNewAssetsAnalyseBean> &periods) {
        // The second test drops later readings of the same query, because showPeriods has cleared
        // loading_ by then.
        if (generation != generation_ || !loading_.get())
            return;
        showPeriods(periods);
        // The query is still calling this listener, so it is released on a later turn of the event
        // loop. The generation is compared again there, or the timer could release the query of a
        // newer call.
        QTimer::singleShot(0, this, [this, generation] {
            if (generation == generation_)
                periods_.reset();
        });
    });
    // Replaces the query of an earlier call. Even if the listener runs inside listen, its timer
    // fires after this assignment and finds the query here.
    periods_ = std::move(stream);
}

void CashStatsPage::showPeriods(QList<SQLNewAssetsAnalyseBean> periods)
{
    periods = periodsOrToday(std::move(periods), unit_.get(), QDate::currentDate());
    const double start = CashBillRepository::startBalance(cash_);
    // Table and chart line get the same start balance, so that both count from the same point.
    rows_ = tableRows(periods, start);
    static_cast<CashStatsTable *>(table_)->setRows(rows_);
    line_ = ZyLine::fromSQLNewAssets(cash_.name, periods, unit_.get(),
                                     QColor::fromRgba(quint32(CashDates::backgroundColor(cash_))), start);
    // Has to stay last: the change runs rebuildChart, which reads line_.
    loading_.set(false);
}

// Shows the stack page that fits the state. A chart is not updated in place: the holder is cleared
// and a new chart put in, so that charts do not pile up.
void CashStatsPage::rebuildChart()
{
    if (loading_.get()) {
        chartStack_->setCurrentIndex(0);
        return;
    }
    if (line_.spots.isEmpty()) {
        chartStack_->setCurrentIndex(2);
        return;
    }
    QLayout *layout = chartHolder_->layout();
    PageKit::clearLayout(layout);
    // Zero counts as positive: spots of 0 and 20 keep this true, 20 and -5 make it false.
    bool allPositive = true;
    for (const ZySpot &spot : line_.spots)
        allPositive = allPositive && spot.value >= 0;
    auto *chart = new SFLineChart({line_}, unit_.get(), valueUnitText_, allPositive);
    chart->setObjectName(QStringLiteral("CashStatsChart"));
    layout->addWidget(chart);
    chartStack_->setCurrentIndex(1);
}

void CashStatsPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ZyContextExtensions::pageBackgroundColor());
}

QCoro::Task<> CashStatsPage::show(QWidget *context, CashBean cash)
{
    // The dialog gets the page without a parent; the coroutine goes on once the dialog's task
    // ends.
    auto *page = new CashStatsPage(cash);
    ZyDialogOptions options;
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    options.title = translateArgs(QStringLiteral("%s · 统计"), {cash.name});
    co_await showZyDialog(context, page, options);
}
