// The picture picker: its sources, the album limit, the icon-library names,
// the photo-search download from the fake server, the chooser's keys, and
// the crop dialog with its clamps and the written file (read back by
// file(1)).
#include "widgets/picker_image.h"

#include "common/app_folders.h"
#include "common/own_image_files.h"
#include "common/toast.h"
#include "platform/photo_library.h"
#include "platform/platform_registry.h"
#include "widgets/crop_image_by_platform.h"

#include "support/await_task.h"
#include "support/dialog_test_window.h"
#include "support/fake_server.h"
#include "support/recording_toasts.h"
#include "support/scoped_static_site.h"
#include "support/test_database.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace picker_image_test {
namespace {

// Answers the files it was given, as a user picking them would.
class ScriptedPhotoLibrary : public PhotoLibrary
{
public:
    // Without a camera the picker drops its camera source, which the tests of the offered sources
    // count on.
    bool hasCamera() const override { return false; }
    QCoro::Task<std::optional<QString>> pickImage() override
    {
        // Empty picks stand for a user who cancels.
        const std::optional<QString> answer = picks.isEmpty() ? std::nullopt : std::optional<QString>(picks.first());
        co_return answer;
    }
    QCoro::Task<std::optional<QStringList>> pickImages(int) override
    {
        // The limit passed in is ignored and every pick is returned, so cutting the list down is
        // left to the picker. Empty picks give an empty list here, not a missing value as in
        // pickImage().
        const QStringList answer = picks;
        co_return answer;
    }
    std::optional<QString> saveImage(const QByteArray &, const QString &) override { return std::nullopt; }

    QStringList picks;
};

QByteArray pngBytes(QSize size, QColor color = QColor(30, 140, 90))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // QImage can only save to a device that is open for writing, and with no file name to go by
    // the format has to be named.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString describe(const QString &path)
{
    QProcess file;
    // With -b the output leaves out the file name, so a caller can test how it starts. The tool
    // judges by the bytes, so a misleading suffix does not matter. If it cannot be run the result
    // is empty and the callers' checks fail.
    file.start(QStringLiteral("file"), {QStringLiteral("-b"), path});
    file.waitForFinished(30000);
    return QString::fromUtf8(file.readAllStandardOutput());
}

class PickerImageTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        setToastPresenter(&toasts);
        // The fixture keeps its own shared pointer, so a test can change picks after the library
        // has been registered.
        library = std::make_shared<ScriptedPhotoLibrary>();
        PlatformRegistry::instance().registerPlugin(library);
    }
    void TearDown() override
    {
        window.waitUntilClear();
        // The hooks outlive a test body, and some capture its local variables by reference. They
        // are cleared once no dialog can call them.
        pickerImageHooks() = {};
        setToastPresenter(nullptr);
        FreshDatabaseTest::TearDown();
    }

    QString pictureFile(const QString &name, QSize size = QSize(200, 100))
    {
        QDir().mkpath(appTemporaryPath());
        const QString path = QDir(appTemporaryPath()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is closed when the function returns, so the bytes are on disk before a caller
        // opens the path.
        file.write(pngBytes(size));
        return path;
    }

    std::shared_ptr<ScriptedPhotoLibrary> library;
    RecordingToasts toasts;
    DialogTestWindow window;
};

// A photo service host and a key of the form the service hands out.
static ScopedAppSettings photoSearchSettings()
{
    // Returned without a copy, so the caller's variable is the one object, and its scope decides
    // how long the settings hold.
    return ScopedAppSettings(
        {{"photo_api_host", QStringLiteral("https://photos.example.com")}, {"photo_access_key", QString(43, u'k')}});
}

TEST_F(PickerImageTest, OnlyAvailableSourcesAreOfferedInTheChoosersOrder)
{
    using T = ImagePickerType;
    // Only the presence of this hook matters: the test asks which sources are offered and opens
    // none of them.
    const auto never = [](QWidget *) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    EXPECT_EQ(offeredPickerTypes({T::Album}), QList<T> {T::Album});
    EXPECT_EQ(offeredPickerTypes({T::Album, T::Camera}), QList<T> {T::Album}) << "no camera card";
    EXPECT_EQ(offeredPickerTypes({T::Unsplash, T::Favorite, T::Album, T::Assets}), QList<T> {T::Album})
        << "sources whose screens are not there are not offered";
    pickerImageHooks().photoSearch = never;
    pickerImageHooks().iconLibrary = never;
    pickerImageHooks().favorites = [](QWidget *, int) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    // All five types are asked for, with Unsplash first, yet the result follows the chooser's own
    // order. Unsplash needs its hook as well as the settings, and only the hook is there so far.
    EXPECT_EQ(offeredPickerTypes({T::Unsplash, T::Favorite, T::Album, T::Assets, T::Camera}),
              (QList<T> {T::Album, T::Assets, T::Favorite}))
        << "no photo search while the installation names no host and key for it";
    {
        // The block keeps the settings to this one check.
        const ScopedAppSettings photos = photoSearchSettings();
        EXPECT_EQ(offeredPickerTypes({T::Unsplash, T::Favorite, T::Album, T::Assets, T::Camera}),
                  (QList<T> {T::Album, T::Assets, T::Favorite, T::Unsplash}));
    }
    // A camera-only call answers none.
    PickerImageOptions camera;
    // No source is left to offer, so the call ends without showing a chooser that would need an
    // answer.
    camera.pickerTypes = {T::Camera};
    EXPECT_EQ(awaitTask(pickerImage(window.get(), camera)), std::nullopt);
}

TEST_F(PickerImageTest, TheAlbumGivesPrivateCopiesAndAtMostMaxNum)
{
    for (int i = 0; i < 5; ++i)
        library->picks.append(pictureFile(QStringLiteral("pick%1.png").arg(i)));
    PickerImageOptions options;
    options.pickerTypes = {ImagePickerType::Album};
    options.maxNum = 3;
    // With a single source no chooser opens, so the task can be awaited at once. Five picks
    // against a limit of 3 leave the first three, in the order picked, and one toast.
    const std::optional<QString> answer = awaitTask(pickerImage(window.get(), options));
    ASSERT_TRUE(answer);
    const QStringList paths = answer->split(QLatin1Char(','));
    ASSERT_EQ(paths.size(), 3);
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("最多能选择 3 张图片")});
    for (int i = 0; i < 3; ++i) {
        // A different path with the same bytes shows that the picture was copied unchanged.
        EXPECT_NE(paths[i], library->picks[i]) << "a copy, not the picked file";
        EXPECT_TRUE(OwnImageFiles::isOwn(paths[i]));
        QFile copy(paths[i]);
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        QFile original(library->picks[i]);
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), original.readAll());
    }
    // Nothing picked must come out as no answer, not as an empty text.
    library->picks.clear();
    EXPECT_EQ(awaitTask(pickerImage(ImagePickerType::Album)), std::nullopt);
}

TEST_F(PickerImageTest, IconLibraryNamesBecomeStaticOrAssetAddresses)
{
    const ScopedStaticSite site(QStringLiteral("https://static.example.com/"));
    // The prefix "http:" is a marker, not part of an address. What follows it is placed under the
    // static site by style, suffix kept, while a plain name turns into a bundled asset and gains
    // ".webp".
    EXPECT_EQ(iconLibraryReference(QStringLiteral("http:abc.png"), QStringLiteral("3d")),
              QStringLiteral("https://static.example.com/types/3d/abc.png"));
    EXPECT_EQ(iconLibraryReference(QStringLiteral("food_1"), QStringLiteral("lineal")),
              QStringLiteral("assets/lineal/food_1.webp"));
    // Slashes and spaces are refused, with or without the prefix, so a name cannot lead out of its
    // folder. "http:" fails because nothing follows the prefix.
    for (const char *bad : {"", "../secret", "http:../x.png", "a/b", "http:", "x y"})
        EXPECT_EQ(iconLibraryReference(QString::fromUtf8(bad), QStringLiteral("flat")), std::nullopt) << bad;
}

TEST_F(PickerImageTest, PhotoSearchDownloadsAPictureOrSaysNetworkError)
{
    FakeServer server;
    server.reply(QStringLiteral("GET"), QStringLiteral("/photo.png"), FakeResponse {200, pngBytes(QSize(40, 30)), "image/png"});
    // The status and the type both claim a picture, so this one can fail only when its bytes are
    // decoded. /missing.png is given no reply at all.
    server.reply(QStringLiteral("GET"), QStringLiteral("/garbage.png"), FakeResponse {200, "not a picture", "image/png"});
    const ScopedAppSettings photos = photoSearchSettings();
    QString address;
    // The address is captured by reference, so one hook serves all three downloads and each call
    // reads the value set just before it.
    pickerImageHooks().photoSearch = [&address](QWidget *) -> QCoro::Task<std::optional<QString>> { co_return address; };
    PickerImageOptions options;
    options.pickerTypes = {ImagePickerType::Unsplash};
    address = server.baseUrl() + QStringLiteral("/photo.png");
    const std::optional<QString> downloaded = awaitTask(pickerImage(window.get(), options));
    ASSERT_TRUE(downloaded);
    // The download is stored under a name of digits ending in .jpg, although the server sent a
    // PNG.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/\\d+\\.jpg$")).match(*downloaded).hasMatch());
    EXPECT_EQ(QImage(*downloaded).size(), QSize(40, 30));
    EXPECT_TRUE(toasts.messages.isEmpty());
    for (const QString &path : {QStringLiteral("/missing.png"), QStringLiteral("/garbage.png")}) {
        address = server.baseUrl() + path;
        EXPECT_EQ(awaitTask(pickerImage(window.get(), options)), std::nullopt);
        // value() gives an empty text for an index out of range, so a missing toast fails the
        // comparison instead of stopping the program.
        EXPECT_EQ(toasts.messages.value(toasts.messages.size() - 1), QStringLiteral("网络错误！"));
    }
    // Checked after the failures too: each way out has to take the loading sign down again.
    EXPECT_FALSE(isLoadingShown());
}

TEST_F(PickerImageTest, TheChooserTakesArrowsAndEnterAndEscapeGivesNone)
{
    // The mode tells the hook what is wanted: with pickTypeIcon set it receives 2 and answers a
    // web address, otherwise it answers a local path.
    pickerImageHooks().favorites = [](QWidget *, int mode) -> QCoro::Task<std::optional<QString>> {
        co_return mode == 2 ? QStringLiteral("https://img.example.com/icon.png") : QStringLiteral("/etc/passwd");
    };
    PickerImageOptions options;
    options.pickerTypes = {ImagePickerType::Album, ImagePickerType::Favorite};
    options.pickTypeIcon = true;
    QCoro::Task<std::optional<QString>> picking = pickerImage(window.get(), options);
    PickActions *chooser = window.settledView<PickActions>();
    ASSERT_TRUE(chooser);
    // Keys go to whatever widget has the focus, so none may be sent before a card holds it.
    ASSERT_TRUE(processEventsUntil([] {
        return QApplication::focusWidget() && QApplication::focusWidget()->objectName().startsWith(QStringLiteral("PickCard"));
    }));
    // The first card, Album, has the focus, and Down moves to Favorite. A card's object name ends
    // in the number of its type.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("PickCard%1").arg(int(ImagePickerType::Favorite)));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(awaitTask(std::move(picking)), QStringLiteral("https://img.example.com/icon.png"));

    // A favourite that names a file of nobody's is refused.
    options.pickTypeIcon = false;
    picking = pickerImage(window.get(), options);
    ASSERT_TRUE(window.settledView<PickActions>());
    window.settledView<PickActions>()->choose(ImagePickerType::Favorite);
    EXPECT_EQ(awaitTask(std::move(picking)), std::nullopt);

    bool reset = false;
    // Escape and reset both answer none, so the callback is the only thing that tells them apart:
    // it must stay silent for the first and run for the second.
    options.onResetCallback = [&reset] { reset = true; };
    picking = pickerImage(window.get(), options);
    ASSERT_TRUE(window.settledView<PickActions>());
    window.pressEscape();
    EXPECT_EQ(awaitTask(std::move(picking)), std::nullopt);
    EXPECT_FALSE(reset);
    picking = pickerImage(window.get(), options);
    ASSERT_TRUE(window.settledView<PickActions>());
    window.settledView<PickActions>()->reset();
    EXPECT_EQ(awaitTask(std::move(picking)), std::nullopt);
    EXPECT_TRUE(reset);
}

// Rounding goes to the nearest pixel, with halves up: 10.4, 5.6, 20.2 and 10.5 become 10, 6, 20
// and 11. Without a frame the whole picture is taken.
TEST(CropPixelRectTest, RoundsAndClampsInsideThePicture)
{
    const QSize picture(100, 50);
    const struct
    {
        const char *name;
        std::optional<QRectF> frame;
        // An empty size means the frame is already in picture pixels. Otherwise it is scaled by
        // picture over editor: at 50x25 for a 100x50 picture, 5 becomes 10 and 10 becomes 20.
        QSizeF editor;
        // The corner stays on a real pixel and each side is at least 1. For a frame at 150, 60 the
        // corner is held at 99, 49, which leaves room for one pixel.
        QRect expected;
    } cases[] = {
        {"no frame", std::nullopt, {}, QRect(0, 0, 100, 50)},
        {"inside, rounded", QRectF(10.4, 5.6, 20.2, 10.5), {}, QRect(10, 6, 20, 11)},
        {"beyond the picture", QRectF(-20, -10, 300, 300), {}, QRect(0, 0, 100, 50)},
        {"starting past the right edge", QRectF(150, 60, 10, 10), {}, QRect(99, 49, 1, 1)},
        {"zero width", QRectF(30, 10, 0, 20), {}, QRect(30, 10, 1, 20)},
        {"editor at half size", QRectF(5, 5, 10, 10), QSizeF(50, 25), QRect(10, 10, 20, 20)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cropPixelRect(c.frame, c.editor, picture), c.expected) << c.name;
}

// JPEG has no transparency, and a cleared ARGB pixel has zero in all its colours, so without a
// white ground it would come out black.
TEST(EncodeCropTest, TransparencyGoesOnWhiteAndOpaquePicturesKeepTheirColours)
{
    QImage clear(40, 20, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    QImage opaque(40, 20, QImage::Format_RGB32);
    opaque.fill(QColor(30, 140, 90));
    const struct
    {
        QImage image;
        QColor expected;
    } cases[] = {{clear, QColor(Qt::white)}, {opaque, QColor(30, 140, 90)}};
    for (const auto &c : cases) {
        const QImage decoded = QImage::fromData(encodeCrop(c.image, QRect(5, 5, 20, 10)), "JPEG");
        ASSERT_EQ(decoded.size(), QSize(20, 10));
        // The middle of the 20x10 crop, well away from its edges.
        const QColor pixel = decoded.pixelColor(10, 5);
        // JPEG is lossy, so a small difference is allowed for each colour.
        EXPECT_NEAR(pixel.red(), c.expected.red(), 4);
        EXPECT_NEAR(pixel.green(), c.expected.green(), 4);
        EXPECT_NEAR(pixel.blue(), c.expected.blue(), 4);
    }
}

TEST_F(PickerImageTest, TheWrittenCropIsResizedByTheLimitsAndNamedAfterThePicture)
{
    const QString source = pictureFile(QStringLiteral("holiday.png"), QSize(400, 200));
    // The crop takes in the whole 400x200 picture, so the written size depends on the limits
    // alone.
    const QByteArray crop = encodeCrop(QImage(source), QRect(0, 0, 400, 200));
    const struct
    {
        const char *name;
        // A width alone sets the height in proportion: 128 of 400 makes 200 into 64.
        std::optional<int> maxWidth;
        // A height without a width is ignored, so a limit of 50 still leaves 400x200.
        std::optional<int> maxHeight;
        // Matters when both limits are set. False stretches to exactly 100x100; true uses the
        // smaller scale, 100/400 rather than 100/200, and gives 100x50.
        bool keepRatio;
        QString size;
    } cases[] = {
        {"width alone, in proportion", 128, std::nullopt, false, QStringLiteral("128x64")},
        {"no width keeps the size", std::nullopt, 50, false, QStringLiteral("400x200")},
        {"both limits, free crop", 100, 100, false, QStringLiteral("100x100")},
        {"both limits with a ratio keep it", 100, 100, true, QStringLiteral("100x50")},
    };
    for (const auto &c : cases) {
        const CropImagePlatformResult written = writeCropResult(crop, source, c.maxWidth, c.maxHeight, c.keepRatio);
        ASSERT_TRUE(written.path) << c.name;
        // The name keeps the source's base and its .png suffix, while the bytes inside are JPEG,
        // as the next check shows.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("/holiday_crop_\\d+\\.png$")).match(*written.path).hasMatch());
        const QString described = describe(*written.path);
        EXPECT_TRUE(described.startsWith(QStringLiteral("JPEG image data"))) << c.name << described.toStdString();
        EXPECT_TRUE(described.contains(c.size)) << c.name << described.toStdString();
    }
    // Bytes that are no picture are written as they are.
    const CropImagePlatformResult raw = writeCropResult("raw", source, 100, std::nullopt, false);
    // A width limit is passed, but bytes that cannot be decoded cannot be resized, and the write
    // still succeeds.
    ASSERT_TRUE(raw.path);
    QFile file(*raw.path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("raw"));
}

TEST_F(PickerImageTest, TheCropDialogConfirmsTheFrameAndEscapeCancels)
{
    library->picks = {pictureFile(QStringLiteral("wide.png"), QSize(300, 100))};
    PickerImageOptions options;
    options.pickerTypes = {ImagePickerType::Album};
    // In a 300x100 picture the largest frame at ratio 1 is 100x100, and centring puts its left
    // edge at (300 - 100) / 2 = 100.
    options.cropAspectRatio = 1;
    QCoro::Task<std::optional<QString>> picking = pickerImage(window.get(), options);
    DesktopImageCropDialog *dialog = window.settledView<DesktopImageCropDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->editor()->frame(), QRectF(100, 0, 100, 100)) << "the frame starts at the ratio, centred";
    // Arrow keys move the frame; Shift+arrows resize it, keeping the ratio.
    QTest::keyClick(dialog->editor(), Qt::Key_Left);
    // One arrow press moves the frame by 3 picture pixels.
    EXPECT_EQ(dialog->editor()->frame(), QRectF(97, 0, 100, 100));
    QTest::keyClick(dialog->editor(), Qt::Key_Left, Qt::ShiftModifier);
    // The width shrinks by the same step of 3, the ratio brings the height to 97 as well, and the
    // top left corner stays put.
    EXPECT_EQ(dialog->editor()->frame(), QRectF(97, 0, 97, 97));
    QTest::keyClick(dialog->editor(), Qt::Key_Plus);
    EXPECT_GT(dialog->editor()->zoom(), 1);
    QTest::keyClick(dialog->editor(), Qt::Key_Return);
    const std::optional<QString> cropped = awaitTask(std::move(picking));
    ASSERT_TRUE(cropped);
    // Zooming in just before confirming changed only the view: the crop still has the frame's
    // 97x97 picture pixels.
    EXPECT_TRUE(describe(*cropped).contains(QStringLiteral("97x97"))) << describe(*cropped).toStdString();

    picking = pickerImage(window.get(), options);
    ASSERT_TRUE(window.settledView<DesktopImageCropDialog>());
    QTest::keyClick(window.settledView<DesktopImageCropDialog>()->editor(), Qt::Key_Escape);
    EXPECT_EQ(awaitTask(std::move(picking)), std::nullopt);
    // Leaving the crop dialog discards the picked picture, and the user is told so in a toast.
    EXPECT_EQ(toasts.messages.value(toasts.messages.size() - 1), QStringLiteral("操作已取消"));
}

} // namespace
} // namespace picker_image_test
