#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

struct PieChartItem;
class WebViewWidget;

// The option text of the full-window ring chart: a fixed script template in
// which the slices and the total are not written as source but as Base64
// of their JSON, which the page reads with JSON.parse. Names of types,
// members or shared books so stay data, whatever characters they hold.
namespace EchartsOption {
// The template with "##DATA##" and "##TITLE##" filled; "##LEGEND##",
// "##CUSTOM_BTN##" and "##LABEL##" are left for the view.
QString getEchartOption(const QList<PieChartItem> &items);
// The JSON of the slices: "name", "value" (absolute), "id", "count".
QByteArray dataJson(const QList<PieChartItem> &items);
// The total as the centre shows it: the values with their signs.
QString titleText(const QList<PieChartItem> &items);
// The option as the page applies it: every placeholder filled.
QString formed(const QString &option);
} // namespace EchartsOption

// The web chart view: ECharts from the application's resources in an
// embedded page that posts the picture to save on "OnSaveImage" and asks to
// close on "OnClose". Only the loaded page is shown: it navigates nowhere.
class Echarts : public QWidget
{
    Q_OBJECT
public:
    explicit Echarts(QString option, QString extraScript = {}, QWidget *parent = nullptr);
    ~Echarts() override;

    // The fixed page; its one script comes from "qrc:".
    static QString chartHtml();
    // The largest picture the page may hand over to be saved.
    static constexpr qsizetype kMaxImageBytes = 16 * 1024 * 1024;
    // The bytes of a "data:image/png;base64," URL holding a PNG under the
    // size cap; none for anything else.
    static std::optional<QByteArray> pngOfDataUrl(const QString &message);

    WebViewWidget *webView() const { return view_; }
    bool isPageLoaded() const { return pageLoaded_; }
    bool isChartInitialised() const { return chartInitialised_; }
    int updatesRun() const { return updatesRun_; }
    QString currentOption() const { return option_; }
    // New slices: applied at once when the chart stands, else at its set-up.
    void setOption(const QString &option);
    // Handles one message of the page's channels.
    void onMessage(const QString &channel, const QString &message);

Q_SIGNALS:
    // The chart stands in the page with its option.
    void chartReady();
    // The page asked to close.
    void closeRequested();
    // A save ended: the picture's path, empty when it was not saved.
    void imageSaved(const QString &path);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void init();
    void saveImage(const QString &message);

    QString option_;
    QString extraScript_;
    WebViewWidget *view_ = nullptr;
    bool started_ = false;
    bool disposed_ = false;
    bool pageLoaded_ = false;
    bool chartInitialised_ = false;
    int updatesRun_ = 0;
};

// The full-window page of the web chart; closing it redraws the views that
// follow the current book half a second later.
class EchartLandscapePage : public QWidget
{
    Q_OBJECT
public:
    explicit EchartLandscapePage(QString option, QWidget *parent = nullptr);
    ~EchartLandscapePage() override;

    Echarts *chart() const { return chart_; }
    // Opens the page full-window over the window of `context`.
    static void open(QWidget *context, const QList<PieChartItem> &items);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    Echarts *chart_;
};
