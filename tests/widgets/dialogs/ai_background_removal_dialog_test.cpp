// The cut-out dialog against the fake cut-out service: the opening checks,
// the answer with its options, failures, the crop and its undo, the bottom
// button and what the dialog answers.
#include "widgets/dialogs/ai_background_removal_dialog.h"

#include "common/app_folders.h"
#include "common/own_image_files.h"
#include "widgets/crop_image_by_platform.h"
#include "widgets/zy_icon_button.h"

#include "support/await_task.h"
#include "support/dialog_test_window.h"
#include "support/fake_server.h"
#include "support/scoped_static_site.h"
#include "support/signed_in_user.h"
#include "support/test_database.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTest>

#include <gtest/gtest.h>

namespace ai_background_removal_dialog_test {
namespace {

// Builds the PNG bytes of a transparent picture with one opaque block as its subject. right() and
// bottom() of a QRect still lie inside it, so the loops include them: QRect(20, 5, 10, 20) fills x
// 20 to 29 and y 5 to 24.
QByteArray cutoutPng(QSize size, QRect subject)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = subject.top(); y <= subject.bottom(); ++y)
        for (int x = subject.left(); x <= subject.right(); ++x)
            image.setPixelColor(x, y, QColor(200, 40, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QSize sizeOf(const QString &path)
{
    // Asks the reader for the size alone instead of loading the picture. A file that cannot be
    // read gives an invalid QSize.
    return QImageReader(path).size();
}

// Gives each test a fresh database, a signed-in user, a window to host dialogs and a fake server
// whose cut-out route answers from the three answer fields. A test that wants another answer
// changes those fields before it starts the cut-out.
class AiBackgroundRemovalDialogTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        signInForTest(9);
        // The handler captures this and reads the fields when a request comes in, so a change made
        // after SetUp() counts for the next request.
        util.on(QStringLiteral("POST"), QStringLiteral("/image/process_cutout/"), [this](const FakeRequest &) {
            return FakeResponse {answerStatus, answerBody, answerType};
        });
    }
    void TearDown() override
    {
        // Lets the window clear before the base class tears down the rest.
        window.waitUntilClear();
        FreshDatabaseTest::TearDown();
    }

    // Writes a plain opaque picture into the app's temporary folder and returns its path; the same
    // name twice overwrites the file. The default size gives the ratio of 2 that the opening test
    // expects.
    QString photo(const QString &name, QSize size = QSize(120, 60))
    {
        // QImage::save() creates no folders, so without this the picture could not be written when
        // the folder does not exist yet.
        QDir().mkpath(appTemporaryPath());
        const QString path = QDir(appTemporaryPath()).filePath(name);
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(40, 160, 220));
        image.save(path);
        return path;
    }

    // Runs the controller's cut-out to its end.
    static void cutOut(AiBackgroundRemovalController &controller) { awaitTask(controller.startBackgroundRemoval()); }
    // The outline, shadow and square options are applied in work that goes on after the toggle
    // returns. displayPath is settled only once applying is false again, so wait here before
    // reading it.
    static void waitApplied(AiBackgroundRemovalController &controller)
    {
        processEventsUntil([&] { return !controller.applying.get(); });
    }

    FakeServer util;
    // Members are built in the order they are declared, so util must stand above this line for its
    // address to be known.
    ScopedAppSetting utilHost {"util_host", util.baseUrl() + QLatin1Char('/')};
    int answerStatus = 200;
    QByteArray answerType = "image/png";
    // The subject fills only a small part of the 60 by 30 picture, so that a crop to it comes out
    // narrower than 60.
    QByteArray answerBody = cutoutPng(QSize(60, 30), QRect(20, 5, 10, 20));
    DialogTestWindow window;
};

TEST_F(AiBackgroundRemovalDialogTest, OpeningChecksTheFileAndReadsItsRatio)
{
    QDir().mkpath(appTemporaryPath());
    const QString empty = QDir(appTemporaryPath()).filePath(QStringLiteral("empty.png"));
    // Opening for writing is enough to create a file of zero bytes; the temporary QFile closes it
    // at the end of the statement.
    QFile(empty).open(QIODevice::WriteOnly);
    const struct
    {
        QString path;
        QString message;
        double ratio;
    } cases[] = {
        {QDir(appTemporaryPath()).filePath(QStringLiteral("gone.png")), QStringLiteral("图片文件不存在"), 0},
        {empty, QStringLiteral("图片文件为空"), 0},
        {photo(QStringLiteral("wide.png")), QString(), 2},
    };
    for (const auto &testCase : cases) {
        AiBackgroundRemovalDialog dialog(testCase.path);
        EXPECT_EQ(dialog.controller().errorMessage.get(), testCase.message);
        EXPECT_EQ(dialog.contentKind(), testCase.message.isEmpty() ? "source" : "error");
        // A file that fails the checks leaves the ratio at 0; the good one gives 120 / 60 = 2.
        EXPECT_DOUBLE_EQ(dialog.controller().aspectRatio.get(), testCase.ratio);
        EXPECT_TRUE(dialog.controller().outline.get() && dialog.controller().shadow.get());
        EXPECT_FALSE(dialog.controller().square.get());
        // The start label is expected in the error cases as well.
        EXPECT_EQ(dialog.bottomLabel(), QStringLiteral("开始Ai抠图"));
        EXPECT_FALSE(dialog.isToolMenuShown());
    }
}

TEST_F(AiBackgroundRemovalDialogTest, ACutOutShowsTheSubjectWithItsOptions)
{
    const QString source = photo(QStringLiteral("cat.png"));
    AiBackgroundRemovalDialog dialog(source);
    AiBackgroundRemovalController &c = dialog.controller();
    // The task is kept and not awaited yet, so the busy state can be read while the request is
    // still under way. The coroutine has already set that state when the call returns.
    QCoro::Task<> running = c.startBackgroundRemoval();
    EXPECT_EQ(c.state.get(), AiBackgroundRemovalController::cuttingOut);
    EXPECT_EQ(dialog.bottomLabel(), QStringLiteral("正在处理中..."));
    c.startBackgroundRemoval(); // a second start while busy does nothing
    awaitTask(std::move(running));
    waitApplied(c);
    // Start was called twice, yet only one request may have reached the server.
    ASSERT_EQ(util.requestsTo(QStringLiteral("/image/process_cutout/")).size(), 1);

    // The compressed copy is named by its bytes (JPEG), not ".webp", and is
    // gone once the cut-out has ended.
    const auto parts = formParts(util.requests().last());
    ASSERT_TRUE(parts && parts->size() == 1);
    EXPECT_TRUE(parts->first().fileName.endsWith(QLatin1String(".jpg"))) << parts->first().fileName.toStdString();
    EXPECT_EQ(parts->first().contentType, "image/jpeg");
    EXPECT_FALSE(QFile::exists(QDir(appTemporaryPath()).filePath(parts->first().fileName)));

    EXPECT_EQ(c.state.get(), AiBackgroundRemovalController::resultShown);
    EXPECT_EQ(dialog.bottomLabel(), QStringLiteral("确 认"));
    EXPECT_TRUE(dialog.isToolMenuShown());
    const QString cutout = c.cutoutPath.get();
    EXPECT_NE(c.displayPath.get(), cutout) << "outline and shadow are on at opening";
    EXPECT_TRUE(c.displayPath.get().endsWith(QLatin1String(".png")));

    // While the options are applied the tools wait and the button reads
    // "处理中...".
    c.toggleOutline();
    // Read without running the event loop in between: applying is already true when
    // toggleOutline() returns.
    EXPECT_TRUE(c.applying.get());
    EXPECT_EQ(dialog.bottomLabel(), QStringLiteral("处理中..."));
    for (ZyIconButton *tool : dialog.toolButtons())
        EXPECT_FALSE(tool->isEnabled());
    c.toggleShadow(); // ignored while applying
    EXPECT_TRUE(c.shadow.get());
    waitApplied(c);
    // The first toggle turned the outline off and the ignored one left the shadow on, so this one
    // leaves both off.
    c.toggleShadow();
    waitApplied(c);
    EXPECT_EQ(c.displayPath.get(), cutout) << "both off: the plain cut-out";
    EXPECT_TRUE(dialog.toolButtons().first()->isEnabled());

    c.toggleSquare();
    waitApplied(c);
    const QSize squared = sizeOf(c.displayPath.get());
    EXPECT_EQ(squared.width(), squared.height()) << "the subject cropped and padded to a square";
    // Padding the whole 60 by 30 cut-out would give 60 by 60. A smaller square shows that it was
    // cropped to the subject first.
    EXPECT_LT(squared.width(), 60);

    const QString shown = c.displayPath.get();
    // The task from show() ends only when the dialog has closed, so the dialog itself is reached
    // through the window in the meantime.
    QCoro::Task<std::optional<QString>> opened = AiBackgroundRemovalDialog::show(window.get(), source);
    auto *second = window.settledView<AiBackgroundRemovalDialog>();
    ASSERT_TRUE(second);
    second->closeWithoutResult();
    EXPECT_EQ(awaitTask(std::move(opened)), std::nullopt) << "the close button answers nothing";
    EXPECT_FALSE(shown.isEmpty());
}

TEST_F(AiBackgroundRemovalDialogTest, FailuresGoBackToReadyWithTheirMessage)
{
    // Status 200 alone does not make a success: the first case fails by its state, the third by
    // empty data although its state is ok. All of them end in the same general message, and the
    // service's own msg is not passed on.
    const struct
    {
        int status;
        QByteArray type;
        QByteArray body;
        const char *message;
    } cases[] = {
        {200, "application/json", R"({"state":"fail","msg":"图片太大"})", "去除背景失败，请重试"},
        {500, "application/json", R"({"state":"fail"})", "去除背景失败，请重试"},
        {200, "application/json", R"({"state":"ok","data":""})", "去除背景失败，请重试"},
    };
    const QString source = photo(QStringLiteral("dog.png"));
    for (const auto &testCase : cases) {
        answerStatus = testCase.status;
        answerType = testCase.type;
        answerBody = testCase.body;
        AiBackgroundRemovalDialog dialog(source);
        cutOut(dialog.controller());
        EXPECT_EQ(dialog.controller().state.get(), AiBackgroundRemovalController::ready);
        EXPECT_EQ(dialog.controller().errorMessage.get(), QString::fromUtf8(testCase.message));
        EXPECT_EQ(dialog.contentKind(), "error");
        EXPECT_FALSE(dialog.controller().busy.get());
        EXPECT_EQ(dialog.bottomLabel(), QStringLiteral("开始Ai抠图")) << "the button still starts again";
    }
    // An empty source cannot be compressed.
    QFile(QDir(appTemporaryPath()).filePath(QStringLiteral("zero.png"))).open(QIODevice::WriteOnly);
    AiBackgroundRemovalDialog empty(QDir(appTemporaryPath()).filePath(QStringLiteral("zero.png")));
    cutOut(empty.controller());
    // This differs from the message an empty file gets at opening, so it comes from the cut-out
    // attempt itself.
    EXPECT_EQ(empty.controller().errorMessage.get(), QStringLiteral("图片处理失败"));
    EXPECT_EQ(empty.controller().state.get(), AiBackgroundRemovalController::ready);
}

TEST_F(AiBackgroundRemovalDialogTest, CropsTurnTheOptionsOffAndUndoGoesBackToBeforeTheFirst)
{
    const QString source = photo(QStringLiteral("bird.png"));
    QCoro::Task<std::optional<QString>> opened = AiBackgroundRemovalDialog::show(window.get(), source);
    auto *dialog = window.settledView<AiBackgroundRemovalDialog>();
    ASSERT_TRUE(dialog);
    AiBackgroundRemovalController &c = dialog->controller();
    cutOut(c);
    waitApplied(c);
    // optioned is the picture with outline and shadow, cutout the plain one. Both are kept because
    // undo has to bring back the two paths separately.
    const QString optioned = c.displayPath.get();
    const QString cutout = c.cutoutPath.get();
    const QSize optionedSize = sizeOf(optioned);

    // Cancelling the crop dialog changes nothing and shows no error.
    QCoro::Task<> cropping = c.startCropping(dialog);
    auto *crop = window.settledView<DesktopImageCropDialog>();
    ASSERT_TRUE(crop);
    crop->cancel();
    awaitTask(std::move(cropping));
    EXPECT_EQ(c.state.get(), AiBackgroundRemovalController::resultShown);
    EXPECT_EQ(c.displayPath.get(), optioned);
    EXPECT_TRUE(c.errorMessage.get().isEmpty());

    // The first crop crops the displayed picture, options included.
    cropping = c.startCropping(dialog);
    crop = window.settledView<DesktopImageCropDialog>();
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->editor()->image().size(), optionedSize);
    // The frame is set in the picture's own pixels and covers its left half at full height, so the
    // crop must come out half as wide.
    crop->editor()->setFrame(QRectF(0, 0, optionedSize.width() / 2.0, optionedSize.height()));
    crop->confirmCrop();
    awaitTask(std::move(cropping));
    EXPECT_EQ(c.state.get(), AiBackgroundRemovalController::croppedShown);
    const QString firstCrop = c.croppedPath.get();
    EXPECT_EQ(c.displayPath.get(), firstCrop);
    // The crop takes the place of both paths, so undo depends on the earlier pair having been
    // saved.
    EXPECT_EQ(c.cutoutPath.get(), firstCrop);
    // The outline and shadow are already part of the cropped pixels, while the options that made
    // them now read off.
    EXPECT_FALSE(c.outline.get() || c.shadow.get() || c.square.get());
    EXPECT_EQ(sizeOf(firstCrop).width(), optionedSize.width() / 2);
    EXPECT_TRUE(dialog->toolButtons().last()->isVisible()) << "undo in state 3";

    // A second crop crops the first; undo still returns to before the first.
    cropping = c.startCropping(dialog);
    crop = window.settledView<DesktopImageCropDialog>();
    ASSERT_TRUE(crop);
    // The second editor opens on the first crop, not on the picture from before it.
    EXPECT_EQ(crop->editor()->image().size(), sizeOf(firstCrop));
    crop->confirmCrop();
    awaitTask(std::move(cropping));
    EXPECT_FALSE(QFile::exists(firstCrop)) << "a replaced crop's file is deleted";
    const QString secondCrop = c.croppedPath.get();
    // Undo skips the first crop, whose file is already gone, and goes straight back to the picture
    // from before any crop.
    c.undoCropping();
    EXPECT_EQ(c.state.get(), AiBackgroundRemovalController::resultShown);
    EXPECT_EQ(c.displayPath.get(), optioned);
    EXPECT_EQ(c.cutoutPath.get(), cutout);
    // With both paths empty there is nothing left to undo.
    EXPECT_TRUE(c.croppedPath.get().isEmpty() && c.savedDisplayPath.get().isEmpty());
    EXPECT_FALSE(QFile::exists(secondCrop));
    // The picture shown again still has its outline and shadow, because undo restores the paths
    // and not the options.
    EXPECT_FALSE(c.outline.get() || c.shadow.get()) << "the options stay off";

    // Enter confirms in state 2 with the display path, now the caller's.
    QTest::keyClick(dialog, Qt::Key_Return);
    const std::optional<QString> answer = awaitTask(std::move(opened));
    // The answer is the picture on display, with its outline and shadow, and not the plain
    // cut-out.
    EXPECT_EQ(answer, optioned);
    EXPECT_TRUE(OwnImageFiles::isOwn(*answer));
    EXPECT_TRUE(QFile::exists(source)) << "the source is never changed";
}

TEST_F(AiBackgroundRemovalDialogTest, EscapeAndABarrierClickAnswerNothing)
{
    QCoro::Task<std::optional<QString>> opened
        = AiBackgroundRemovalDialog::show(window.get(), photo(QStringLiteral("fox.png")));
    ASSERT_TRUE(window.settledView<AiBackgroundRemovalDialog>());
    window.clickBarrier();
    // Runs pending events first, so a close caused by the click would have happened before the
    // check.
    QApplication::processEvents();
    ASSERT_TRUE(window.top()) << "a click outside does not close it";
    QTest::keyClick(window.settledView<AiBackgroundRemovalDialog>(), Qt::Key_Escape);
    EXPECT_EQ(awaitTask(std::move(opened)), std::nullopt);
}

} // namespace
} // namespace ai_background_removal_dialog_test
