// The charts of the charts page: the ring with its outside labels (touched
// slice, thin slices, the empty ring), the trend in its three modes with a
// selected period and the average line, and the date chart with two lines,
// its legend and the value box.
#include "gallery.h"

#include "features/functions/charts/bill_bar_line_chart.h"
#include "features/functions/charts/sf_line_chart.h"
#include "features/functions/charts/zy_pie_chart.h"

#include <QEvent>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// Turns fixed sample numbers into pie, trend and date charts and registers them with the gallery
// in three samples. Small builders first convert the numbers into the charts' own item, row and
// line types. A second layer creates the chart, fixes its size and only then taps, selects or
// shows a value, since a position has meaning only in a chart of known size. The date chart also
// needs its opening animation brought to its end, which GalleryAppearFinisher does once the chart
// is shown. Trend and date charts use fixed days of 2024, so their data doesn't depend on the
// current day.
PieChartItem galleryPieItem(qint64 id, const QString &name, double value)
{
    PieChartItem item;
    item.id = id;
    item.name = name;
    item.value = value;
    return item;
}

QList<PieChartItem> galleryPieItems(const QList<std::pair<QString, double>> &slices)
{
    QList<PieChartItem> items;
    // The sum has to be complete before any share can be worked out, hence two passes over the
    // slices. Each share is a fraction of 1: 420 out of 5020 gives about 0.084. An empty list
    // never reaches the division, but a list with slices needs a total above zero.
    double total = 0;
    for (const auto &[name, value] : slices)
        total += value;
    // Ids count up from 1 in the order of the slices.
    qint64 id = 1;
    for (const auto &[name, value] : slices) {
        PieChartItem item = galleryPieItem(id++, name, value);
        item.percentage = value / total;
        items.append(item);
    }
    return items;
}

ZyPieChart *galleryPie(QList<PieChartItem> items, std::optional<QPointF> tap = std::nullopt)
{
    // The chart expects a tap handler; an empty one lets a slice be touched without leading
    // anywhere.
    auto *pie = new ZyPieChart(std::move(items), true, [](int, const PieChartItem &) {});
    // Wide enough for labels of 100 on both sides, as in a page column.
    pie->setFixedSize(420, 220);
    // The tap is given relative to the ring's top left corner, not the widget's, so it stays on
    // the same slice when the space for labels changes. The size must be fixed beforehand, because
    // chartRect is read here.
    if (tap)
        pie->tapAt(pie->chartRect().topLeft() + *tap);
    return pie;
}

SQLIncomeBean galleryIncomeRow(const QDate &day, double income, double payout)
{
    SQLIncomeBean row;
    // The row carries its day as text in the form 2024-06-03, not as a date.
    row.date = day.toString(QStringLiteral("yyyy-MM-dd"));
    row.income = income;
    row.payout = payout;
    return row;
}

BillLineChart *galleryTrend(LineChartMode mode, std::optional<int> selected)
{
    // 3 June 2024 is a Monday, and the seven payouts fill the week up to Sunday. Index 0 is thus
    // Monday with 120 and index 3 is Thursday with 260, as the captions say.
    const QDate monday(2024, 6, 3);
    const QList<double> payouts = {120, 35.5, 0, 260, 80, 18, 142};
    QList<SQLIncomeBean> rows;
    for (int i = 0; i < payouts.size(); ++i)
        rows.append(galleryIncomeRow(monday.addDays(i), 0, payouts.at(i)));
    // The period is passed as two starts of day, 3 June and 10 June, so the second one is the
    // Monday after the last row.
    auto *chart = new BillLineChart(rows, {}, AnalyseDateUnit::Week, 2, monday.startOfDay(),
                                    monday.addDays(7).startOfDay(), mode);
    chart->setFixedSize(360, 220);
    chart->selectIndex(selected);
    return chart;
}

// The page shows the gallery before it takes the picture: the date chart's
// series would still lie on the axis, so they are put at their end.
class GalleryAppearFinisher : public QObject
{
public:
    // The chart is the parent and deletes this object with itself, so the creator need not keep
    // the pointer.
    explicit GalleryAppearFinisher(SFLineChart *chart)
        : QObject(chart)
    {
        chart->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A filter sees the event before the chart does, and an animation started by the chart's
        // own show handling could undo a jump made here. The jump is therefore queued and runs
        // once control is back in the event loop. With the chart as its context object, the call
        // is dropped if the chart is destroyed first.
        if (event->type() == QEvent::Show) {
            // The cast holds because the constructor takes an SFLineChart and installs the filter
            // on that object alone.
            auto *chart = static_cast<SFLineChart *>(watched);
            QMetaObject::invokeMethod(
                chart,
                [chart] {
                    QVariantAnimation *appear = chart->appearAnimation();
                    // Setting the time to the full duration puts the animation on its final values
                    // at once.
                    appear->setCurrentTime(appear->duration());
                },
                Qt::QueuedConnection);
        }
        // Returning false passes the event on, so the chart still handles its own show.
        return false;
    }
};

SFLineChart *galleryDateChart(QList<ZyLine> lines, int width, std::optional<double> trackballX)
{
    auto *chart = new SFLineChart(std::move(lines), GroupUnit::month, QStringLiteral("¥"), false);
    chart->setFixedSize(width, 240);
    new GalleryAppearFinisher(chart);
    // The value box is asked for after the size is fixed, as its x position refers to the sized
    // chart: 200 in a chart 360 wide.
    if (trackballX)
        chart->showTrackballAt(*trackballX);
    return chart;
}

ZyLine galleryLine(const QString &name, std::optional<QColor> color, const QList<double> &values)
{
    ZyLine line;
    line.name = name;
    line.color = color;
    const QDate first(2024, 1, 1);
    // Value i belongs to the first day of the month i months after January 2024, so six values run
    // from 1 January to 1 June. An empty list gives a line without points.
    for (int i = 0; i < values.size(); ++i)
        line.spots.append({first.addMonths(i).startOfDay(), values.at(i)});
    return line;
}

// All three registrations run while this constant is initialised. The charts themselves are made
// in the inner lambdas, since widgets need a QApplication.
const bool chartsRegistered = [] {
    GalleryRegistration(QStringLiteral("charts"), QStringLiteral("Pie, 200 by 200 ring with outside labels"), [] {
        const QList<PieChartItem> spread = galleryPieItems({{QStringLiteral("餐饮"), 1260},
                                                            {QStringLiteral("交通"), 420},
                                                            {QStringLiteral("购物"), 880},
                                                            {QStringLiteral("居住 Rent"), 2300},
                                                            {QStringLiteral("娱乐"), 160}});
        QList<std::pair<QString, double>> many;
        // The twelve slices fall from 1000 over 500 and 333.3 down to 83.3. With the extra slice
        // of 8 the total is about 3111, so that last one has a share of roughly 0.26 percent, thin
        // enough to show a slice without a label.
        for (int i = 0; i < 12; ++i)
            many.append({QStringLiteral("分类%1").arg(i + 1), 1000.0 / (i + 1)});
        many.append({QStringLiteral("零碎"), 8});
        auto *pies = new QWidget;
        auto *grid = new QVBoxLayout(pies);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->addWidget(
            galleryRow({{QStringLiteral("five slices"), galleryPie(spread)},
                        {QStringLiteral("touched slice, 4 thicker"), galleryPie(spread, QPointF(178, 100))}}));
        grid->addWidget(
            galleryRow({{QStringLiteral("thirteen slices, a thin one unlabelled"), galleryPie(galleryPieItems(many))},
                        {QStringLiteral("no data"), galleryPie({})}}));
        return pies;
    });
    GalleryRegistration(QStringLiteral("charts"), QStringLiteral("Trend of a week: bar, line, curve"), [] {
        return galleryRow({{QStringLiteral("bar, Thursday selected"), galleryTrend(LineChartMode::bar, 3)},
                           {QStringLiteral("line"), galleryTrend(LineChartMode::line, std::nullopt)},
                           {QStringLiteral("curve, Monday selected"), galleryTrend(LineChartMode::curve, 0)}});
    });
    GalleryRegistration(QStringLiteral("charts"), QStringLiteral("Date chart: splines, legend, value box"), [] {
        const ZyLine cash
            = galleryLine(QStringLiteral("现金"), QColor(0xFF229D89), {1200, 1350, 900, 1500, 1720, 1600});
        const ZyLine card
            = galleryLine(QStringLiteral("信用卡 Visa"), QColor(0xFFFF5051), {300, 820, 640, 410, 980, 1100});
        const ZyLine single = galleryLine(QStringLiteral("总资产"), std::nullopt, {800, 950, 1020, 990, 1300, 1410});
        QList<ZyLine> crowded;
        // Hues go from 0 to 275 in steps of 55 and stay below the 360 at which they would leave
        // the valid range. The values grow with the index to keep the lines apart: the first runs
        // 100, 240, 270 and the second 200, 360, 360.
        for (int i = 0; i < 6; ++i)
            crowded.append(galleryLine(QStringLiteral("招商银行储蓄卡 %1").arg(i + 1),
                                       QColor::fromHsv(i * 55, 180, 220),
                                       {100.0 * (i + 1), 120.0 * (i + 2), 90.0 * (i + 3)}));
        return galleryRow(
            {{QStringLiteral("one line, no legend"), galleryDateChart({single}, 320, std::nullopt)},
             {QStringLiteral("two lines, value box"), galleryDateChart({cash, card}, 360, 200.0)},
             {QStringLiteral("six lines, legend scrolls"), galleryDateChart(crowded, 320, std::nullopt)}});
    });
    return true;
}();

} // namespace
