// The background dialog: which references may be drawn, which pictures may
// be uploaded, and what a save hands back.
#include "widgets/dialogs/background_config_dialog.h"

#include "common/app_folders.h"
#include "common/file_util.h"
#include "common/own_image_files.h"
#include "core/controllers/cash_screens.h"
#include "support/await_task.h"
#include "support/dialog_test_window.h"
#include "support/recording_toasts.h"
#include "support/test_environment.h"
#include "support/widget_actions.h"
#include "widgets/count_down_button.h"
#include "widgets/dialogs/standard_dialog_views.h"
#include "widgets/zy_cupertino_button.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Puts a recording picture store and a recording toast presenter in place of the real ones. Tests
// then read uploads, deleted and toasts to see what the dialog did outside its own widgets.
class BackgroundConfigDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setToastPresenter(&toasts);
        CashImageStore store;
        // Neither fake awaits anything, and a QCoro task starts at once, so each call is on record
        // by the time its task is returned. uploadAnswer is read during the call, so a test can
        // change it up to the moment of saving.
        store.uploadImage = [this](QByteArray bytes, QString tag) -> QCoro::Task<QString> {
            uploads.append({bytes, tag});
            QString result = uploadAnswer;
            co_return result;
        };
        store.deleteImage = [this](QString reference) -> QCoro::Task<> {
            deleted.append(reference);
            co_return;
        };
        setCashImageStore(store);
    }
    void TearDown() override
    {
        // The toast presenter is the address of a member and the store lambdas capture this, so
        // both are taken out before the fixture goes. Otherwise a later toast or upload would
        // reach a destroyed object.
        setCashImageStore({});
        setToastPresenter(nullptr);
    }

    // Writes a plain 800 x 400 PNG and returns its path. The size matters to the upload test,
    // which expects at most 400 x 200 to be sent. A failed write is reported with EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    static QString writePicture(const QString &folder, const QString &name)
    {
        QDir().mkpath(folder);
        const QString path = QDir(folder).filePath(name);
        QImage picture(800, 400, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        EXPECT_TRUE(picture.save(path, "PNG"));
        return path;
    }

    static BackgroundUploadConfig upload(const char *tag)
    {
        BackgroundUploadConfig config;
        config.tag = QString::fromLatin1(tag);
        return config;
    }

    RecordingToasts toasts;
    QList<std::pair<QByteArray, QString>> uploads;
    QStringList deleted;
    // What the fake store answers to an upload. The dialog takes a non-empty answer as the new
    // picture address; a test clears it to make the upload fail.
    QString uploadAnswer = QStringLiteral("https://img.example/up.jpg");
};

TEST_F(BackgroundConfigDialogTest, OnlyWebPicturesAndFilesOfThePictureStoreAreDrawn)
{
    // Both this file and the one outside exist on disk, so the outside one is refused for where it
    // lies and not because it is missing.
    writePicture(QDir(appDocumentsPath()).filePath(QString::fromLatin1(FileUtil::kImageFolder)),
                 QStringLiteral("bg.png"));
    const QString outside = writePicture(appTemporaryPath(), QStringLiteral("elsewhere.png"));
    const struct
    {
        QString reference;
        // The expected kind, or nullopt where the reference must be refused and nothing drawn.
        std::optional<ImageSource::Kind> kind;
    } cases[] = {
        {QStringLiteral("https://img.example/a.jpg"), ImageSource::Kind::network},
        {QStringLiteral("http://img.example/a.jpg"), ImageSource::Kind::network},
        {QStringLiteral("file:.images/bg.png"), ImageSource::Kind::file},
        {QStringLiteral("file:.images/../../elsewhere.png"), std::nullopt},
        {QStringLiteral("file:") + outside, std::nullopt},
        {outside, std::nullopt},
        {QStringLiteral("assets/images/daily.jpg"), std::nullopt},
        {QStringLiteral("webdav://pictures/a.jpg"), std::nullopt},
        {QStringLiteral("https:///no-host.jpg"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto &c : cases) {
        const std::optional<ImageSource> source = backgroundPictureSource(c.reference);
        // Folding the source into an optional kind lets one comparison catch a wrong kind, a
        // missing source and an unexpected one.
        EXPECT_EQ(source ? std::optional(source->kind) : std::nullopt, c.kind) << c.reference.toStdString();
    }
    EXPECT_FALSE(backgroundPictureSource(std::nullopt).has_value());
}

TEST_F(BackgroundConfigDialogTest, SavingUploadsOnlyAPicturePickedHereAndCompressed)
{
    // Starts from a setting that already has an uploaded picture and a shadow. The first save must
    // return the picture as it is, and the second must carry the untouched shadow along with the
    // new values.
    BackgroundConfig start;
    start.bg = QStringLiteral("https://img.example/old.jpg");
    start.shadow = true;
    BackgroundConfigDialogContent dialog(start, upload(BackgroundUploadConfig::kGoldTag), 0);

    // A path that no picker of this run made is refused.
    dialog.setPickedPicture(writePicture(
        QDir(appDocumentsPath()).filePath(QString::fromLatin1(FileUtil::kImageFolder)), QStringLiteral("not-picked.png")));
    // The file exists and lies in the picture store folder. What it lacks, compared with the one
    // picked further down, is the OwnImageFiles::remember call.
    EXPECT_FALSE(dialog.pickedFile().has_value());
    // An already uploaded picture is handed back as it was: no upload, no
    // deletion.
    const std::optional<BackgroundConfig> kept = awaitTask(dialog.finish());
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->bg, start.bg);
    EXPECT_TRUE(uploads.isEmpty());
    EXPECT_TRUE(deleted.isEmpty());

    const QString picked = writePicture(appTemporaryPath(), QStringLiteral("picked.png"));
    // Registers the path as a picture made during this run. Without this step setPickedPicture
    // would refuse it like the path above, and the save would upload nothing.
    OwnImageFiles::remember(picked);
    dialog.setPickedPicture(picked);
    dialog.setTextColor(QColor(Qt::white));
    dialog.setBackgroundColor(QColor(10, 20, 30, 128));
    const std::optional<BackgroundConfig> saved = awaitTask(dialog.finish());
    ASSERT_TRUE(saved.has_value());
    // The list has been filling since the dialog was built, so exactly one entry also proves that
    // the earlier finish() sent nothing.
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_EQ(uploads[0].second, QStringLiteral("cash_gold_bg"));
    // The limits on what is sent are 50000 bytes and half the original sides: the 800 x 400 source
    // has to arrive at 400 x 200 or less.
    EXPECT_LE(uploads[0].first.size(), 50000);
    // Decoding the bytes explicitly as JPEG shows that the PNG was encoded again and not passed
    // through unchanged.
    const QImage sent = QImage::fromData(uploads[0].first, "JPEG");
    ASSERT_FALSE(sent.isNull());
    EXPECT_LE(sent.width(), 400);
    EXPECT_LE(sent.height(), 200);
    // The saved reference is the address the store answered with, not the local path, which would
    // be useless once the picked file is deleted.
    EXPECT_EQ(saved->bg, uploadAnswer);
    EXPECT_EQ(saved->color, QColor(Qt::white));
    EXPECT_EQ(saved->bgColor, QColor(10, 20, 30, 128));
    EXPECT_EQ(saved->shadow, true);
    EXPECT_FALSE(QFile::exists(picked)) << "the uploaded local copy is deleted";
    EXPECT_TRUE(deleted.isEmpty()) << "the old picture waits until the caller stored the new setting";

    // After the store: a replaced, cleared or reset picture goes; an
    // unchanged one, a local one or none stays.
    const auto withPicture = [](std::optional<QString> bg) {
        BackgroundConfig config;
        config.bg = std::move(bg);
        return config;
    };
    // Each row gives the setting before and after the store. A remote picture is deleted when the
    // new setting no longer names it, even a webdav one, which the dialog refuses to draw. A
    // "file:" picture is left alone although the setting was cleared.
    const struct
    {
        std::optional<QString> before;
        std::optional<QString> after;
        bool deletes;
    } cases[] = {
        {QStringLiteral("https://img.example/old.jpg"), QStringLiteral("https://img.example/new.jpg"), true},
        {QStringLiteral("https://img.example/old.jpg"), std::nullopt, true},
        {QStringLiteral("webdav://images/old.jpg"), std::nullopt, true},
        {QStringLiteral("https://img.example/old.jpg"), QStringLiteral("https://img.example/old.jpg"), false},
        {QStringLiteral("file:.images/local.png"), std::nullopt, false},
        {std::nullopt, QStringLiteral("https://img.example/new.jpg"), false},
    };
    for (const auto &c : cases) {
        // Emptied for each row, so a deletion from the row before cannot hide a missing one or
        // look like an extra one.
        deleted.clear();
        deleteReplacedBackgroundPicture(withPicture(c.before), withPicture(c.after));
        // Checked straight after the call with no event loop turn between, so the deletion has to
        // reach the store before deleteReplacedBackgroundPicture returns.
        EXPECT_EQ(deleted, c.deletes ? QStringList {*c.before} : QStringList {})
            << c.before.value_or(QStringLiteral("-")).toStdString();
    }
}

TEST_F(BackgroundConfigDialogTest, TheStoredFormReadsLooselyAndWritesOnlyWhatIsSet)
{
    const struct
    {
        const char *text;
        std::optional<bool> shadow;
        // True where the text must leave nothing set at all, so that the result equals a default
        // BackgroundConfig.
        bool empty;
    } cases[] = {
        {R"({"shadow":"TRUE"})", true, false},   {R"({"shadow":"false"})", false, false},
        {R"({"shadow":1})", std::nullopt, true}, {R"({"shadow":"yes"})", std::nullopt, true},
        {"", std::nullopt, true},                {"[1,2]", std::nullopt, true},
        {"not json", std::nullopt, true},        {R"({"bg":5})", std::nullopt, true},
    };
    // The shadow is read from the words true and false, as "TRUE" shows without regard to case;
    // the number 1 and "yes" leave it unset. Text that is empty, not JSON or not an object gives
    // an empty setting instead of an error, and a bg that is not a string is dropped.
    for (const auto &c : cases) {
        const BackgroundConfig read = BackgroundConfig::fromStorage(QString::fromUtf8(c.text));
        EXPECT_EQ(read.shadow, c.shadow) << c.text;
        EXPECT_EQ(read == BackgroundConfig(), c.empty) << c.text;
    }
    // Unset fields are left out of the JSON altogether, not written as null.
    EXPECT_EQ(BackgroundConfig().toJson().dump(), "{}");
    BackgroundConfig full;
    full.bg = QStringLiteral("https://img.example/a.jpg");
    full.bgColor = QColor(1, 2, 3, 128);
    full.color = QColor(Qt::white);
    // An explicit false differs from an unset shadow, and the half-transparent bgColor needs its
    // alpha kept. The round trip below fails if either is lost.
    full.shadow = false;
    EXPECT_EQ(BackgroundConfig::fromStorage(backgroundToStorage(full)), full);
}

// The height is the width divided by the ratio, capped at 120. Width 300 at ratio 3 gives 300 x
// 100. Width 400 at ratio 3 would be 133 high, so the height becomes 120 and the width 120 * 3 =
// 360. At ratio 0.8 the cap gives 96 x 120, and ratio 0 uses the full width at height 120.
TEST_F(BackgroundConfigDialogTest, ThePreviewKeepsTheRatioWithinTheWidth)
{
    const struct
    {
        double width;
        double ratio;
        QSizeF size;
    } cases[] = {
        {300, 3, QSizeF(300, 100)}, {400, 3, QSizeF(360, 120)}, {300, 0, QSizeF(300, 120)},
        {200, 2, QSizeF(200, 100)}, {300, 0.8, QSizeF(96, 120)},
    };
    // QSizeF compares with a tolerance, so rounding in products such as 120 * 0.8 does not fail a
    // row.
    for (const auto &c : cases)
        EXPECT_EQ(backgroundPreviewSize(c.width, c.ratio), c.size) << c.width << " " << c.ratio;
}

TEST_F(BackgroundConfigDialogTest, AFailedUploadSavesNothingAndSaysSo)
{
    // An empty answer from the store stands for a failed upload.
    uploadAnswer.clear();
    BackgroundConfigDialogContent dialog(BackgroundConfig(), upload(BackgroundUploadConfig::kCashTag), 3);
    const QString picked = writePicture(appTemporaryPath(), QStringLiteral("picked-fail.png"));
    OwnImageFiles::remember(picked);
    dialog.setPickedPicture(picked);
    dialog.setShadow(true);
    // No value means nothing for the caller to store, which is different from a value holding an
    // empty setting.
    EXPECT_FALSE(awaitTask(dialog.finish()).has_value());
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("上传失败，请重试")});
    // The user's choices stay for another try.
    EXPECT_EQ(dialog.pickedFile(), picked);
    EXPECT_TRUE(QFile::exists(picked));
    EXPECT_EQ(dialog.config().shadow, true);
}

TEST_F(BackgroundConfigDialogTest, ResetAnswersAnEmptySettingOnlyAfterTheConfirmation)
{
    BackgroundConfig start;
    start.bg = QStringLiteral("https://img.example/a.jpg");
    start.color = QColor(Qt::red);
    start.shadow = true;
    DialogTestWindow window;
    // Refuses the reset in the first round and confirms it in the second, each time in a dialog
    // opened anew from the same start setting.
    for (const bool confirm : {false, true}) {
        QCoro::Task<std::optional<BackgroundConfig>> opened
            = showBackgroundConfigDialog(window.get(), start, upload(BackgroundUploadConfig::kCashTag), 3);
        auto *dialog = window.settledView<BackgroundConfigDialogContent>();
        ASSERT_TRUE(dialog);
        // The dialog takes at most 0.618 of the window width; the extra pixel allows for rounding.
        EXPECT_LE(dialog->width(), int(window.get()->width() * 0.618) + 1);
        // The task stays pending while the question is open. It is kept here so that the button
        // can be clicked first and the task awaited afterwards; awaiting it now would wait for an
        // answer nobody gives.
        QCoro::Task<> resetting = dialog->resetTap();
        auto *ask = window.settledView<AlertDialogView>();
        ASSERT_TRUE(ask);
        // The two buttons are returned as different pointer types, so one is cast to QWidget to
        // give the conditional a common type.
        clickCentre(confirm ? static_cast<QWidget *>(ask->okButton()) : ask->cancelButton());
        awaitTask(std::move(resetting));
        if (!confirm) {
            ASSERT_EQ(window.settledView<BackgroundConfigDialogContent>(), dialog) << "refused: the dialog stays";
            // Leaving with Escape answers nullopt, so the caller keeps its setting. The confirmed
            // reset below answers a value that holds an empty setting.
            QTest::keyClick(dialog, Qt::Key_Escape);
            EXPECT_EQ(awaitTask(std::move(opened)), std::nullopt);
            continue;
        }
        const std::optional<BackgroundConfig> answer = awaitTask(std::move(opened));
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(*answer, BackgroundConfig());
    }
    window.waitUntilClear();
}

TEST_F(BackgroundConfigDialogTest, ATranslucentColourShowsTheCheckerboardAndThePictureAtItsAlpha)
{
    const QString picked = writePicture(appTemporaryPath(), QStringLiteral("red_background.png"));
    {
        // Overwrites the helper's dark cyan picture with pure red, so each colour channel of the
        // sampled pixel tells a different part of the blend.
        QImage red(800, 400, QImage::Format_RGB32);
        red.fill(QColor(255, 0, 0));
        ASSERT_TRUE(red.save(picked, "PNG"));
    }
    OwnImageFiles::remember(picked);
    BackgroundConfig config;
    // Blue under a red picture: if the colour were painted too, the blue channel would come out
    // clearly higher than expected.
    config.bgColor = QColor(0, 0, 255, 128);
    BackgroundConfigDialogContent dialog(config, upload("cash"), 3);
    dialog.setPickedPicture(picked);
    dialog.resize(400, 600);
    dialog.show();
    QWidget *preview = dialog.findChild<QWidget *>(QStringLiteral("BackgroundConfigPreview"));
    ASSERT_TRUE(preview);
    const QImage shown = preview->grab().toImage();
    // Between the samples (left middle), clear of their text.
    const QPoint at(shown.width() / 4, shown.height() / 2);
    // The checkerboard square under the sampled pixel.
    const bool odd = ((at.x() / 8) + (at.y() / 8)) % 2 == 1;
    const QColor under = odd ? QColor(0xE8, 0xED, 0xF3) : QColor(0xF8, 0xFA, 0xFC);
    // Alpha 128 gives about 0.502. Over the lighter square that makes red 128 + 123.5 = 251.5,
    // green 124.5 and blue 125.5. The tolerance of 3 below covers rounding while scaling and
    // blending.
    const double alpha = 128 / 255.0;
    const QColor pixel = shown.pixelColor(at);
    EXPECT_NEAR(pixel.red(), 255 * alpha + under.red() * (1 - alpha), 3);
    EXPECT_NEAR(pixel.green(), under.green() * (1 - alpha), 3);
    EXPECT_NEAR(pixel.blue(), under.blue() * (1 - alpha), 3) << "the colour itself is not painted under a picture";

    // Opaque: the picture whole, no checkerboard.
    config.bgColor = QColor(0, 0, 255);
    BackgroundConfigDialogContent opaque(config, upload("cash"), 3);
    opaque.setPickedPicture(picked);
    opaque.resize(400, 600);
    opaque.show();
    const QImage full = opaque.findChild<QWidget *>(QStringLiteral("BackgroundConfigPreview"))->grab().toImage();
    // At full alpha nothing is blended, so the pixel has to match exactly and no tolerance is
    // needed.
    EXPECT_EQ(full.pixelColor(full.width() / 4, full.height() / 2), QColor(255, 0, 0));
}

} // namespace
