/*
 * Draws a bill trend as bars, straight lines or a smoothed curve, with an average line, axis
 * labels and a selection that leads to the bills behind a point. BillLineSeries turns database
 * rows into one BarItem per day or month, and takeSeries derives from these the scale, average and
 * empty flag that painting and hit testing share. plotRect, xOf and yOf map items to pixels for
 * both, so what is drawn and what is clicked agree. New data must enter through setSeries, which
 * records the displayed values before replacing them so that the change can animate.
 */
#include "features/functions/charts/bill_bar_line_chart.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/date_time_utils.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "features/functions/charts/chart_animation.h"
#include "features/home/analysis/analyse_base.h"
#include "platform/key_value_store.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kLineChartChangeMs = 150;

// The unit is chosen by magnitude while the signed value is what gets divided, so negative
// balances shorten like positive ones: -1500 is formatted as -1.5 with a K.
QString lineChartCompact(double value)
{
    const double magnitude = std::abs(value);
    if (magnitude < 1000)
        return NumExtension::toStringAsFixedWithoutZero(value);
    if (magnitude < 1000000)
        return NumExtension::toStringAsFixedWithoutZero(value / 1000, 1) + QStringLiteral("K");
    if (magnitude < 1000000000)
        return NumExtension::toStringAsFixedWithoutZero(value / 1000000, 1) + QStringLiteral("M");
    return NumExtension::toStringAsFixedWithoutZero(value / 1000000000, 1) + QStringLiteral("B");
}

// Height reserved under the plot for the axis labels: paintEvent starts them 6 px below the plot
// and gives them 16 px, which makes 22.
constexpr double kLineChartLabelBand = 22;

} // namespace

namespace LineChartModes {

// These strings are what gets persisted, and read() compares against them. Changing one makes an
// already stored choice unrecognised, and read() then answers curve.
QString storedForm(LineChartMode mode)
{
    switch (mode) {
    case LineChartMode::bar:
        return QStringLiteral("LineChartMode.bar");
    case LineChartMode::line:
        return QStringLiteral("LineChartMode.line");
    case LineChartMode::curve:
        break;
    }
    return QStringLiteral("LineChartMode.curve");
}

// Accepts two stored shapes: a boolean, where true means curve and false means bar, and the text
// written by store(). The fallback is used just for a value that is neither; a string that matches
// no mode yields curve instead.
LineChartMode read(LineChartMode fallback)
{
    const KeyValueStore::Json stored = KeyValueStore::instance().read(QString::fromLatin1(kStorageKey));
    if (stored.is_boolean())
        return stored.get<bool>() ? LineChartMode::curve : LineChartMode::bar;
    if (!stored.is_string())
        return fallback;
    const QString text = QString::fromStdString(stored.get<std::string>());
    for (LineChartMode mode : {LineChartMode::bar, LineChartMode::line, LineChartMode::curve}) {
        if (text == storedForm(mode))
            return mode;
    }
    return LineChartMode::curve;
}

void store(LineChartMode mode)
{
    KeyValueStore::instance().write(QString::fromLatin1(kStorageKey), storedForm(mode).toStdString());
}

// Cycles bar, line, curve and back to bar.
LineChartMode next(LineChartMode mode)
{
    switch (mode) {
    case LineChartMode::bar:
        return LineChartMode::line;
    case LineChartMode::line:
        return LineChartMode::curve;
    case LineChartMode::curve:
        break;
    }
    return LineChartMode::bar;
}

} // namespace LineChartModes

// In a year chart an item stands for a month, so the month name is shown; in the day-based charts
// the day number is enough.
QString BarItem::tooltip(AnalyseDateUnit unit) const
{
    const QString amount = NumExtension::numCurrencyWithCode(value);
    if (unit == AnalyseDateUnit::Year)
        return formatDateSkeleton(date.date(), QStringLiteral("MMM"), DataCenter::instance().languageCode())
            + QStringLiteral(" ") + amount;
    return translateArgs(QStringLiteral("%s日"), {QString::number(date.date().day())}) + QStringLiteral(" ") + amount;
}

// An empty result means that no value label is drawn for this item. averageLabelRect relies on
// that when it collects the occupied places.
QString BarItem::shortTooltip() const
{
    return NumExtension::isZero(value) ? QString() : lineChartCompact(value);
}

namespace BillLineSeries {

// Builds the full run of slots first and then fills in the rows, so days or months without bills
// still take their place on the axis.
QList<BarItem> seriesData(const QList<SQLIncomeBean> &datas, AnalyseDateUnit unit, int income, const QDateTime &start,
                          const QDateTime &end)
{
    QList<BarItem> items;
    // The All unit has no slots here. The empty list makes takeSeries set empty_, and the widget
    // then paints its no-data text.
    if (!start.isValid() || !end.isValid() || unit == AnalyseDateUnit::All)
        return items;
    const QString language = DataCenter::instance().languageCode();
    const bool byDay = unit != AnalyseDateUnit::Year;
    if (byDay) {
        // The range is [start, end): its last day is the one before end's midnight.
        const QDate lastDay = end.addMSecs(-1).date();
        // Both ends count. From 1 March to 1 April at midnight the last day is 31 March, 30 days
        // after the start, so n is 31.
        const qint64 n = start.date().daysTo(lastDay) + 1;
        for (qint64 i = 0; i < n; ++i) {
            BarItem item;
            item.date = roundDate(start.date().addDays(i));
            if (unit == AnalyseDateUnit::Week)
                item.label = formatDateSkeleton(item.date.date(), QStringLiteral("E"), language);
            else if (i % 4 == 0)
                item.label = translateArgs(QStringLiteral("%s日"), {QString::number(item.date.date().day())});
            items.append(item);
        }
    } else {
        for (int i = 0; i < 12; ++i) {
            BarItem item;
            // The month number may pass 12: with a start in April, i = 9 asks for month 13, so
            // midnightOf has to carry it into the following year.
            item.date = AnalyseBase::midnightOf(start.date().year(), start.date().month() + i, 1);
            item.label = formatDateSkeleton(item.date.date(), QStringLiteral("MMM"), language);
            items.append(item);
        }
    }
    // The key must be spelled exactly like the date text in the rows, which is a full day for day
    // slots and year and month for month slots.
    const QString pattern = byDay ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM");
    for (BarItem &item : items) {
        const QString key = item.date.toString(pattern);
        // The first row with the key wins, so the rows are expected to be grouped already, one per
        // slot; a second row for the same date is not added in.
        const auto row
            = std::find_if(datas.begin(), datas.end(), [&key](const SQLIncomeBean &r) { return r.date == key; });
        if (row == datas.end())
            continue;
        // 1 selects income and 2 payout; any other number gives the balance, which can be negative
        // and is why the chart handles values below zero.
        item.value = income == 1 ? row->income : (income == 2 ? row->payout : row->income - row->payout);
    }
    return items;
}

// Gives the divisor for the average, counted in months, days or years depending on the unit. Zero
// means there is no average, and takeSeries then leaves average_ unset.
int avgDays(AnalyseDateUnit unit, const QDateTime &start, const QDateTime &end, const QDateTime &now)
{
    if (!start.isValid())
        return 0;
    switch (unit) {
    case AnalyseDateUnit::Year:
        // In the current year just the months begun so far count, so in March the sum is divided
        // by 3; any other year is divided by 12.
        return start.date().year() != now.date().year() ? 12 : now.date().month();
    case AnalyseDateUnit::Quarter:
    case AnalyseDateUnit::Month:
    case AnalyseDateUnit::Week: {
        if (!end.isValid())
            return 0;
        // The items are days: the days elapsed since the start, today
        // included, while the range holds today; all of its days otherwise.
        if (now >= start && now < end)
            return int(start.date().daysTo(now.date())) + 1;
        return int(start.date().daysTo(end.addMSecs(-1).date())) + 1;
    }
    case AnalyseDateUnit::All:
        // Both the first and the current year count: a start in 2020 seen in 2024 gives 5.
        return now.date().year() - start.date().year() + 1;
    }
    return 0;
}

// Opens the next narrower period: a year item leads to one month, an All item to one year, and a
// day item to that single day. The ranges exclude their end, so each one stops at the midnight
// that begins the following period.
AnalyseBillListArgs drillDown(AnalyseDateUnit unit, const QDateTime &date, const BillQueryFilter &filter, int income)
{
    AnalyseBillListArgs args;
    const QDate day = date.date();
    BillDateRange range;
    if (unit == AnalyseDateUnit::Year) {
        args.unit = AnalyseDateUnit::Month;
        range = {AnalyseBase::midnightOf(day.year(), day.month(), 1),
                 AnalyseBase::midnightOf(day.year(), day.month() + 1, 1)};
    } else if (unit == AnalyseDateUnit::All) {
        args.unit = AnalyseDateUnit::Year;
        range = {AnalyseBase::midnightOf(day.year(), 1, 1), AnalyseBase::midnightOf(day.year() + 1, 1, 1)};
    } else {
        args.unit = AnalyseDateUnit::All;
        range = {roundDate(day), roundDate(day.addDays(1))};
    }
    // Starting from a fresh filter, just the conditions listed here carry over. The chart's own
    // range and income kind do not leak into the list and are set below to match the chosen item.
    BillQueryFilter next;
    next.bids = filter.bids;
    next.cids = filter.cids;
    next.memberIds = filter.memberIds;
    next.tagIds = filter.tagIds;
    next.payerMids = filter.payerMids;
    next.contactIds = filter.contactIds;
    next.merchantIds = filter.merchantIds;
    next.tids = filter.tids;
    // The balance is no kind of its own: its bills are all kinds.
    if (income == 1 || income == 2)
        next.income = income;
    next.range = range;
    next.includeSubType = filter.tids.isEmpty();
    next.chartIncomeList = false;
    args.sourceType = SourceType::All;
    args.filter = next;
    // Each branch above fills both ends of the range, which is what allows them to be dereferenced
    // here.
    args.key = QStringLiteral("bar-line-%1-%2-%3-%4")
                   .arg(analyseDateUnitName(args.unit))
                   .arg(range.start->toMSecsSinceEpoch())
                   .arg(range.end->toMSecsSinceEpoch())
                   .arg(income);
    return args;
}

} // namespace BillLineSeries

BillLineChart::BillLineChart(QList<SQLIncomeBean> datas, BillQueryFilter filter, AnalyseDateUnit unit, int income,
                             QDateTime start, QDateTime end, LineChartMode mode, QWidget *parent)
    : QWidget(parent)
    , filter_(std::move(filter))
    , unit_(unit)
    , income_(income)
    , start_(start)
    , mode_(mode)
    , changeAnimation_(ChartAnimation::make(this, kLineChartChangeMs))
{
    takeSeries(datas, start, end);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends move events only while a button is held, and the pointing hand in
    // mouseMoveEvent would not appear on hover.
    setMouseTracking(true);
    setMinimumHeight(120);
}

// Recomputes everything derived from the items in one go, so items_, empty_, the extremes and the
// average always belong to the same data. It reads unit_ and income_, which must be set before the
// call.
void BillLineChart::takeSeries(const QList<SQLIncomeBean> &datas, const QDateTime &start, const QDateTime &end)
{
    start_ = start;
    items_ = BillLineSeries::seriesData(datas, unit_, income_, start, end);
    // all_of is true for an empty list as well, so empty_ covers both no items and nothing but
    // zeros. Later code relies on a false empty_ to mean at least one item.
    empty_ = std::all_of(items_.begin(), items_.end(),
                         [](const BarItem &item) { return NumExtension::isZero(item.value); });
    double sum = 0;
    // The extremes start at zero, so the scale always contains the zero line: with values from 20
    // to 80 it still runs from 0 to 80.
    maximum_ = 0;
    minimum_ = 0;
    for (const BarItem &item : std::as_const(items_)) {
        maximum_ = std::max(maximum_, item.value);
        minimum_ = std::min(minimum_, item.value);
        sum += item.value;
    }
    const int d = BillLineSeries::avgDays(unit_, start, end, DateTimeUtils::now());
    average_ = d > 0 ? std::optional<double>(sum / d) : std::nullopt;
    // A shorter series can leave the selection past the end: index 30 of a 31-day month does not
    // exist in a 30-day one, and paintEvent would read beyond the list.
    if (selected_ && *selected_ >= items_.size())
        selected_.reset();
}

void BillLineChart::setSeries(const QList<SQLIncomeBean> &datas, const BillQueryFilter &filter, const QDateTime &start,
                              const QDateTime &end)
{
    filter_ = filter;
    // The displayed values are gathered in a separate list because shownValue still reads
    // fromValues_ during the loop. This has to happen before takeSeries replaces items_; a change
    // that arrives mid-animation then continues from the heights on screen.
    QList<double> from;
    for (int i = 0; i < items_.size(); ++i)
        from.append(shownValue(i));
    fromValues_ = from;
    takeSeries(datas, start, end);
    ChartAnimation::restart(changeAnimation_);
    update();
}

// Blends from the value shown before the last change to the current one. An index the older series
// did not have starts from 0, and once the animation has ended the exact value is returned.
double BillLineChart::shownValue(int index) const
{
    const double to = items_.at(index).value;
    const double t = ChartAnimation::progress(changeAnimation_);
    return t >= 1 ? to : ChartAnimation::between(fromValues_.value(index, 0), to, t);
}

QSize BillLineChart::sizeHint() const
{
    return QSize(400, 220);
}

QColor BillLineChart::lineColor() const
{
    // The colours as stored: the dark rule of the amounts would draw the
    // trend in the body text colour.
    const AppSetting &setting = DataCenter::instance().profile().get().app_setting;
    if (income_ == 1)
        return setting.incomeColor;
    if (income_ == 2)
        return setting.payoutColor;
    return ZyContextExtensions::tintColor(this);
}

// The line modes take more room at the top for the text above the maximum marker. At 400 by 220
// the plot is 376 by 182 for bars and 360 by 172 for lines; a tiny widget gives zero size, never a
// negative one.
QRectF BillLineChart::plotRect() const
{
    const bool bars = mode_ == LineChartMode::bar;
    const double side = bars ? 12 : 20;
    const double top = bars ? 16 : 10 + 16;
    return QRectF(side, top, std::max(0.0, width() - 2 * side), std::max(0.0, height() - top - kLineChartLabelBand));
}

// Bars sit in the middle of equal slots, while line points run from edge to edge. Seven items on
// 350 px put the first bar's centre 25 px in; seven points on 360 px lie 60 px apart. A single
// point is centred, which also avoids dividing by n - 1 = 0.
double BillLineChart::xOf(int index) const
{
    const QRectF plot = plotRect();
    const qsizetype n = items_.size();
    if (n == 0)
        return plot.left();
    if (mode_ == LineChartMode::bar)
        return plot.left() + plot.width() * (index + 0.5) / double(n);
    return n == 1 ? plot.center().x() : plot.left() + plot.width() * index / double(n - 1);
}

// Week bars fill two thirds of their slot; the others leave a fixed gap. The floor of 1 keeps
// dense charts visible: 92 days on 300 px leave 3.26 - 3 = 0.26 px, which is raised to 1.
double BillLineChart::barWidth(const QRectF &plot) const
{
    const qsizetype n = std::max<qsizetype>(1, items_.size());
    double width = 0;
    if (unit_ == AnalyseDateUnit::Week)
        width = plot.width() / (1.5 * n);
    else if (unit_ == AnalyseDateUnit::Year)
        width = plot.width() / n - 5;
    else
        width = plot.width() / n - 3;
    return std::max(1.0, width);
}

// When this holds, the values stand above the bars permanently, and paintEvent marks the selection
// with bold text instead of a tooltip box.
bool BillLineChart::showsEveryValue() const
{
    return mode_ == LineChartMode::bar && (unit_ == AnalyseDateUnit::Year || unit_ == AnalyseDateUnit::Week);
}

QRectF BillLineChart::valueLabelRect(int index, const QRectF &plot) const
{
    // For a negative item the label goes above the zero line rather than into the bar. The final
    // value is used, not the animated one, so the label stays still while the bar moves.
    const double y = yOf(std::max(0.0, items_.at(index).value), plot);
    return QRectF(xOf(index) - 30, y - 14, 60, 12);
}

// Gives the bar at its current animated height, for painting and for placing the average label. An
// empty rectangle means there is no bar: another mode, an index out of range or a zero value.
QRectF BillLineChart::barRect(int index) const
{
    if (mode_ != LineChartMode::bar || index < 0 || index >= items_.size())
        return {};
    const double value = shownValue(index);
    if (NumExtension::isZero(value))
        return {};
    const QRectF plot = plotRect();
    const double width = barWidth(plot);
    const double zero = yOf(0, plot);
    const double top = yOf(value, plot);
    // Pixel y grows downwards, so the smaller of the two is the upper edge: a positive bar rises
    // from the zero line and a negative one hangs from it.
    return QRectF(xOf(index) - width / 2, std::min(zero, top), width, std::abs(zero - top));
}

QString BillLineChart::averageLabelText() const
{
    return translateArgs(QStringLiteral("均值:%s"), {NumExtension::numCurrencyWithCode(average_.value_or(0))});
}

std::optional<QRectF> BillLineChart::averageLabelRect() const
{
    if (!average_ || empty_)
        return std::nullopt;
    const QRectF plot = plotRect();
    const double y = yOf(*average_, plot);
    QFont small = font();
    small.setPixelSize(10);
    const double textWidth = QFontMetricsF(small).horizontalAdvance(averageLabelText()) + 2;
    const double labelHeight = 12;
    // At the line's top right, as the lines draw it.
    const QRectF preferred(plot.right() - textWidth, y - labelHeight - 2, textWidth, labelHeight);
    if (mode_ != LineChartMode::bar)
        return preferred;
    // Bars stand under the label's place: look along the line, above it and
    // then below it, for a place that no bar or value label takes.
    QList<QRectF> taken;
    for (int i = 0; i < items_.size(); ++i) {
        const QRectF bar = barRect(i);
        if (!bar.isEmpty())
            taken.append(bar);
        if (showsEveryValue() && !items_.at(i).shortTooltip().isEmpty())
            taken.append(valueLabelRect(i, plot));
    }
    const auto isFree = [&taken](const QRectF &place) {
        return std::none_of(taken.cbegin(), taken.cend(), [&place](const QRectF &r) { return r.intersects(place); });
    };
    // Each row is searched from right to left in steps of a quarter of the text width, at least 4
    // px, so the free place nearest the right end wins.
    const double step = std::max(4.0, textWidth / 4);
    // With the line at y = 50, the first row spans 36 to 48 and the second 52 to 64. A row that
    // would leave the widget is skipped.
    for (const double top : {y - labelHeight - 2, y + 2}) {
        if (top < 0 || top + labelHeight > height())
            continue;
        for (double left = plot.right() - textWidth; left >= plot.left() - 0.5; left -= step) {
            const QRectF place(left, top, textWidth, labelHeight);
            if (isFree(place))
                return place;
        }
    }
    // Every place is taken, so the label overlaps something at the usual spot instead of
    // disappearing.
    return preferred;
}

// Maps linearly from minimum_ at the bottom to maximum_ at the top. With -100 to 300 on 200 px,
// zero lies 100 / 400 * 200 = 50 px above the bottom. The early return covers a span of zero,
// which would otherwise divide by zero.
double BillLineChart::yOf(double value, const QRectF &plot) const
{
    const double span = maximum_ - minimum_;
    if (span <= 0)
        return plot.bottom();
    return plot.bottom() - (value - minimum_) / span * plot.height();
}

// Finds the item nearest to x, ignoring the height of the click. Nothing is returned when the
// nearest one is out of reach.
std::optional<int> BillLineChart::indexAtX(double x) const
{
    if (items_.isEmpty() || empty_)
        return std::nullopt;
    const QRectF plot = plotRect();
    const qsizetype n = items_.size();
    double reach = 10;
    if (mode_ == LineChartMode::bar) {
        const double slot = plot.width() / double(n);
        // Half a slot plus 4 px leaves no dead gap between bars: a 50 px slot reaches 29 px either
        // way. Where two reaches overlap, the smaller distance decides.
        reach = slot / 2 + 4;
    }
    std::optional<int> best;
    double bestDistance = reach;
    for (int i = 0; i < n; ++i) {
        const double distance = std::abs(xOf(i) - x);
        if (distance <= bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

void BillLineChart::openItem(int index)
{
    AnalyseBillListPage::open(this, BillLineSeries::drillDown(unit_, items_.at(index).date, filter_, income_));
}

// The first tap on an item selects it and a second tap on the same item opens its bills. A tap
// that hits nothing keeps the current selection.
void BillLineChart::tapAtX(double x)
{
    const std::optional<int> index = indexAtX(x);
    if (!index)
        return;
    if (selected_ == index) {
        openItem(*index);
        return;
    }
    selected_ = index;
    update();
}

// The index is not checked here, and paintEvent passes it to items_.at, so callers must give one
// within the series or nullopt.
void BillLineChart::selectIndex(std::optional<int> index)
{
    selected_ = index;
    update();
}

void BillLineChart::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        tapAtX(event->position().x());
    QWidget::mouseReleaseEvent(event);
}

void BillLineChart::mouseMoveEvent(QMouseEvent *event)
{
    if (mode_ != LineChartMode::bar)
        setCursor(indexAtX(event->position().x()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void BillLineChart::keyPressEvent(QKeyEvent *event)
{
    if (items_.isEmpty() || empty_)
        return QWidget::keyPressEvent(event);
    const int last = int(items_.size()) - 1;
    switch (event->key()) {
    case Qt::Key_Left:
        // With nothing selected, Left begins at the last item (last + 1 - 1) and Right at the
        // first (-1 + 1). At either end the selection stops instead of wrapping round.
        selectIndex(std::max(0, selected_.value_or(last + 1) - 1));
        return;
    case Qt::Key_Right:
        selectIndex(std::min(last, selected_.value_or(-1) + 1));
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (selected_)
            openItem(*selected_);
        return;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

// Paints from back to front: the series, the average line, the axis labels, the values and finally
// the selection with its tooltip, which must lie over the rest. The early return for empty_ also
// guarantees that points.first() below has an element.
void BillLineChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor faint = ZyContextExtensions::color54(this);
    const QColor marker = ZyContextExtensions::color38(this);
    if (empty_) {
        QFont font = this->font();
        font.setPixelSize(13);
        painter.setFont(font);
        painter.setPen(faint);
        painter.drawText(rect(), Qt::AlignCenter, translate(QStringLiteral("暂无数据")));
        return;
    }
    const QRectF plot = plotRect();
    const QColor color = lineColor();
    const qsizetype n = items_.size();
    const bool bars = mode_ == LineChartMode::bar;
    QFont small = this->font();
    small.setPixelSize(10);
    QFont labelFont = this->font();
    labelFont.setPixelSize(bars ? 12 : 10);

    const double barWidth = this->barWidth(plot);

    if (bars) {
        // Grey 200 at half strength on a light card; on a dark card that grey
        // glares, so a faint light shade stands in for it.
        const QColor background
            = AppTheme::instance().installed().dark ? QColor(255, 255, 255, 14) : QColor(0xEE, 0xEE, 0xEE, 128);
        for (int i = 0; i < n; ++i) {
            const double x = xOf(i);
            painter.fillRect(
                QRectF(x - barWidth / 2, yOf(maximum_, plot), barWidth, yOf(minimum_, plot) - yOf(maximum_, plot)),
                background);
        }
        for (int i = 0; i < n; ++i) {
            const double value = shownValue(i);
            const QRectF bar = barRect(i);
            if (bar.isEmpty())
                continue;
            QPainterPath path;
            // The radius never exceeds the bar's height, so a bar 2 px high gets at most 2 and the
            // square part added below cannot become negative in height.
            const double r = std::min({4.0, barWidth / 2, bar.height()});
            path.addRoundedRect(bar, r, r);
            // Only the outer end is rounded.
            path.addRect(value >= 0 ? bar.adjusted(0, r, 0, 0) : bar.adjusted(0, 0, 0, -r));
            // The rounded and the square shape overlap. The default odd-even rule would leave that
            // overlap unfilled.
            path.setFillRule(Qt::WindingFill);
            QColor fill = color;
            if (selected_ != i)
                fill.setAlphaF(0.5);
            painter.fillPath(path.simplified(), fill);
        }
        painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
        painter.drawLine(QPointF(plot.left(), yOf(0, plot)), QPointF(plot.right(), yOf(0, plot)));
    } else {
        QList<QPointF> points;
        for (int i = 0; i < n; ++i)
            points.append(QPointF(xOf(i), yOf(shownValue(i), plot)));
        QPainterPath line;
        line.moveTo(points.first());
        for (int i = 1; i < n; ++i) {
            if (mode_ == LineChartMode::line) {
                line.lineTo(points.at(i));
                continue;
            }
            // A smoothed curve that never overshoots its points.
            const QPointF p0 = points.at(i - 1);
            const QPointF p1 = points.at(i);
            // Both control points keep the y of their own end, so the curve is level at each point
            // and stays between the two values. Points 60 px apart put the controls 21 px in.
            const double dx = (p1.x() - p0.x()) * 0.35;
            line.cubicTo(QPointF(p0.x() + dx, p0.y()), QPointF(p1.x() - dx, p1.y()), p1);
        }
        QPainterPath area = line;
        const double zero = yOf(0, plot);
        // The area closes on the zero line, not on the plot's bottom. When values lie on both
        // sides of zero, the part below it takes the gradient's last colour, which is fully
        // transparent.
        area.lineTo(points.last().x(), zero);
        area.lineTo(points.first().x(), zero);
        area.closeSubpath();
        QLinearGradient gradient(0, plot.top(), 0, zero);
        QColor top = color;
        top.setAlphaF(0.5);
        gradient.setColorAt(0, top);
        gradient.setColorAt(1, QColor(color.red(), color.green(), color.blue(), 0));
        painter.fillPath(area, gradient);
        painter.setPen(QPen(color, mode_ == LineChartMode::curve ? 1.5 : 1, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(line);
        if (mode_ == LineChartMode::line) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            for (const QPointF &point : std::as_const(points))
                painter.drawEllipse(point, 3, 3);
        }
        painter.setPen(QPen(marker, 1));
        painter.drawLine(plot.bottomLeft(), plot.bottomRight());
        // The extremes as dashed markers.
        QPen dashed(marker, 0, Qt::CustomDashLine);
        dashed.setDashPattern({4, 2});
        painter.setFont(small);
        // Because the extremes include zero, a series of positive values shows its minimum marker
        // as 0 on the bottom line.
        for (const auto &[value, title] :
             {std::pair {maximum_, QStringLiteral("最大值:%s")}, std::pair {minimum_, QStringLiteral("最小值:%s")}}) {
            const double y = yOf(value, plot);
            painter.setPen(dashed);
            painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
            painter.setPen(marker);
            painter.drawText(QRectF(plot.left(), y - 14, plot.width(), 12), Qt::AlignLeft | Qt::AlignBottom,
                             translateArgs(title, {NumExtension::numCurrencyWithCode(value)}));
        }
    }

    if (average_) {
        QPen dashed(marker, 1, Qt::CustomDashLine);
        dashed.setDashPattern({4, 2});
        painter.setPen(dashed);
        const double y = yOf(*average_, plot);
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setFont(small);
        painter.setPen(marker);
        if (const std::optional<QRectF> label = averageLabelRect())
            painter.drawText(*label, Qt::AlignRight | Qt::AlignVCenter, averageLabelText());
    }

    painter.setFont(labelFont);
    painter.setPen(faint);
    for (int i = 0; i < n; ++i) {
        const QString &label = items_.at(i).label;
        if (label.isEmpty())
            continue;
        painter.drawText(QRectF(xOf(i) - 30, plot.bottom() + 6, 60, 16), Qt::AlignHCenter | Qt::AlignTop, label);
    }

    const bool everyValue = showsEveryValue();
    if (everyValue) {
        for (int i = 0; i < n; ++i) {
            QFont font = small;
            font.setBold(selected_ == i);
            painter.setFont(font);
            painter.setPen(color);
            painter.drawText(valueLabelRect(i, plot), Qt::AlignHCenter | Qt::AlignBottom,
                             items_.at(i).shortTooltip());
        }
    }
    if (!selected_ || everyValue)
        return;
    const int index = *selected_;
    // Marker and tooltip use the final value, so during an animation they already stand where the
    // line or bar will arrive.
    const QPointF point(xOf(index), yOf(items_.at(index).value, plot));
    if (!bars) {
        QPen indicator(QColor(0, 0, 0, 97), 1, Qt::CustomDashLine);
        indicator.setDashPattern({4, 2});
        painter.setPen(indicator);
        painter.drawLine(QPointF(point.x(), plot.top()), QPointF(point.x(), plot.bottom()));
        painter.setPen(QPen(Qt::white, 1));
        painter.setBrush(color);
        painter.drawEllipse(point, 5, 5);
    }
    QFont boxFont = this->font();
    boxFont.setPixelSize(12);
    const QString text = items_.at(index).tooltip(unit_) + QStringLiteral(" >");
    const QFontMetricsF metrics(boxFont);
    // The 16 px are 8 px of padding on each side. A text of 130 px would need 146, so the box
    // stops at 120 and the text is elided to 104.
    const double boxWidth = std::min(120.0, metrics.horizontalAdvance(text) + 16);
    const double boxHeight = metrics.height() + (bars ? 12 : 8);
    // std::clamp requires its upper bound not to be below the lower one, hence the inner max for a
    // widget narrower than the box.
    double left = std::clamp(point.x() - boxWidth / 2, 0.0, std::max(0.0, width() - boxWidth));
    // The box stands above the value or the zero line, whichever is higher, so it does not cover a
    // negative bar's top; near the upper edge it is held inside the widget.
    double top = std::max(0.0, std::min(point.y(), yOf(0, plot)) - boxHeight - (bars ? 8 : 16));
    const QRectF box(left, top, boxWidth, boxHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(bars ? ZyContextExtensions::tintColor(this) : QColor(81, 81, 81));
    painter.drawRoundedRect(box, 4, 4);
    painter.setFont(boxFont);
    painter.setPen(bars ? ZyContextExtensions::blackOrWhiteOnTintColor(this) : QColor(Qt::white));
    painter.drawText(box.adjusted(8, bars ? 8 : 4, -8, -4), Qt::AlignCenter,
                     metrics.elidedText(text, Qt::ElideRight, boxWidth - 16));
}
