/*
 * Shows a ring chart inside an embedded web page and saves the picture the page hands back. The
 * option text is filled in two steps: getEchartOption() puts in the data, formed() the view's own
 * settings each time the text goes to the page. The first show loads the page, the finished load
 * calls init(), and only a set-up script that answers true marks the chart as standing; from then
 * on setOption() sends updates instead. The page answers through two script channels, which
 * onMessage() turns into a save or a close request.
 */
#include "features/functions/charts/echarts.h"

#include "app/data_center.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/timer_source.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "features/functions/charts/zy_pie_chart.h"
#include "features/home/analysis/analyse_base.h"
#include "platform/web_view.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/gallery_save_util.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <chrono>
#include <cmath>

namespace {

// Only data enters the page as Base64; this one function of the fixed page
// reads it back.
QString encoded(const QByteArray &json)
{
    // Base64 holds no quote, backslash or #, so the text can neither end the script's string nor
    // look like one of the template's placeholders.
    return QStringLiteral("pimoData('%1')").arg(QString::fromLatin1(json.toBase64()));
}

// A QJsonDocument holds only an array or an object, so a lone string is wrapped in a one-element
// array first: the text 12.5 becomes ["12.5"], and cutting one character from each end leaves
// "12.5" with its quotes.
QByteArray jsonText(const QJsonValue &value)
{
    QJsonArray holder {value};
    QByteArray text = QJsonDocument(holder).toJson(QJsonDocument::Compact);
    // The value alone, without the array around it.
    return text.mid(1, text.size() - 2);
}

// The raw string keeps backslashes as they are, so the \n in the label formatter reaches the
// script as an escape and breaks the label into two lines there.
const char *const kOptionTemplate = R"js({
  title: {show: false},
  graphic: [{id: 'total', type: 'text', left: 'center', top: 'middle', z: 999,
             style: {text: ##TITLE##, textAlign: 'center', fontSize: 14}}],
  backgroundColor: 'transparent',
  legend: ##LEGEND##,
  toolbox: {feature: {##CUSTOM_BTN##}},
  series: [{
    type: 'pie', radius: ['30%', '60%'], startAngle: 90,
    itemStyle: {borderColor: '#fff', borderWidth: 2, borderRadius: 4},
    emphasis: {label: {show: true, fontWeight: 'bold', fontSize: 12}},
    label: {show: ##LABEL##, color: 'inherit', fontSize: 10,
            formatter: function (p) { return p.name + ' [' + p.percent + '%]\n' + Number(p.value).toFixed(2); }},
    data: ##DATA##
  }]
})js";

// Only the first occurrence is replaced, and a text without the placeholder comes back as it was.
QString replaceFirst(QString text, const QString &placeholder, const QString &value)
{
    const qsizetype at = text.indexOf(placeholder);
    if (at >= 0)
        text.replace(at, placeholder.size(), value);
    return text;
}

} // namespace

namespace EchartsOption {

// A slice needs a positive size, so negative values are drawn by their magnitude: items of 50 and
// -20 become slices of 50 and 20, while titleText() adds them up to 30.
QByteArray dataJson(const QList<PieChartItem> &items)
{
    QJsonArray data;
    for (const PieChartItem &item : items)
        data.append(QJsonObject {{QStringLiteral("name"), item.name},
                                 {QStringLiteral("value"), std::abs(item.value)},
                                 {QStringLiteral("id"), item.id},
                                 {QStringLiteral("count"), item.count}});
    return QJsonDocument(data).toJson(QJsonDocument::Compact);
}

QString titleText(const QList<PieChartItem> &items)
{
    double total = 0;
    for (const PieChartItem &item : items)
        total += item.value;
    return NumExtension::toStringAsFixedWithoutZero(total);
}

QString getEchartOption(const QList<PieChartItem> &items)
{
    QString option = QString::fromUtf8(kOptionTemplate);
    option = replaceFirst(option, QStringLiteral("##DATA##"), encoded(dataJson(items)));
    option = replaceFirst(option, QStringLiteral("##TITLE##"), encoded(jsonText(titleText(items))));
    return option;
}

// Works on a copy, so the caller keeps the text with its placeholders and can form it again for
// the next update.
QString formed(const QString &option)
{
    // The button posts the picture as a PNG data URL, painted on white because the chart's own
    // background is transparent. Its title goes in as encoded data, like the slices.
    const QString button = QStringLiteral(
        "myTool2: {show: true, title: %1, "
        "icon: 'path://M12 3v11M7 9l5 5 5-5M4 15v5h16v-5', "
        "onclick: function () { OnSaveImage.postMessage(myChart.getDataURL({type: 'png', "
        "pixelRatio: window.devicePixelRatio, backgroundColor: '#fff'})); }}")
                               .arg(encoded(jsonText(translate(QStringLiteral("下载")))));
    QString text = replaceFirst(option, QStringLiteral("##CUSTOM_BTN##"), button);
    text = replaceFirst(text, QStringLiteral("##LEGEND##"),
                        QStringLiteral("{type:'scroll',orient:'vertical',right: 10,bottom:10,padding:0,itemGap:5,}"));
    text = replaceFirst(text, QStringLiteral("##LABEL##"), QStringLiteral("true"));
    // This matches the template's wording letter by letter; if the spacing there changes, the
    // toolbox silently loses these offsets.
    text = replaceFirst(text, QStringLiteral("toolbox: {feature:"),
                        QStringLiteral("toolbox: {right: 16, top: 16, orient: 'horizontal', feature:"));
    return text;
}

} // namespace EchartsOption

// Channels and handlers are set up before showEvent() starts the load, so the page has its
// listeners from the beginning.
Echarts::Echarts(QString option, QString extraScript, QWidget *parent)
    : QWidget(parent)
    , option_(std::move(option))
    , extraScript_(std::move(extraScript))
    , view_(new WebViewWidget(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    view_->addScriptChannel(QStringLiteral("OnSaveImage"));
    view_->addScriptChannel(QStringLiteral("OnClose"));
    // The chart's page is the only page this view shows.
    view_->setNavigationFilter([](const QUrl &) { return false; });
    connect(view_, &WebViewWidget::messageReceived, this, &Echarts::onMessage);
    connect(view_, &WebViewWidget::loadFinished, this, [this](bool) {
        if (disposed_)
            return;
        pageLoaded_ = true;
        init();
    });
}

Echarts::~Echarts()
{
    // The QPointer held by a waiting coroutine is cleared only later, in the base class
    // destructors; until then this flag tells callbacks that the widget is going away.
    disposed_ = true;
}

// atob() gives one character per byte, so pimoData() rebuilds the bytes and decodes them as UTF-8;
// without that step, Chinese names would come out garbled. The close button starts hidden and is
// revealed by the script of init(). Its drawing takes no pointer events, so a tap on the cross
// lands on the button itself.
QString Echarts::chartHtml()
{
    return QStringLiteral(
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0, maximum-scale=1.0, "
        "minimum-scale=1.0, user-scalable=0, target-densitydpi=device-dpi\">"
        "<style>body, html, #container { height: 100%; width: 100%; margin: 0px; overflow: hidden; }"
        " div { -webkit-tap-highlight-color: rgba(255, 255, 255, 0); }"
        " #zy-close-btn { display: none; position: absolute; left: 12px; top: 10px; width: 48px; height: 48px;"
        " margin: 0; padding: 0; border: none; outline: none; background: none; cursor: pointer;"
        " z-index: 2147483647; user-select: none; -webkit-user-select: none;"
        " -webkit-tap-highlight-color: rgba(255, 255, 255, 0); align-items: center; justify-content: center; }"
        " #zy-close-btn svg { width: 28px; height: 28px; pointer-events: none; }</style>"
        "<script type=\"text/javascript\" src=\"qrc:/assets/web/echarts.min.js\"></script>"
        "<script type=\"text/javascript\">function pimoData(b64) { var s = atob(b64);"
        " var bytes = new Uint8Array(s.length); for (var i = 0; i < s.length; ++i) bytes[i] = s.charCodeAt(i);"
        " return JSON.parse(new TextDecoder('utf-8').decode(bytes)); }</script>"
        "</head><body><div id=\"container\"></div>"
        "<div id=\"zy-close-btn\" role=\"button\" aria-label=\"close\">"
        "<svg viewBox=\"0 0 24 24\" aria-hidden=\"true\"><path d=\"M6 6l12 12M18 6L6 18\" fill=\"none\" "
        "stroke=\"#333\" stroke-width=\"2.5\" stroke-linecap=\"round\"/></svg></div></body></html>");
}

std::optional<QByteArray> Echarts::pngOfDataUrl(const QString &message)
{
    static const QString prefix = QStringLiteral("data:image/png;base64,");
    if (!message.startsWith(prefix))
        return std::nullopt;
    const qsizetype payload = message.size() - prefix.size();
    // The length is tested before decoding, so an oversized message costs no decoding. For the cap
    // of 16777216 bytes the limit is 5592405 * 4 + 4 = 22369624 characters, exactly the padded
    // Base64 length of that many bytes.
    if (payload <= 0 || payload > kMaxImageBytes / 3 * 4 + 4)
        return std::nullopt;
    // Without the abort option, characters outside the alphabet would be skipped. Characters
    // beyond Latin-1 turn into question marks and so fail here too.
    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
        message.mid(prefix.size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // A text of the longest permitted length without padding decodes to 16777218 bytes, two over
    // the cap, so the real size is tested as well.
    if (!decoded || decoded.decoded.size() > kMaxImageBytes)
        return std::nullopt;
    // The prefix only says that this is a PNG; the eight signature bytes show whether the content
    // starts like one.
    static const QByteArray magic("\x89PNG\r\n\x1a\n", 8);
    if (!decoded.decoded.startsWith(magic))
        return std::nullopt;
    return decoded.decoded;
}

void Echarts::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    // Set before loading, so showing the widget again keeps the page and its chart.
    started_ = true;
    view_->loadHtml(chartHtml(), QUrl(QStringLiteral("qrc:/")));
}

// Runs the set-up once everything it needs is there, and otherwise returns without a trace. It is
// called both when the page has loaded and from setOption(), so the order in which page and option
// arrive does not matter. The widget has to be visible because ECharts measures its container when
// it is created.
void Echarts::init()
{
    if (disposed_ || !isVisible() || !pageLoaded_ || chartInitialised_ || option_.isEmpty())
        return;
    // The extra script runs when myChart exists but before the option is applied, and the line
    // break after it keeps a trailing line comment from swallowing the rest. myChart is also
    // stored on window, since the save button and later updates refer to it by that name. Both
    // markers are filled by one arg() call, so a percent sign with a digit inside the inserted
    // texts is not taken for a marker.
    const QString script = QStringLiteral(
        "(function () {"
        " var myChart = echarts.init(document.getElementById('container'), null,"
        " {renderer: 'canvas', useDirtyRect: false});"
        " window.myChart = myChart;"
        " %1\n"
        " var closeButton = document.getElementById('zy-close-btn');"
        " if (closeButton) { closeButton.style.display = 'flex';"
        "   var post = function (e) { e.preventDefault(); e.stopPropagation(); OnClose.postMessage('close'); };"
        "   closeButton.addEventListener('click', post); closeButton.addEventListener('pointerdown', post); }"
        " var option = %2;"
        " window.option = option;"
        " myChart.setOption(option);"
        " myChart.on('legendselectchanged', function (params) {"
        "   var sum = 0;"
        "   option.series[0].data.forEach(function (d) { if (params.selected[d.name]) sum += Number(d.value); });"
        "   option.graphic[0].style.text = sum.toFixed(2);"
        "   myChart.setOption({graphic: option.graphic});"
        " });"
        " window.addEventListener('resize', function () { myChart.resize(); });"
        " return true; })()")
                               .arg(extraScript_, EchartsOption::formed(option_));
    QPointer<Echarts> self(this);
    // The pointer and the script are parameters, not captures: parameters are copied into the
    // coroutine's frame, while captures would die with this temporary lambda at the first wait.
    QCoro::Task<> setUp = [](QPointer<Echarts> self, QString script) -> QCoro::Task<> {
        const QVariant result = co_await self->view_->runJavaScript(script);
        // The widget may have been deleted or hidden while the script ran.
        if (!self || self->disposed_ || !self->isVisible())
            co_return;
        // Returning true is the script's last step, so an error on the way gives another result.
        // The flag then stays false, and a later setOption() tries the set-up again.
        if (!result.toBool()) {
            logInfo(QStringLiteral("Echarts runJavaScript failed: the set-up script gave no result\n"),
                    QStringLiteral("Echarts"));
            co_return;
        }
        self->chartInitialised_ = true;
        Q_EMIT self->chartReady();
    }(self, script);
    // Dropping the task does not cancel it; a QCoro coroutine runs on to its end by itself.
    Q_UNUSED(setUp);
}

// Before the chart stands the option is only kept, and init() takes it up now or once the page has
// loaded. Afterwards an unchanged text is ignored, which spares the page a needless redraw.
void Echarts::setOption(const QString &option)
{
    if (option == option_ && chartInitialised_)
        return;
    option_ = option;
    if (!chartInitialised_) {
        init();
        return;
    }
    ++updatesRun_;
    // The true passed to the page's setOption is ECharts' notMerge: the new option replaces the
    // old one as a whole instead of being merged into it.
    QCoro::Task<QVariant> update = view_->runJavaScript(
        QStringLiteral("try { myChart.setOption(%1, true); } catch (e) {}").arg(EchartsOption::formed(option_)));
    Q_UNUSED(update);
}

// Messages that arrive while the widget is hidden are dropped, as are those of other channels.
void Echarts::onMessage(const QString &channel, const QString &message)
{
    if (disposed_ || !isVisible())
        return;
    if (channel == QStringLiteral("OnSaveImage"))
        saveImage(message);
    else if (channel == QStringLiteral("OnClose"))
        Q_EMIT closeRequested();
}

void Echarts::saveImage(const QString &message)
{
    const std::optional<QByteArray> bytes = pngOfDataUrl(message);
    if (!bytes) {
        logInfo(QStringLiteral("a picture that is no PNG data URL was refused"), QStringLiteral("Echarts"));
        showToast(translate(QStringLiteral("图片无效")));
        Q_EMIT imageSaved(QString());
        return;
    }
    // Saving may outlast the widget, so the coroutine holds a guarded pointer and its own copy of
    // the bytes. If the widget is gone or hidden by the end, neither a toast nor imageSaved
    // follows.
    QPointer<Echarts> self(this);
    QCoro::Task<> saving = [](QPointer<Echarts> self, QByteArray bytes) -> QCoro::Task<> {
        const GallerySaveResult result = co_await GallerySaveUtil::saveImageBytes(bytes, QStringLiteral("pimo_chart"));
        if (!self || self->disposed_ || !self->isVisible())
            co_return;
        if (result.status == GallerySaveStatus::success)
            showToast(translate(QStringLiteral("保存成功")));
        else
            GallerySaveUtil::showSaveResultFeedback(result);
        Q_EMIT self->imageSaved(result.status == GallerySaveStatus::success ? result.path.value_or(QString())
                                                                             : QString());
    }(self, *bytes);
    Q_UNUSED(saving);
}

EchartLandscapePage::EchartLandscapePage(QString option, QWidget *parent)
    : QWidget(parent)
    , chart_(new Echarts(std::move(option)))
{
    setObjectName(QStringLiteral("EchartLandscapePage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The chart was created without a parent; adding it to the layout makes this page its parent
    // and owner.
    layout->addWidget(chart_);
    setFocusPolicy(Qt::StrongFocus);
    connect(chart_, &Echarts::closeRequested, this, [this] {
        // When closeZyDialog() reports that it closed nothing, the page closes itself as a plain
        // widget.
        if (!closeZyDialog(this))
            close();
    });
}

// The timer is tied to qApp and its callback captures nothing, because this page no longer exists
// when it fires.
EchartLandscapePage::~EchartLandscapePage()
{
    // The views that follow the current book draw again once the page is gone.
    TimerSource::current().start(std::chrono::milliseconds(500), qApp,
                                 [] { DataCenter::instance().currentBookId().refresh(); });
}

void EchartLandscapePage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        if (!closeZyDialog(this))
            close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Both headers are switched off; the page brings its own close button, and Escape closes it as
// well.
void EchartLandscapePage::open(QWidget *context, const QList<PieChartItem> &items)
{
    auto *page = new EchartLandscapePage(EchartsOption::getEchartOption(items));
    ZyDialogOptions options;
    options.fullscreen = true;
    options.showHeader = false;
    options.showFullscreenDialogHeader = false;
    QCoro::Task<std::optional<QVariant>> dialog = showZyDialog(context, page, options);
    Q_UNUSED(dialog);
}
