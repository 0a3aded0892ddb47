// The charts page's overview (its period list and trend) and the drill-down
// page over the gallery's bills: a page of all bills of the month with its
// trend, and a category page with its pie and legend.
#include "gallery.h"
#include "gallery_bill_database.h"

#include "core/managers/bill_type_manager.h"
#include "features/functions/charts/echarts.h"
#include "features/home/analysis/analyse_bill_list_page.h"
#include "platform/web_view.h"
#include "features/home/analysis/analyse_income_bar_chart.h"
#include "features/home/analysis/analyse_income_list.h"
#include "features/functions/charts/bill_bar_line_chart.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QLabel>
#include <QPixmap>
#include <QDeadlineTimer>
#include <QVBoxLayout>

namespace {

// The bounds run from midnight on 1 October to midnight on 1 November, so the last day is covered
// in full. A fixed month keeps the samples independent of today's date. Callers get their own copy
// and narrow it further.
BillQueryFilter galleryMonth()
{
    BillQueryFilter filter;
    filter.bids = {kGalleryBillBook};
    filter.range = BillDateRange {QDateTime(QDate(2025, 10, 1), QTime(0, 0)), QDateTime(QDate(2025, 11, 1), QTime(0, 0))};
    return filter;
}

// Runs the event loop until ready() holds, or for five seconds at most. It returns the same way in
// both cases, so callers must cope with data that has not arrived. The eight extra turns let work
// that was queued along with the data, such as layout and repainting, take place before the
// picture is made.
void settle(const std::function<bool()> &ready)
{
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired() && !ready())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    for (int turn = 0; turn < 8; ++turn)
        QApplication::processEvents();
}

QWidget *drillWindow(AnalyseBillListArgs args, bool pie)
{
    // Has to come before the page is built, because the page reads its bills from this database.
    prepareGalleryBillDatabase();
    auto *window = new QWidget;
    window->setFixedSize(460, 760);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *page = new AnalyseBillListPage(std::move(args), window);
    layout->addWidget(page);
    // Must be set before show(): the window then counts as visible and is laid out, but does not
    // appear on the screen.
    window->setAttribute(Qt::WA_DontShowOnScreen);
    window->show();
    // Waits for the trend and the bills, since either may arrive first.
    settle([page] { return !page->trendRows().isEmpty() && page->repository().length() > 0; });
    if (pie) {
        page->setShowPie(true);
        // The pie has items of its own, so switching to it needs a second wait.
        settle([page] { return !page->pieItems().isEmpty(); });
    }
    return window;
}

const GalleryRegistration drillDown(QStringLiteral("drill_down"), QStringLiteral("AnalyseBillListPage, 460 wide"), [] {
    AnalyseBillListArgs all;
    all.unit = AnalyseDateUnit::Month;
    all.filter = galleryMonth();
    all.filter.income = 2;
    AnalyseBillListArgs type;
    const QList<BillTypeBean> expenses = BillTypeManager::instance().usefulTypesOfIncome(2);
    type.sourceType = SourceType::BillType;
    // Falls back to 0 both when there is no expense category and when the first one has no id.
    type.id = expenses.isEmpty() ? 0 : expenses.first().tid.value_or(0);
    type.unit = AnalyseDateUnit::Month;
    type.filter = galleryMonth();
    type.filter.tids = {type.id};
    AnalyseBillListArgs pie = all;
    pie.sourceType = SourceType::Tag;
    pie.filter.income = 2;
    return galleryRow({
        {QStringLiteral("bills of a month, expense trend"), drillWindow(all, false)},
        {QStringLiteral("one category"), drillWindow(type, false)},
        {QStringLiteral("category pie with legend"), drillWindow(pie, true)},
    });
});

const GalleryRegistration overview(QStringLiteral("drill_down"), QStringLiteral("charts overview: period list, trend"), [] {
    prepareGalleryBillDatabase();
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    auto *list = new AnalyseIncomeList(galleryMonth(), AnalyseDateUnit::Month);
    auto *bars = new AnalyseIncomeBarChart(galleryMonth(), AnalyseDateUnit::Month);
    // Bar mode, the expenses: the bars, their background and the average.
    bars->setSeries(2);
    // Each toggle moves on to another mode, so up to two are made, each only while bar mode has
    // not been reached.
    if (bars->mode() != LineChartMode::bar)
        bars->toggleMode();
    if (bars->mode() != LineChartMode::bar)
        bars->toggleMode();
    layout->addWidget(bars);
    layout->addWidget(list);
    QWidget *strip = galleryOnPage(column, 460);
    strip->setAttribute(Qt::WA_DontShowOnScreen);
    strip->show();
    settle([list] { return list->hasRows(); });
    return strip;
});

} // namespace

namespace {

// The web chart as ECharts draws it: the picture its download saves.
const GalleryRegistration webChart(QStringLiteral("drill_down"), QStringLiteral("web chart, its saved picture"), [] {
    QList<PieChartItem> items;
    // The last name contains a quote and a closing script tag, which would end a string literal or
    // the script if they reached the page unescaped. The picture shows whether it is drawn as
    // plain text.
    const QList<std::pair<QString, double>> slices
        = {{QStringLiteral("零食"), 268}, {QStringLiteral("美妆"), 45.8}, {QStringLiteral("餐饮"), 44.5},
           {QStringLiteral("\"];alert(1);//</script>"), 6}};
    qint64 id = 1;
    for (const auto &[name, value] : slices) {
        PieChartItem item;
        item.id = id++;
        item.name = name;
        item.value = value;
        items.append(item);
    }
    auto *page = new EchartLandscapePage(EchartsOption::getEchartOption(items));
    page->resize(900, 520);
    page->setAttribute(Qt::WA_DontShowOnScreen);
    page->show();
    // The script below uses myChart, so the chart has to exist before it runs.
    settle([page] { return page->chart()->isChartInitialised(); });
    QString dataUrl;
    bool done = false;
    // The pointers are passed as parameters and not captured: the coroutine keeps copies of its
    // parameters, while the captures would vanish with the temporary lambda at the end of this
    // statement.
    QCoro::Task<> reading = [](EchartLandscapePage *page, QString *dataUrl, bool *done) -> QCoro::Task<> {
        const QVariant url = co_await page->chart()->webView()->runJavaScript(
            QStringLiteral("myChart.getDataURL({type: 'png', pixelRatio: 1, backgroundColor: '#fff'})"));
        *dataUrl = url.toString();
        *done = true;
    }(page, &dataUrl, &done);
    // Processing events here is what lets the awaited script result arrive. The flag is set after
    // the URL, so once it is true the text is complete.
    settle([&done] { return done; });
    auto *label = new QLabel;
    const std::optional<QByteArray> png = Echarts::pngOfDataUrl(dataUrl);
    QPixmap picture;
    // Without a decoded picture the pixmap stays null and the label is empty.
    if (png)
        picture.loadFromData(*png, "PNG");
    label->setPixmap(picture);
    // The pixmap holds its own pixels by now, so the page can go.
    delete page;
    return galleryRow({{QStringLiteral("legend, download button, a hostile name as text"), label}});
});

} // namespace
