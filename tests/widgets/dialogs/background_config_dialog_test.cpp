// The background dialog: which references may be drawn, which pictures may
// be uploaded, and what a save hands back.
#include "widgets/dialogs/background_config_dialog.h"

#include "common/app_folders.h"
#include "common/file_util.h"
#include "common/own_image_files.h"
#include "core/controllers/cash_screens.h"
#include "support/await_task.h"
#include "support/recording_toasts.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace {

class BackgroundConfigDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setToastPresenter(&toasts);
        CashImageStore store;
        store.uploadImage = [this](QByteArray bytes, QString tag) -> QCoro::Task<QString> {
            uploads.append({bytes, tag});
            QString result = uploadAnswer;
            co_return result;
        };
        store.deleteImage = [](QString) -> QCoro::Task<> { co_return; };
        setCashImageStore(store);
    }
    void TearDown() override
    {
        setCashImageStore({});
        setToastPresenter(nullptr);
    }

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
    QString uploadAnswer = QStringLiteral("https://img.example/up.jpg");
};

TEST_F(BackgroundConfigDialogTest, OnlyWebPicturesAndFilesOfThePictureStoreAreDrawn)
{
    writePicture(QDir(appDocumentsPath()).filePath(QString::fromLatin1(FileUtil::kImageFolder)),
                 QStringLiteral("bg.png"));
    const QString outside = writePicture(appTemporaryPath(), QStringLiteral("elsewhere.png"));
    const struct
    {
        QString reference;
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
        EXPECT_EQ(source ? std::optional(source->kind) : std::nullopt, c.kind) << c.reference.toStdString();
    }
    EXPECT_FALSE(backgroundPictureSource(std::nullopt).has_value());
}

TEST_F(BackgroundConfigDialogTest, SavingUploadsOnlyAPicturePickedHereAndCompressed)
{
    BackgroundConfig start;
    start.bg = QStringLiteral("file:.images/someone-elses.png");
    start.shadow = true;
    BackgroundConfigDialogContent dialog(start, upload(BackgroundUploadConfig::kGoldTag), 0);

    // A path that no picker of this run made is refused.
    dialog.setPickedFile(writePicture(QDir(appDocumentsPath()).filePath(QString::fromLatin1(FileUtil::kImageFolder)),
                                      QStringLiteral("not-picked.png")));
    EXPECT_FALSE(dialog.pickedFile().has_value());
    // An unchanged picture is handed back as it was, without an upload.
    const std::optional<BackgroundConfig> kept = awaitTask(dialog.finish());
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->bg, start.bg);
    EXPECT_TRUE(uploads.isEmpty());

    const QString picked = writePicture(appTemporaryPath(), QStringLiteral("picked.png"));
    OwnImageFiles::remember(picked);
    dialog.setPickedFile(picked);
    dialog.setTextColor(QColor(Qt::white));
    const std::optional<BackgroundConfig> saved = awaitTask(dialog.finish());
    ASSERT_TRUE(saved.has_value());
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_EQ(uploads[0].second, QStringLiteral("cash_gold_bg"));
    EXPECT_LE(uploads[0].first.size(), 50000);
    const QImage sent = QImage::fromData(uploads[0].first, "JPEG");
    ASSERT_FALSE(sent.isNull());
    EXPECT_LE(sent.width(), 400);
    EXPECT_LE(sent.height(), 200);
    EXPECT_EQ(saved->bg, uploadAnswer);
    EXPECT_EQ(saved->color, QColor(Qt::white));
    EXPECT_EQ(saved->shadow, true);
}

TEST_F(BackgroundConfigDialogTest, AFailedUploadSavesNothingAndSaysSo)
{
    uploadAnswer.clear();
    BackgroundConfigDialogContent dialog(BackgroundConfig(), upload(BackgroundUploadConfig::kCashTag), 3);
    const QString picked = writePicture(appTemporaryPath(), QStringLiteral("picked-fail.png"));
    OwnImageFiles::remember(picked);
    dialog.setPickedFile(picked);
    EXPECT_FALSE(awaitTask(dialog.finish()).has_value());
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("上传失败，请重试")});
    // The picture stays picked for another try.
    EXPECT_EQ(dialog.pickedFile(), picked);
}

TEST_F(BackgroundConfigDialogTest, ClearingEverythingLeavesAnEmptySetting)
{
    BackgroundConfig start;
    start.bg = QStringLiteral("https://img.example/a.jpg");
    start.color = QColor(Qt::red);
    start.shadow = true;
    EXPECT_FALSE(isEmptyBackground(start));
    BackgroundConfigDialogContent dialog(start, upload(BackgroundUploadConfig::kCashTag), 3);
    dialog.clearAll();
    const std::optional<BackgroundConfig> saved = awaitTask(dialog.finish());
    ASSERT_TRUE(saved.has_value());
    EXPECT_TRUE(isEmptyBackground(*saved));
    EXPECT_EQ(BackgroundConfig::fromStorage(backgroundToStorage(start)), start);
}

TEST_F(BackgroundConfigDialogTest, ATranslucentColourShowsTheCheckerboardAndThePictureAtItsAlpha)
{
    const QString picked = writePicture(appTemporaryPath(), QStringLiteral("red_background.png"));
    {
        QImage red(800, 400, QImage::Format_RGB32);
        red.fill(QColor(255, 0, 0));
        ASSERT_TRUE(red.save(picked, "PNG"));
    }
    OwnImageFiles::remember(picked);
    BackgroundConfig config;
    config.bgColor = QColor(0, 0, 255, 128);
    BackgroundConfigDialogContent dialog(config, upload("cash"), 3);
    dialog.setPickedFile(picked);
    dialog.resize(400, 600);
    dialog.show();
    QWidget *preview = dialog.findChild<QWidget *>(QStringLiteral("BackgroundConfigPreview"));
    ASSERT_TRUE(preview);
    const QImage shown = preview->grab().toImage();
    const QPoint at(shown.width() / 2, shown.height() / 2);
    // The checkerboard square under the sampled pixel.
    const bool odd = ((at.x() / 8) + (at.y() / 8)) % 2 == 1;
    const QColor under = odd ? QColor(0xE8, 0xED, 0xF3) : QColor(0xF8, 0xFA, 0xFC);
    const double alpha = 128 / 255.0;
    const QColor pixel = shown.pixelColor(at);
    EXPECT_NEAR(pixel.red(), 255 * alpha + under.red() * (1 - alpha), 3);
    EXPECT_NEAR(pixel.green(), under.green() * (1 - alpha), 3);
    EXPECT_NEAR(pixel.blue(), under.blue() * (1 - alpha), 3) << "the colour itself is not painted under a picture";

    // Opaque: the picture whole, no checkerboard.
    config.bgColor = QColor(0, 0, 255);
    BackgroundConfigDialogContent opaque(config, upload("cash"), 3);
    opaque.setPickedFile(picked);
    opaque.resize(400, 600);
    opaque.show();
    const QImage full = opaque.findChild<QWidget *>(QStringLiteral("BackgroundConfigPreview"))->grab().toImage();
    EXPECT_EQ(full.pixelColor(full.width() / 2, full.height() / 2), QColor(255, 0, 0));
}

} // namespace
