/*
 * Walks the update dialog through its phases: checking, no update, available, downloading,
 * downloaded and error. A test describes a version with offer(), then open() builds the dialog,
 * whose check reads that configuration through a fetcher installed in the shared VersionCheck, so
 * offer() has to come first. Downloads go to a fake server, and quitting is replaced by a list of
 * exit codes. Two further tests look at the Markdown view's refusal of pictures and links and at
 * the header's painting.
 */
#include "features/settings/app_update_dialog.h"

#include "app/data_center.h"
#include "app/version_check.h"
#include "common/http_fetch.h"
#include "core/beans/app_config.h"
#include "core/http/http_controller.h"
#include "support/await_task.h"
#include "support/fake_server.h"
#include "support/test_environment.h"
#include "widgets/markdown_view.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <QFontInfo>

namespace {
using Json = nlohmann::ordered_json;

// The update dialog in a window of its own, against a configuration the test sets.
class AppUpdateDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HttpController::instance().setBaseUrl(server.baseUrl());
        // The fetcher reads config when it is called, so a version set after SetUp is still found.
        // It captures this and therefore has to be removed before the fixture dies.
        DataCenter::instance().versionCheck().setConfigFetcher([this]() -> QCoro::Task<std::optional<AppConfig>> {
            co_return config;
        });
        // Records the code where the dialog would otherwise quit, which would end the whole test
        // run.
        AppUpdateDialog::setExitFunction([this](int code) { exits.append(code); });
    }
    void TearDown() override
    {
        // The dialog is destroyed first, so it is gone before the hooks it uses are reset.
        window.reset();
        AppUpdateDialog::setExitFunction({});
        VersionCheck &check = DataCenter::instance().versionCheck();
        config.reset();
        // VersionCheck outlives the fixture. One more check against the emptied config replaces
        // the version offered by this test, and it has to run before the fetcher is taken out.
        awaitTask(check.checkVersion(true));
        check.setConfigFetcher({});
    }

    // In nlohmann's brace syntax a list of pairs that begin with strings becomes an object, so a
    // version record ends up as the value of the key "version".
    void offer(Json version) { config = AppConfig::fromJson(Json {{"version", std::move(version)}}); }

    // Opens the dialog and waits for its check to end.
    AppUpdateDialog *open()
    {
        window = std::make_unique<QWidget>();
        auto *column = new QVBoxLayout(window.get());
        // The window owns the dialog. The member is a QPointer and turns null when the window is
        // reset.
        dialog = new AppUpdateDialog(nullptr, window.get());
        column->addWidget(dialog);
        window->resize(420, 800);
        window->show();
        // Opening starts the check, so the tests may look at the buttons only after the phase has
        // left checking.
        EXPECT_TRUE(processEventsUntil([&] { return dialog->phase() != UpdatePhase::checking; }));
        return dialog;
    }

    QString url(const QString &path) const { return server.baseUrl() + path; }

    FakeServer server;
    std::optional<AppConfig> config;
    std::unique_ptr<QWidget> window;
    QPointer<AppUpdateDialog> dialog;
    QList<int> exits;
};

QString updSha256(const QByteArray &bytes)
{
    // The result is lower-case hex; the download test turns it into upper case to show that the
    // comparison ignores case.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString firstBodyLine(AppUpdateDialog *dialog)
{
    const QStringList lines = dialog->bodyLines();
    // A dialog without body lines gives an empty string, so the caller's comparison fails where
    // first() on an empty list would be invalid.
    return lines.isEmpty() ? QString() : lines.first();
}

} // namespace

TEST_F(AppUpdateDialogTest, WithoutAVersionRecordItSaysUpToDateWithOneButtonThatCloses)
{
    // No offer() was made, so the fetcher answers nullopt, and that counts as being up to date.
    AppUpdateDialog *shown = open();
    EXPECT_EQ(shown->phase(), UpdatePhase::noUpdate);
    EXPECT_EQ(shown->titleText(), QStringLiteral("已是最新版本"));
    ASSERT_TRUE(shown->primaryButton());
    EXPECT_EQ(shown->primaryButton()->text(), QStringLiteral("知道了"));
    EXPECT_FALSE(shown->leftButton());
    // Enter presses it.
    shown->primaryButton()->setFocus();
    QTest::keyClick(shown->primaryButton(), Qt::Key_Return);
    EXPECT_TRUE(processEventsUntil([&] { return !shown->isVisible(); }));
}

// The dialog's texts are logical pixels like every other page's, whatever
// the screen's resolution makes of a point.
TEST_F(AppUpdateDialogTest, ItsTextsHaveTheirSizesInPixels)
{
    AppUpdateDialog *shown = open();
    const auto pixels = [shown](const QString &name) {
        auto *view = shown->findChild<QWidget *>(name);
        if (!view)
            return -1;
        // Style sheet fonts are applied when a widget is polished, so reading the font earlier
        // could give the default size. The -1 above marks a view that was not found.
        view->ensurePolished();
        return QFontInfo(view->font()).pixelSize();
    };
    EXPECT_EQ(pixels(QStringLiteral("UpdateTitle")), 25);
    EXPECT_EQ(pixels(QStringLiteral("UpdateSubtitle")), 13);
    EXPECT_EQ(pixels(QStringLiteral("UpdateBodyLine")), 16);
    ASSERT_TRUE(shown->primaryButton());
    shown->primaryButton()->ensurePolished();
    EXPECT_EQ(QFontInfo(shown->primaryButton()->font()).pixelSize(), 16);
}

TEST_F(AppUpdateDialogTest, AForcedVersionOffersToQuitAndKeepsTheWindowOpen)
{
    offer(Json {{"version_name", "9.0"}, {"version_code", 900}, {"force_update", true},
                {"download_url", "https://downloads.example/a.deb"}});
    AppUpdateDialog *shown = open();
    ASSERT_EQ(shown->phase(), UpdatePhase::available);
    EXPECT_EQ(shown->titleText(), QStringLiteral("更新至 9.0"));
    EXPECT_TRUE(shown->isForceUpdate());
    ASSERT_TRUE(shown->leftButton() && shown->rightButton());
    EXPECT_EQ(shown->leftButton()->text(), QStringLiteral("退出应用"));
    EXPECT_EQ(shown->rightButton()->text(), QStringLiteral("立即更新"));
    // close() returns false when the close event is refused, which is how a forced update keeps
    // its window.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    shown->leftButton()->click();
    // The recorder returns where a real exit would not, so the test can go on and look at the
    // dialog afterwards.
    EXPECT_EQ(exits, QList<int> {0});
    // With no notes the two default lines are offered.
    EXPECT_EQ(shown->notesMarkdown(), QStringLiteral("优化桌面端设置体验，操作更顺手\n\n修复若干已知问题，提升运行稳定性"));
}

TEST_F(AppUpdateDialogTest, ANewVersionWithoutAddressFailsWithTheMissingAddressMessage)
{
    // An address of two blanks counts as none. The version is still offered, and the lack shows
    // when the update button is pressed.
    offer(Json {{"version_name", "2.0"}, {"version_code", 200}, {"download_url", "  "}});
    AppUpdateDialog *shown = open();
    ASSERT_EQ(shown->phase(), UpdatePhase::available);
    EXPECT_EQ(shown->leftButton()->text(), QStringLiteral("暂不更新"));
    shown->rightButton()->click();
    // Checked without running the event loop: with no address the phase changes within the click
    // itself.
    EXPECT_EQ(shown->phase(), UpdatePhase::error);
    EXPECT_EQ(shown->titleText(), QStringLiteral("更新失败"));
    EXPECT_EQ(firstBodyLine(shown), QStringLiteral("当前平台的下载地址尚未配置"));
    EXPECT_EQ(shown->primaryButton()->text(), QStringLiteral("重试"));
    // Not forced: the window closes as usual.
    EXPECT_TRUE(window->close());
}

TEST_F(AppUpdateDialogTest, ADigestMismatchEndsInTheErrorPhaseWithTheServicesMessage)
{
    const QByteArray body(4096, 'p');
    server.reply(QStringLiteral("GET"), QStringLiteral("/a.deb"), FakeResponse {200, body, "application/octet-stream"});
    offer(Json {{"version_name", "2.0"}, {"version_code", 200}, {"download_url", url("/a.deb").toStdString()},
                {"sha256", updSha256("else").toStdString()}});
    AppUpdateDialog *shown = open();
    shown->rightButton()->click();
    // Read straight after the click, before any reply can be handled, so the progress is certain
    // to be 0% in both places.
    EXPECT_EQ(shown->phase(), UpdatePhase::downloading);
    EXPECT_EQ(shown->subtitleText(), QStringLiteral("0%"));
    EXPECT_EQ(shown->rightButton()->text(), QStringLiteral("0%"));
    ASSERT_TRUE(processEventsUntil([&] { return shown->phase() == UpdatePhase::error; }));
    EXPECT_EQ(firstBodyLine(shown), QStringLiteral("安装包校验失败，请重新下载"));
}

TEST_F(AppUpdateDialogTest, ADownloadEndsReadyToOpenAndOpeningShowsTheFileThenExits)
{
    const QByteArray body(8192, 'q');
    server.reply(QStringLiteral("GET"), QStringLiteral("/b.deb"), FakeResponse {200, body, "application/octet-stream"});
    offer(Json {{"version_name", "3.0"}, {"version_code", 300}, {"download_url", url("/b.deb").toStdString()},
                {"sha256", updSha256(body).toUpper().toStdString()}});
    AppUpdateDialog *shown = open();
    QStringList revealed;
    // Stands in for showing the file on the desktop and reports success, after which the dialog is
    // expected to exit with 0.
    shown->service().setInstallerRevealer([&](const QString &path) {
        revealed.append(path);
        return true;
    });
    shown->rightButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return shown->phase() == UpdatePhase::downloaded; }));
    EXPECT_EQ(shown->progress(), 1.0);
    EXPECT_EQ(shown->titleText(), QStringLiteral("更新包已准备好"));
    EXPECT_EQ(shown->primaryButton()->text(), QStringLiteral("打开安装包"));
    shown->primaryButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return !exits.isEmpty(); }));
    EXPECT_EQ(exits, QList<int> {0});
    ASSERT_EQ(revealed.size(), 1);
    // The version name from the offer, 3.0, is part of the installer's file name.
    EXPECT_TRUE(revealed.first().endsWith(QStringLiteral("pimo-desktop-linux-3.0.deb")));
    // The installer stays on disk after the dialog has exited, so the test removes it.
    QFile::remove(revealed.first());
}

TEST_F(AppUpdateDialogTest, CancellingReturnsAtOnceAndClosingMidDownloadCancelsIt)
{
    const QByteArray body(1024, 'r');
    // The server keeps its answer back until releaseHeld(), which freezes the download in the
    // middle for as long as the test needs.
    server.holdAnswers(QStringLiteral("GET"), QStringLiteral("/c.deb"),
                       [body](const FakeRequest &) { return FakeResponse {200, body, "application/octet-stream"}; });
    offer(Json {{"version_name", "4.0"}, {"version_code", 400}, {"download_url", url("/c.deb").toStdString()},
                {"sha256", updSha256(body).toStdString()}});
    AppUpdateDialog *shown = open();
    shown->rightButton()->click();
    // Waits until the request has reached the server, so that the cancel hits a running download.
    ASSERT_TRUE(processEventsUntil([&] { return server.heldCount() == 1; }));
    ASSERT_EQ(shown->leftButton()->text(), QStringLiteral("取消"));
    shown->leftButton()->click();
    // No events are processed between the click and this check: cancelling must not wait for the
    // network.
    EXPECT_EQ(shown->phase(), UpdatePhase::available);
    EXPECT_EQ(shown->progress(), 0.0);
    server.releaseHeld();
    drainEvents();
    // The answer let go after the cancel must not push the dialog on to downloaded or error.
    EXPECT_EQ(shown->phase(), UpdatePhase::available);

    // A new download, then the dialog goes away while it runs.
    shown->rightButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return server.heldCount() == 1; }));
    // This shared pointer keeps the token alive past the dialog, so its state can still be read
    // once the window is gone.
    const std::shared_ptr<HttpCancelToken> token = shown->service().cancelToken();
    ASSERT_TRUE(token);
    window.reset();
    EXPECT_TRUE(token->isCancelled());
    // The late answer now arrives with no dialog left, and handling it must do no harm.
    server.releaseHeld();
    drainEvents();
}

TEST_F(AppUpdateDialogTest, NotesShowNoPictureAndLinkOnlyToTheWeb)
{
    MarkdownView view;
    view.setMarkdownText(QStringLiteral("# New\n\n![x](file:///etc/hostname)\n\n<img src=\"/etc/passwd\">\n\n[a](https://a.example)"),
                         Qt::black);
    view.resize(300, 300);
    view.show();
    QApplication::processEvents();
    // Rendering makes the document lay itself out and ask for its picture, which the refusal
    // counter below depends on.
    view.grab();
    // The picture was asked for and refused; the raw HTML stays text.
    EXPECT_GT(view.refusedResourceCount(), 0);
    EXPECT_TRUE(view.toPlainText().contains(QStringLiteral("<img")));
    const QTextBlock heading = view.document()->begin();
    EXPECT_EQ(heading.blockFormat().headingLevel(), 1);
    // The heading's size is set as a pixel size on the text itself, so it is read from the first
    // fragment's character format.
    EXPECT_EQ(heading.begin().fragment().charFormat().intProperty(QTextFormat::FontPixelSize), 14);
    EXPECT_TRUE(MarkdownView::isFollowedLink(QUrl(QStringLiteral("https://a.example"))));
    EXPECT_FALSE(MarkdownView::isFollowedLink(QUrl(QStringLiteral("file:///etc/passwd"))));
    EXPECT_FALSE(MarkdownView::isFollowedLink(QUrl(QStringLiteral("javascript:alert(1)"))));
    // An invalid QVariant is how loadResource says that there is nothing to show.
    EXPECT_FALSE(view.loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("file:///etc/hostname"))).isValid());
}

TEST(AppUpdateDialogLayout, NotesHeightAndHeaderFrames)
{
    EXPECT_EQ(AppUpdateDialog::notesScrollMaxHeight(std::numeric_limits<double>::infinity()), 220);
    EXPECT_EQ(AppUpdateDialog::notesScrollMaxHeight(0), 220);
    // 400 leaves 180, while 250 is held at a lower bound of 48 and 900 at an upper bound of 220.
    // Zero and infinity, which tell nothing about the room there is, also get 220.
    EXPECT_EQ(AppUpdateDialog::notesScrollMaxHeight(250), 48);
    EXPECT_EQ(AppUpdateDialog::notesScrollMaxHeight(400), 180);
    EXPECT_EQ(AppUpdateDialog::notesScrollMaxHeight(900), 220);

    // Paints one header picture for a given time. Starting from a transparent image leaves no
    // undefined pixels, so whole pictures can be compared.
    const auto frame = [](double time, bool dark) {
        QImage image(400, 208, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        UpdateLaunchHeader::paintLaunch(painter, image.size(), time, QColor(0xd0, 0x80, 0x00), dark);
        return image;
    };
    const QImage start = frame(0, false);
    // The same time must give the same picture, so the painting may not depend on chance or on
    // earlier frames.
    EXPECT_EQ(start, frame(0, false));
    EXPECT_NE(start, frame(1.5, false));
    EXPECT_NE(start, frame(0, true));
    // The first star sits at (0.13 W, 0.18 H), white over the sky around it.
    const QColor star = start.pixelColor(52, 37);
    // With W = 400 and H = 208 the star is at 52 and 37.44, hence pixel (52, 37). The sky is
    // sampled 13 pixels below it in the same column.
    const QColor sky = start.pixelColor(52, 50);
    EXPECT_GT(star.lightness(), sky.lightness());
    // The cloud band at the bottom is white.
    EXPECT_GT(start.pixelColor(10, 205).lightness(), 240);
}
