/*
 * Checks a pie chart drawn by ECharts in a web page, from the generated option text to the picture
 * written to disk. The first tests need no page: they look at the option script, the JSON data and
 * the filter for incoming image URLs. The fixture tests load the real page, wait for its ready
 * signal and then run scripts in it or pass messages to the widget directly. Toasts and the folder
 * choice go through replaceable global hooks, which the fixture resets after each test.
 */
#include "features/functions/charts/echarts.h"

#include "common/toast.h"
#include "features/home/analysis/analyse_base.h"
#include "platform/web_view.h"
#include "support/await_task.h"
#include "support/recording_toasts.h"
#include "support/test_environment.h"
#include "widgets/gallery_save_util.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// Count, share and colour keep their defaults, which is why the JSON expected further down has a
// count of 0.
PieChartItem slice(qint64 id, const QString &name, double value)
{
    PieChartItem item;
    item.id = id;
    item.name = name;
    item.value = value;
    return item;
}

// Encodes a tiny real picture in memory, so the accepted case carries genuine PNG content and not
// just a matching prefix.
QByteArray pngBytes()
{
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// If this name were pasted into the script's source, it would end a string and an array, run a
// call and close the script element. It must come through as plain text.
const QString kEvilName = QStringLiteral("\"];alert(1);//</script>");

TEST(EchartsOption, SlicesArriveAsDataAndNoPlaceholderIsLeft)
{
    // A refund is included as a negative value, because the title and the slices treat its sign
    // differently.
    const QList<PieChartItem> items
        = {slice(1, QStringLiteral("餐饮"), 10.5), slice(2, kEvilName, 20), slice(3, QStringLiteral("退"), -5)};
    const QString formed = EchartsOption::formed(EchartsOption::getEchartOption(items));
    for (const char *placeholder : {"##DATA##", "##TITLE##", "##LEGEND##", "##CUSTOM_BTN##", "##LABEL##"})
        EXPECT_FALSE(formed.contains(QString::fromLatin1(placeholder))) << placeholder;
    // The button is inserted by replacing a placeholder, so it has to turn up exactly once.
    EXPECT_EQ(formed.count(QStringLiteral("myTool2")), 1);
    EXPECT_TRUE(formed.contains(QStringLiteral("toolbox: {right: 16, top: 16, orient: 'horizontal', feature:")));
    // Names are never part of the script's source.
    EXPECT_FALSE(formed.contains(QStringLiteral("alert")));
    // The rule holds for ordinary names as well, not just for those with special characters.
    EXPECT_FALSE(formed.contains(QStringLiteral("餐饮")));
    // The title keeps the sign: 10.5 + 20 - 5 = 25.5. The slice data below uses the size alone, so
    // -5 is sent as 5.
    EXPECT_EQ(EchartsOption::titleText(items), QStringLiteral("25.5"));
    EXPECT_EQ(EchartsOption::dataJson({items.last()}),
              QByteArray(R"([{"count":0,"id":3,"name":"退","value":5}])"));
}

// A message is accepted only if prefix, Base64 and decoded content are all right. A refusal is an
// empty optional, and an accepted picture comes back byte for byte.
TEST(EchartsOption, OnlyPngDataUrlsUnderTheCapAreSaved)
{
    const QByteArray png = pngBytes();
    const QString prefix = QStringLiteral("data:image/png;base64,");
    struct Case
    {
        const char *name;
        QString message;
        bool accepted;
    };
    // Four Base64 characters carry three bytes, so the text of the last case decodes to at least
    // four bytes more than the limit.
    const Case cases[] = {
        {"a PNG", prefix + QString::fromLatin1(png.toBase64()), true},
        {"another type", QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(png.toBase64()), false},
        {"no PNG inside", prefix + QString::fromLatin1(QByteArray("GIF89a-------").toBase64()), false},
        {"broken Base64", prefix + QStringLiteral("iVBOR*w0K"), false},
        {"empty", prefix, false},
        {"a file address", QStringLiteral("file:///etc/passwd"), false},
        {"too large", prefix + QString(Echarts::kMaxImageBytes / 3 * 4 + 8, QLatin1Char('A')), false},
    };
    for (const Case &c : cases) {
        const std::optional<QByteArray> bytes = Echarts::pngOfDataUrl(c.message);
        EXPECT_EQ(bytes.has_value(), c.accepted) << c.name;
        if (c.accepted)
            EXPECT_EQ(*bytes, png) << c.name;
    }
}

class EchartsViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without the bundled script the page could not become ready, so the test is skipped here
        // before anything waits for it.
        if (!QFile::exists(QStringLiteral(":/assets/web/echarts.min.js")))
            GTEST_SKIP() << "ECharts is not bundled: run scripts/install-deps.sh";
        setToastPresenter(&toasts);
    }
    // The presenter points at a member of this fixture and the chooser may refer to locals of the
    // finished test, so neither hook may stay set for the next one.
    void TearDown() override
    {
        setToastPresenter(nullptr);
        GallerySaveUtil::setLocationChooser(nullptr);
    }

    // The spy is attached before show, so a signal sent early is not missed. The fixture keeps
    // ownership of the chart; the returned pointer is valid until the next call or the end of the
    // test.
    Echarts *openChart(const QList<PieChartItem> &items)
    {
        chart = std::make_unique<Echarts>(EchartsOption::getEchartOption(items));
        chart->resize(900, 600);
        QSignalSpy ready(chart.get(), &Echarts::chartReady);
        chart->show();
        EXPECT_TRUE(processEventsUntil([&] { return ready.count() > 0; }, 60s));
        return chart.get();
    }

    // Waits for the script and returns the value of its last expression. Scripts run for their
    // effect therefore end in "true", which gives a simple result whatever the call before it
    // returns.
    QVariant run(const QString &script)
    {
        return awaitTask(chart->webView()->runJavaScript(script));
    }

    RecordingToasts toasts;
    // Declared after the toasts, so it is destroyed first and the toast recorder outlives the
    // chart.
    std::unique_ptr<Echarts> chart;
};

TEST_F(EchartsViewTest, LegendTotalsFollowTheShownSlicesAndNamesStayText)
{
    // The third slice is worth 0: it leaves the total at 30.5 but still brings its awkward name
    // into the page.
    openChart({slice(1, QStringLiteral("A"), 10.5), slice(2, QStringLiteral("B"), 20), slice(3, kEvilName, 0)});
    // The scripts below need the page's chart object, so the test stops here if it is missing.
    ASSERT_TRUE(chart->isChartInitialised());
    EXPECT_EQ(run(QStringLiteral("option.graphic[0].style.text")).toString(), QStringLiteral("30.5"));
    EXPECT_EQ(run(QStringLiteral("myChart.getOption().toolbox[0].feature.myTool2.title")).toString(),
              QStringLiteral("下载"));
    EXPECT_EQ(run(QStringLiteral("myChart.getOption().series[0].data[2].name")).toString(), kEvilName);
    EXPECT_FALSE(run(QStringLiteral("typeof window.pwned !== 'undefined'")).toBool());

    // Switching B off in the legend makes the page work out the total again, now just A. The page
    // writes two decimals, hence 10.50, while the first title was 30.5.
    run(QStringLiteral("myChart.dispatchAction({type: 'legendToggleSelect', name: 'B'}); true"));
    EXPECT_EQ(run(QStringLiteral("option.graphic[0].style.text")).toString(), QStringLiteral("10.50"));

    // The page navigates nowhere.
    EXPECT_FALSE(chart->webView()->allowsNavigation(QUrl(QStringLiteral("https://example.com/")), true));
}

TEST_F(EchartsViewTest, DownloadWritesAPngIntoTheChosenFolderOrReportsTheCancel)
{
    openChart({slice(1, QStringLiteral("A"), 10.5), slice(2, QStringLiteral("B"), 20)});
    QTemporaryDir folder;
    // Stands for the user's answer: a folder means a choice was made, an empty optional means the
    // dialog was cancelled.
    std::optional<QString> chosen = folder.path();
    int asked = 0;
    // Captured by reference, so the test can change the answer between two saves and count how
    // often it was asked.
    GallerySaveUtil::setLocationChooser([&](QString, QString name) -> QCoro::Task<std::optional<QString>> {
        ++asked;
        if (!chosen)
            co_return std::nullopt;
        co_return QDir(*chosen).filePath(name);
    });
    QSignalSpy saved(chart.get(), &Echarts::imageSaved);
    // As the toolbox button does: the picture through the page's channel.
    run(QStringLiteral("OnSaveImage.postMessage(myChart.getDataURL({type: 'png', pixelRatio: 1, "
                       "backgroundColor: '#fff'})); true"));
    // The picture travels from the page to the widget and is saved asynchronously, so the test
    // waits for the signal before reading its path.
    ASSERT_TRUE(processEventsUntil([&] { return saved.count() == 1; }, 30s));
    const QString path = saved.at(0).at(0).toString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^pimo_chart_\\d{13}\\.png$")).match(QFileInfo(path).fileName()).hasMatch())
        << path.toStdString();
    // Loading the file again shows that a complete picture was written, not merely a file with the
    // right name.
    EXPECT_FALSE(QImage(path).isNull());
    EXPECT_EQ(toasts.messages.value(0), QStringLiteral("保存成功"));

    // From here on the chooser answers with a cancel. The signal still arrives, so a caller
    // waiting for the outcome is not left hanging; only the toast differs.
    chosen.reset();
    chart->onMessage(QStringLiteral("OnSaveImage"),
                     QStringLiteral("data:image/png;base64,") + QString::fromLatin1(pngBytes().toBase64()));
    ASSERT_TRUE(processEventsUntil([&] { return saved.count() == 2; }));
    EXPECT_EQ(toasts.messages.value(1), QStringLiteral("操作已取消"));

    // A picture that is not a PNG never reaches the folder choice.
    chart->onMessage(QStringLiteral("OnSaveImage"), QStringLiteral("data:text/html;base64,PHNjcmlwdD4="));
    // A refused picture is reported as well, and at once, without waiting. The chooser was asked
    // only for the two real pictures, and just the first left a file.
    EXPECT_EQ(saved.count(), 3);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 1);

    QSignalSpy closing(chart.get(), &Echarts::closeRequested);
    // The click happens inside the page and reaches the widget later, so the signal is waited for.
    run(QStringLiteral("document.getElementById('zy-close-btn').click(); true"));
    EXPECT_TRUE(processEventsUntil([&] { return closing.count() >= 1; }, 20s));
}

} // namespace
