/*
 * Fetches the gold price and its history, keeps both in a controller's observables and shows them
 * on a page that redraws whichever part depends on the value that changed. History passes through
 * filterDataByChartType, which cuts it to the chosen range and derives the change; the range
 * control and the arrow keys just set chartRange and leave the rest to its signal. A usable
 * realtime price also goes to CashManager and the key-value store, from which the next controller
 * starts. The registry owns the controller, and the page holds a plain pointer to it until its own
 * destructor. Each request checks a QPointer and its number, so a late or overtaken answer changes
 * nothing.
 */
#include "features/functions/gold/gold_trand_page.h"
#include "widgets/theme_follow.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/date_time_utils.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/beans/sql_income_bean.h"
#include "core/http/apis.h"
#include "core/http/response_bean.h"
#include "core/managers/cash_manager.h"
#include "features/functions/charts/sf_line_chart.h"
#include "features/functions/gold/gold_manager_page.h"
#include "platform/key_value_store.h"
#include "widgets/analyse_box.h"
#include "widgets/asset_picture.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/progress_ring.h"
#include "widgets/pull_to_refresh_area.h"
#include "widgets/response_layouts/adaptive_scaffold.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/zy_sliding_control.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {

// QColor built from a plain QRgb ignores the alpha byte and is opaque, so a translucent shade of
// this gold has to go through QColor::fromRgba, as the figures' background does.
const QColor kGoldTrendAccent(0xFFB8860B);

// The add picture tinted in the primary colour, in the middle of the ring.
class GoldTintedPicture : public QWidget
{
public:
    GoldTintedPicture(QString path, QColor color)
        : path_(std::move(path))
        , color_(color)
    {
        // The same size as the progress ring it is laid in, so the two share one centre.
        setFixedSize(60, 60);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A 30 pixel square with 15 pixels free on each side of the 60 pixel widget (15 + 30 +
        // 15), which keeps the picture clear of the ring's line.
        AssetPicture::paintTinted(painter, QRectF(15, 15, 30, 30), path_, color_);
    }

private:
    QString path_;
    QColor color_;
};

} // namespace

// A price of 0 stands for "not known yet": the page shows "--" for it. A stored price then
// replaces it, before any signal is connected.
GoldTrandController::GoldTrandController()
    : current(GoldPrice {Clock::now(), 0.0})
{
    const KeyValueStore &store = KeyValueStore::instance();
    const nlohmann::ordered_json price = store.read(QStringLiteral("kStorageGoldPrice"));
    const nlohmann::ordered_json time = store.read(QStringLiteral("kStorageGoldPriceTime"));
    // Price and time are restored together or not at all, since the page prints the time beside
    // the price. A missing key, a text, a non-finite number or a price of 0 or less leaves the
    // unknown price in place.
    if (price.is_number() && std::isfinite(price.get<double>()) && price.get<double>() > 0 && time.is_number())
        current.set(GoldPrice {QDateTime::fromMSecsSinceEpoch(time.get<qint64>()), price.get<double>()});
}

GoldTrandController::~GoldTrandController() = default;

GoldTrandController *GoldTrandController::find()
{
    return PageControllerRegistry::instance().find<GoldTrandController>();
}

// The range signal is connected before the first load, so a change of range made while the feeds
// are running is followed too. Dropping the task doesn't stop it: a QCoro task starts at the call
// and runs on without its handle. The local name hides the loading observable inside this method.
void GoldTrandController::onInit()
{
    connect(&chartRange, &ObservableBase::changed, this, [this] { filterDataByChartType(); });
    QCoro::Task<> loading = refreshData();
    Q_UNUSED(loading);
}

// Runs both feeds at once and finishes when both are done. The feeds catch their own standard
// exceptions, so a failure in one still lets the other finish and the loading state end.
QCoro::Task<> GoldTrandController::refreshData()
{
    QPointer<GoldTrandController> self(this);
    // Counts the refreshes under way, because F5 or a pull can start one during another. With two
    // running, the first to end brings the count from 2 to 1 and loading stays true; the second
    // brings it to 0 and clears it.
    ++running_;
    loading.set(true);
    // Both calls come before the first co_await: each task starts when it is called, so the
    // requests overlap instead of running one after the other.
    QCoro::Task<> historyTask = refreshHistory();
    QCoro::Task<> realtimeTask = refreshRealtime();
    co_await historyTask;
    co_await realtimeTask;
    // The controller may have been removed with its page during either wait, so no member may be
    // touched before this test.
    if (!self)
        co_return;
    if (--running_ == 0)
        loading.set(false);
}

// Asks for the price now. Nothing is thrown to the caller for a standard exception; it is logged
// and the last price stays on show.
QCoro::Task<> GoldTrandController::refreshRealtime()
{
    QPointer<GoldTrandController> self(this);
    // The number taken here is compared after the wait. If a second request raised the counter
    // from 1 to 2 meanwhile, the answer to number 1 is dropped, even when it arrives last.
    const quint64 request = ++realtimeRequest_;
    try {
        const ResponseBean answer = co_await Apis::goldRealtime();
        // The pointer is tested first, because realtimeRequest_ is itself a member of the
        // controller. An overtaken request leaves priceFailed alone too, as the newer one will
        // settle it.
        if (!self || request != realtimeRequest_)
            co_return;
        // Until a price arrives the last one stays, with its own time.
        priceFailed.set(true);
        // The failure flag is already raised here, so each early return below leaves it standing,
        // and just the path that accepts a price takes it back.
        if (!answer.isOk())
            co_return;
        if (!answer.data.is_object()) {
            logInfo(QStringLiteral("gold_realtime answered without a map"), QStringLiteral("gold"));
            co_return;
        }
        const GoldPrice point = GoldPrice::fromRealtime(answer.data);
        // A price that is no price is neither shown nor kept.
        if (!std::isfinite(point.price) || point.price < 0) {
            logInfo(QStringLiteral("gold_realtime answered without a usable price"), QStringLiteral("gold"));
            co_return;
        }
        // The price is replaced before the flag is cleared. The page redraws on both signals, so
        // the last redraw sees the new price without the failure text.
        current.replace(point);
        priceFailed.set(false);
        CashManager::instance().goldPrice().set(point.price);
        // The two keys the constructor reads back, with the time in milliseconds since the epoch.
        // Writing one without the other would pair a price with the wrong time at the next start.
        KeyValueStore::instance().write(QStringLiteral("kStorageGoldPrice"), point.price);
        KeyValueStore::instance().write(QStringLiteral("kStorageGoldPriceTime"), point.time.toMSecsSinceEpoch());
    } catch (const std::exception &error) {
        logError(QStringLiteral("gold realtime"), error);
    }
}

// Asks for the price history. Its counter is separate from the realtime one, so a repeated request
// for one feed doesn't discard the other's answer.
QCoro::Task<> GoldTrandController::refreshHistory()
{
    QPointer<GoldTrandController> self(this);
    const quint64 request = ++historyRequest_;
    try {
        const ResponseBean answer = co_await Apis::goldHistory();
        if (!self || request != historyRequest_)
            co_return;
        // A refusal by the server is told to the user, while an answer of the wrong shape is just
        // logged. In both cases the earlier history and chart stay.
        if (!answer.isOk()) {
            showToast(answer.msg);
            co_return;
        }
        if (!answer.data.is_object()) {
            logInfo(QStringLiteral("gold_history answered without a map"), QStringLiteral("gold"));
            co_return;
        }
        const QList<GoldPrice> points = GoldPrice::fromHistory(answer.data);
        // An answer without points doesn't wipe a history that was loaded before.
        if (points.isEmpty())
            co_return;
        history.replace(points);
        filterDataByChartType();
    } catch (const std::exception &error) {
        logError(QStringLiteral("gold history"), error);
    }
}

// Works on the history already held, so changing the range needs no request. It runs after each
// accepted history answer and on each change of range; without history it leaves the points and
// the change as they are.
void GoldTrandController::filterDataByChartType()
{
    if (history.get().isEmpty())
        return;
    // The points come first because the change is computed from them. The range counts back from
    // the time of this call, so the same history can give other points later.
    rangePoints.replace(GoldTrend::inRange(history.get(), chartRange.get(), Clock::now()));
    change.replace(GoldTrend::changeOf(rangePoints.get()));
}

// Gives one line, or an empty list when the range holds no points; rebuildChart takes the empty
// list as the sign to show the empty view.
QList<ZyLine> GoldTrandController::chartLines() const
{
    if (rangePoints.get().isEmpty())
        return {};
    ZyLine line;
    line.name = translate(QStringLiteral("金价"));
    line.color = kGoldTrendAccent;
    for (const GoldPrice &point : rangePoints.get())
        line.spots.append(ZySpot {point.time, point.price});
    return {line};
}

// Builds the fixed parts once and keeps pointers to the widgets that change. The rebuild methods
// fill these later, so all of them must exist before the first rebuild at the end.
GoldTrandPage::GoldTrandPage(bool isDialog, std::function<void()> close, QWidget *parent)
    : QWidget(parent)
    , close_(std::move(close))
{
    setObjectName(QStringLiteral("GoldTrandPage"));
    // Without a focus policy the page couldn't take the keyboard focus that its arrow, F5 and
    // Escape keys need.
    setFocusPolicy(Qt::StrongFocus);
    // The registry takes ownership. controller_ is a plain pointer that the destructor compares
    // with the registered one before removing it.
    controller_ = &PageControllerRegistry::instance().put(std::make_unique<GoldTrandController>());
    QPointer<GoldTrandPage> self(this);
    const QColor secondary = ZyContextExtensions::color54(this);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *realtime = new QWidget;
    realtime->setFixedHeight(120);
    auto *realtimeColumn = new QVBoxLayout(realtime);
    realtimeColumn->setAlignment(Qt::AlignCenter);
    realtimeColumn->setSpacing(0);
    realtimeColumn->addWidget(
        PageKit::text(
            translate(QStringLiteral("黄金参考价")),
            PageKit::TextLook {.size = 12, .weight = QFont::Normal, .color = kGoldTrendAccent, .colorBySheet = true}),
        0, Qt::AlignHCenter);
    realtimeColumn->addSpacing(4);
    auto *priceRow = new QHBoxLayout;
    priceRow->setSpacing(8);
    priceRow->addStretch(1);
    priceRow->addWidget(
        PageKit::text(
            QStringLiteral("¥"),
            PageKit::TextLook {.size = 14, .weight = QFont::Bold, .color = kGoldTrendAccent, .colorBySheet = true}),
        0, Qt::AlignBottom);
    price_ = PageKit::text(
        QStringLiteral("--"),
        PageKit::TextLook {.size = 28, .weight = QFont::Bold, .color = kGoldTrendAccent, .colorBySheet = true});
    price_->setObjectName(QStringLiteral("goldTrendPrice"));
    priceRow->addWidget(price_);
    priceRow->addStretch(1);
    realtimeColumn->addLayout(priceRow);
    realtimeColumn->addSpacing(8);
    updated_ = PageKit::text(
        QString(), PageKit::TextLook {.size = 10, .weight = QFont::Normal, .color = secondary, .colorBySheet = true});
    realtimeColumn->addWidget(updated_, 0, Qt::AlignHCenter);
    column->addWidget(CommonMixin::AnalyseBase::buildBox(realtime));

    auto *chart = new QWidget;
    auto *chartColumn = new QVBoxLayout(chart);
    chartColumn->setContentsMargins(0, 0, 0, 0);
    chartColumn->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(12, 8, 12, 8);
    header->addWidget(PageKit::text(
        translate(QStringLiteral("价格趋势")),
        PageKit::TextLook {
            .size = 14, .weight = QFont::DemiBold, .color = ZyContextExtensions::color87, .colorBySheet = true}));
    header->addStretch(1);
    ZySlidingControlOptions rangeOptions;
    rangeOptions.fixedWidth = 55;
    rangeOptions.height = 30;
    rangeOptions.mini = true;
    // Choosing a segment just sets chartRange. The controller filters on that signal, and the new
    // points then redraw figures and chart. The guarded pointer covers a callback that comes after
    // the page is gone.
    ranges_ = new ZySlidingControl(
        controller_->chartRange.get(), [self](const QVariant &value) {
            if (self)
                self->controller_->chartRange.set(value.toInt());
        },
        {{1, translate(QStringLiteral("近一月"))}, {2, translate(QStringLiteral("近三月"))},
         {3, translate(QStringLiteral("近一年"))}},
        rangeOptions);
    ranges_->setObjectName(QStringLiteral("goldTrendRanges"));
    header->addWidget(ranges_);
    chartColumn->addLayout(header);
    auto *info = new QWidget;
    info->setObjectName(QStringLiteral("goldTrendInfo"));
    // The selector by object name keeps the background off the labels inside. The alpha byte 0x0D
    // is 13 of 255, about 5 percent, and HexArgb writes it first, in the order style sheets read:
    // #0db8860b.
    info->setStyleSheet(QStringLiteral("#goldTrendInfo { background: %1; border-radius: 8px; }")
                            .arg(QColor::fromRgba(0x0DB8860B).name(QColor::HexArgb)));
    auto *infoGrid = new QGridLayout(info);
    infoGrid->setContentsMargins(8, 8, 8, 8);
    infoGrid->setVerticalSpacing(4);
    // rebuildFigures fills the values by index, so its texts must keep this order: highest,
    // lowest, difference, percentage.
    const char *captions[] = {"最高价", "最低价", "差价", "涨跌幅"};
    for (int index = 0; index < 4; ++index) {
        infoGrid->addWidget(
            PageKit::text(
                translate(QString::fromUtf8(captions[index])),
                PageKit::TextLook {.size = 10, .weight = QFont::Normal, .color = secondary, .colorBySheet = true}),
            0, index, Qt::AlignHCenter);
        QLabel *value = PageKit::text(
            QString(),
            PageKit::TextLook {.size = 12, .weight = QFont::Bold, .color = kGoldTrendAccent, .colorBySheet = true});
        figures_.append(value);
        infoGrid->addWidget(value, 1, index, Qt::AlignHCenter);
        infoGrid->setColumnStretch(index, 1);
    }
    auto *infoFrame = new QVBoxLayout;
    infoFrame->setContentsMargins(8, 8, 8, 8);
    infoFrame->addWidget(info);
    chartColumn->addLayout(infoFrame);
    chartColumn->addSpacing(16);
    // This area stays for the page's lifetime while rebuildChart swaps its contents, so a change
    // of state doesn't disturb the header and figures above.
    chartArea_ = new QWidget;
    chartColumn_ = new QVBoxLayout(chartArea_);
    chartColumn_->setContentsMargins(0, 0, 0, 0);
    chartColumn->addWidget(chartArea_);
    column->addWidget(CommonMixin::AnalyseBase::buildBox(chart));
    QLabel *note = PageKit::text(
        translate(QStringLiteral("金价数据仅供参考，可能存在延迟")),
        PageKit::TextLook {.size = 10, .weight = QFont::Normal, .color = secondary, .colorBySheet = true});
    note->setContentsMargins(8, 8, 8, 8);
    column->addWidget(note, 0, Qt::AlignHCenter);
    column->addStretch(1);

    QScrollArea *scroll = PageKit::scrollingBody(body);
    // The returned task ends when both feeds have answered. A pull after the page is gone does
    // nothing.
    auto *refresh = new PullToRefreshArea(scroll, scroll, [self]() -> QCoro::Task<> {
        if (self)
            co_await self->controller_->refreshData();
    });
    AdaptiveScaffoldOptions scaffold;
    scaffold.isDialog = isDialog;
    scaffold.usesOuterTitleBar = ResponsiveFallbackDialogChrome::usesOuterDialogTitleBar(this);
    auto *title = PageKit::text(
        translate(QStringLiteral("黄金估值")),
        PageKit::TextLook {
            .size = 17, .weight = QFont::DemiBold, .color = ZyContextExtensions::color87, .colorBySheet = true});
    scaffold.title = title;
    scaffold.onBack = [self] {
        if (self && self->close_)
            self->close_();
    };
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AdaptiveScaffold(refresh, scaffold));

    // The price text depends on both the price and the failure flag. A failed request changes just
    // the flag, so each needs its own connection.
    connect(&controller_->current, &ObservableBase::changed, this, [this] { rebuildRealtime(); });
    connect(&controller_->priceFailed, &ObservableBase::changed, this, [this] { rebuildRealtime(); });
    connect(&controller_->change, &ObservableBase::changed, this, [this] { rebuildFigures(); });
    // The change is replaced after the points, so the figures drawn here may still use the
    // previous change; the connection above draws them again once it has been replaced.
    connect(&controller_->rangePoints, &ObservableBase::changed, this, [this] {
        rebuildFigures();
        rebuildChart();
    });
    // Loading takes the place of the chart, so the chart must be redrawn when it starts and again
    // when it ends, even if the points stay the same.
    connect(&controller_->loading, &ObservableBase::changed, this, [this] { rebuildChart(); });
    // Moves the control when the range was changed by an arrow key and not by the control itself.
    connect(&controller_->chartRange, &ObservableBase::changed, this,
            [this] { ranges_->setValue(controller_->chartRange.get()); });
    // Signals report later changes alone, so the state already there, such as a restored price or
    // a load under way, is drawn once by hand.
    rebuildRealtime();
    rebuildFigures();
    rebuildChart();
}

// Removes the controller just when the registered one is this page's own. If another page has put
// a newer controller in its place, that one is left to its page.
GoldTrandPage::~GoldTrandPage()
{
    // Each opening starts from fresh answers.
    if (GoldTrandController::find() == controller_)
        PageControllerRegistry::instance().remove<GoldTrandController>();
}

QCoro::Task<> GoldTrandPage::show(QWidget *context)
{
    // The builder captures nothing, so it doesn't depend on the context widget. Its first argument
    // isn't used, as this page has no use for it.
    ResponsivePushPageBuilder builder = [](int, bool isDialog, std::function<void()> close) -> QWidget * {
        return new GoldTrandPage(isDialog, std::move(close));
    };
    SizeLimits limits = ResponsiveLayoutPush::fallbackConstraints(context);
    co_await ResponsiveLayoutPush::pushOrShowResult(context, std::move(builder), true, limits,
                                                    translate(QStringLiteral("黄金估值")));
}

// Shows the price with two decimals, 612.5 as "612.50", or "--" when it is not known.
void GoldTrandPage::rebuildRealtime()
{
    const GoldPrice &point = controller_->current.get();
    const bool known = point.price > 0 && std::isfinite(point.price);
    price_->setText(known ? QString::number(point.price, 'f', 2) : QStringLiteral("--"));
    const QString failed = controller_->priceFailed.get() ? translate(QStringLiteral("金价获取失败")) : QString();
    // Without a known price its time means nothing, so the line holds the failure text alone, or
    // nothing while no request has failed.
    if (!known) {
        updated_->setText(failed);
        return;
    }
    const QString language = DataCenter::instance().languageCode();
    // The date follows the application's language, while the time has a fixed 24-hour form with
    // seconds. After a failed request the old price keeps its own time and the failure is added
    // behind " · ".
    QString updated = translateArgs(QStringLiteral("更新于%s"),
                                    {formatDateSkeleton(point.time.date(), QStringLiteral("yMMMd"), language)
                                     + QLatin1Char(' ') + point.time.toString(QStringLiteral("HH:mm:ss"))});
    if (!failed.isEmpty())
        updated += QStringLiteral(" · ") + failed;
    updated_->setText(updated);
}

void GoldTrandPage::rebuildFigures()
{
    // priceRange gives the lowest price first, but the first caption is the highest, so the two
    // change places in the texts below.
    const auto [low, high] = controller_->priceRange();
    const GoldTrend::Change change = controller_->change.get();
    // The up and down colours come from DataCenter, so the page doesn't fix which colour means
    // rising. They apply to the difference and the percentage; the highest and lowest price keep
    // the gold accent.
    const QColor moving = change.rising ? DataCenter::instance().upColor() : DataCenter::instance().downColor();
    const QString texts[] = {QStringLiteral("¥") + QString::number(high, 'f', 2),
                             QStringLiteral("¥") + QString::number(low, 'f', 2), controller_->priceChangeText(),
                             controller_->priceChangePercentText()};
    for (int index = 0; index < 4; ++index) {
        figures_[index]->setText(texts[index]);
        const QColor color = index < 2 ? kGoldTrendAccent : moving;
        figures_[index]->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
    }
}

// Shows one of three states: loading, the chart, or the empty view. Loading is tested first, so
// points that arrive while another feed is still running appear when the whole refresh ends.
void GoldTrandPage::rebuildChart()
{
    // The previous state's widgets leave the layout first; each branch below adds its own to an
    // empty column, and without this they would pile up.
    PageKit::clearLayout(chartColumn_);
    const QColor primary = ZyContextExtensions::tintColor(this);
    if (controller_->loading.get()) {
        auto *block = new QWidget;
        block->setObjectName(QStringLiteral("goldTrendLoading"));
        block->setFixedHeight(210);
        auto *blockColumn = new QVBoxLayout(block);
        blockColumn->setAlignment(Qt::AlignCenter);
        ProgressRingOptions ring;
        ring.radius = 30;
        ring.lineWidth = 2;
        ring.progressColor = primary;
        auto *progress = new ProgressRing(ring);
        progress->setFixedSize(60, 60);
        // The layout lies inside the ring and has no margins, so the 60 pixel picture covers the
        // ring's 60 pixels exactly.
        auto *inner = new QVBoxLayout(progress);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->addWidget(new GoldTintedPicture(QStringLiteral("assets/images/add.png"), primary));
        blockColumn->addWidget(progress, 0, Qt::AlignHCenter);
        blockColumn->addSpacing(8);
        blockColumn->addWidget(PageKit::text(translate(QStringLiteral("正在加载...")),
                                             PageKit::TextLook {.size = 12,
                                                                .weight = QFont::DemiBold,
                                                                .color = ZyContextExtensions::color54,
                                                                .colorBySheet = true}),
                               0, Qt::AlignHCenter);
        chartColumn_->addWidget(block);
        return;
    }
    const QList<ZyLine> lines = controller_->chartLines();
    if (!lines.isEmpty()) {
        auto *chart = new SFLineChart(lines, GroupUnit::day, QStringLiteral("¥"), false);
        chart->setObjectName(QStringLiteral("goldTrendChart"));
        chart->setFixedHeight(240);
        chartColumn_->addWidget(chart);
        return;
    }
    EmptyViewOptions empty;
    empty.title = translate(QStringLiteral("暂无数据"));
    empty.height = 240;
    auto *view = new EmptyView(empty);
    view->setObjectName(QStringLiteral("goldTrendEmpty"));
    chartColumn_->addWidget(view);
    chartColumn_->addSpacing(20);
}

// The price, the update line and the four figures, six texts in that order. They are read from the
// labels, so they match what is on show.
QStringList GoldTrandPage::texts() const
{
    QStringList all {price_->text(), updated_->text()};
    for (const QLabel *figure : figures_)
        all << figure->text();
    return all;
}

// Left and Right step the range by one and stop at 1 and 3. From 3, Left gives 2; at 1 it falls
// through to QWidget, as does Escape when there is no close callback.
void GoldTrandPage::keyPressEvent(QKeyEvent *event)
{
    const int range = controller_->chartRange.get();
    if (event->key() == Qt::Key_Left && range > 1) {
        controller_->chartRange.set(range - 1);
    } else if (event->key() == Qt::Key_Right && range < 3) {
        controller_->chartRange.set(range + 1);
    } else if (event->key() == Qt::Key_F5) {
        // The refresh runs on after its handle is dropped; closing the page meanwhile is covered
        // by the checks inside refreshData.
        QCoro::Task<> refreshing = controller_->refreshData();
        Q_UNUSED(refreshing);
    } else if (event->key() == Qt::Key_Escape && close_) {
        close_();
    } else {
        QWidget::keyPressEvent(event);
    }
}
