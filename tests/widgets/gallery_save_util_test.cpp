/*
 * Runs image saving, image download and base64 image caching against temporary folders and a local
 * fake server. The save tests replace the location chooser with a coroutine, so that no dialog
 * opens and the test decides the folder or the refusal. A save asks this chooser for a path,
 * writes the bytes there and returns a status, from which the feedback text is made. The chooser
 * is shared static state, so the fixture installs it before each save test and removes it
 * afterwards.
 */
#include "common/base64_image.h"
#include "common/errors.h"
#include "common/file_util_fixture.h"
#include "support/fake_server.h"
#include "widgets/gallery_save_util.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The fixture is both the input and the record of the chooser: a test sets `chosen` before saving
// and reads `askedTitle` and `askedName` afterwards.
class GallerySaveUtilTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The lambda reads `chosen` when a save asks, not when it is installed, so a test can
        // change the answer at any point after SetUp.
        GallerySaveUtil::setLocationChooser([this](QString title, QString name) -> QCoro::Task<std::optional<QString>> {
            askedTitle = title;
            askedName = name;
            // A copy: the fixture keeps its value.
            const std::optional<QString> answer
                = chosen ? std::optional<QString>(QDir(*chosen).filePath(name)) : chosen;
            co_return answer;
        });
    }
    // The installed chooser holds `this`, so it has to be gone before the fixture is destroyed, or
    // a later save would call into a dead object.
    void TearDown() override { GallerySaveUtil::setLocationChooser(nullptr); }

    // Must stay declared before `chosen`, whose initializer calls `folder.path()`; members are
    // built in order of declaration.
    QTemporaryDir folder;
    // The folder the user goes to in the save dialog, keeping its name.
    std::optional<QString> chosen = folder.path();
    QString askedTitle;
    QString askedName;
};

TEST_F(GallerySaveUtilTest, ExtensionFromTheSourceAddress)
{
    // A missing, empty or extensionless address falls back to png, and B.JPEG shows that case is
    // ignored and jpeg is shortened to jpg. The query counts too: a.jpg?fmt=.png gives png
    // although its path ends in .jpg.
    const std::pair<std::optional<QString>, const char *> cases[] = {
        {std::nullopt, "png"},
        {QStringLiteral(""), "png"},
        {QStringLiteral("https://x.example.com/a/B.JPEG"), "jpg"},
        {QStringLiteral("https://x.example.com/a.jpg?fmt=.png"), "png"},
        {QStringLiteral("https://x.example.com/pic.webp"), "webp"},
        {QStringLiteral("https://x.example.com/noext"), "png"},
    };
    for (const auto &[url, extension] : cases)
        EXPECT_EQ(GallerySaveUtil::imageExtFromUrl(url), QString::fromLatin1(extension))
            << url.value_or("none").toStdString();
}

TEST_F(GallerySaveUtilTest, SavesWhereTheUserChoseUnderTheProposedName)
{
    const GallerySaveResult first = awaitTask(
        GallerySaveUtil::saveImageBytes("one", QStringLiteral("pimo_chart"), QStringLiteral("https://h/p.JPG")));
    EXPECT_EQ(askedTitle, QStringLiteral("选择保存位置"));
    EXPECT_TRUE(askedName.startsWith(QStringLiteral("pimo_chart_")));
    EXPECT_TRUE(askedName.endsWith(QStringLiteral(".jpg")));
    ASSERT_EQ(first.status, GallerySaveStatus::success);
    // The chooser answered with the folder joined to the proposed name, so the reported path has
    // to be exactly that, with nothing renamed on the way.
    EXPECT_EQ(first.path, std::optional<QString>(QDir(folder.path()).filePath(askedName)));
    QFile written(*first.path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("one"));
    // The same QFile object is opened again below, and opening a device that is still open fails.
    written.close();
    EXPECT_EQ(GallerySaveUtil::saveResultFeedbackText(first), QStringLiteral("已保存到: ") + *first.path);

    // The user chose the same file again (the dialog asked before replacing
    // it): it is replaced whole, with nothing else left in the folder.
    GallerySaveUtil::setLocationChooser([&](QString, QString) -> QCoro::Task<std::optional<QString>> {
        const std::optional<QString> again = first.path;
        co_return again;
    });
    // This save passes no address, yet the file keeps its .jpg name, because the second chooser
    // ignores the proposed name and returns the first path.
    const GallerySaveResult second = awaitTask(GallerySaveUtil::saveImageBytes("two", QStringLiteral("pimo_chart")));
    ASSERT_EQ(second.status, GallerySaveStatus::success);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("two"));
    // `askedName` still holds the first proposal, since the second chooser does not record one.
    // The Hidden filter makes a leftover temporary file with a leading dot show up as well.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList {askedName});
}

TEST_F(GallerySaveUtilTest, DismissedAndFailedSaves)
{
    // The fixture's chooser passes an empty optional through unchanged, which is how a closed
    // dialog is reported.
    chosen = std::nullopt;
    const GallerySaveResult dismissed = awaitTask(GallerySaveUtil::saveImageBytes("x"));
    EXPECT_EQ(dismissed.status, GallerySaveStatus::cancelled);
    EXPECT_EQ(GallerySaveUtil::saveResultFeedbackText(dismissed), QStringLiteral("操作已取消"));
    EXPECT_TRUE(QDir(folder.path()).isEmpty());

    // The parent folder does not exist, so the path is a valid answer from the chooser but cannot
    // be written. That has to come back as a status, not as an exception.
    chosen = folder.path() + QStringLiteral("/no/such/folder");
    const GallerySaveResult failed = awaitTask(GallerySaveUtil::saveImageBytes("x"));
    EXPECT_EQ(failed.status, GallerySaveStatus::failed);
    EXPECT_EQ(GallerySaveUtil::saveResultFeedbackText(failed), QStringLiteral("保存失败"));
    EXPECT_EQ(GallerySaveUtil::saveResultFeedbackText({GallerySaveStatus::success, std::nullopt}),
              QStringLiteral("已保存至相册"));
}

TEST_F(GallerySaveUtilTest, DownloadGivesBytesOnlyForSuccess)
{
    FakeServer server;
    // The server echoes the `size` parameter as the body, so receiving "big" proves that the query
    // map reached the request.
    server.on(QStringLiteral("GET"), QStringLiteral("/img"), [](const FakeRequest &request) {
        return FakeResponse {200, request.query.queryItemValue(QStringLiteral("size")).toUtf8(), "image/png"};
    });
    server.reply(QStringLiteral("GET"), QStringLiteral("/denied"), FakeResponse {403, "no", "text/plain"});
    EXPECT_EQ(awaitTask(GallerySaveUtil::downloadImageBytes(
                  server.baseUrl() + QStringLiteral("/img"),
                  QMap<QString, QString> {{QStringLiteral("size"), QStringLiteral("big")}})),
              QByteArray("big"));
    // The 403 answer carries the body "no", so a result without a value shows that the status
    // decides, not the presence of bytes.
    EXPECT_FALSE(awaitTask(GallerySaveUtil::downloadImageBytes(server.baseUrl() + QStringLiteral("/denied"))));
}

TEST(Base64ImageTest, EqualTextsShareTheCachedFile)
{
    // Unequal sides let the size checks below catch a swapped width and height.
    QImage picture(4, 3, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    const QByteArray bytes = encodedImage(picture);
    const Base64Image first(QString::fromLatin1(bytes.toBase64()));
    const Base64Image second(QString::fromLatin1(bytes.toBase64()));
    EXPECT_EQ(first, second);
    EXPECT_EQ(qHash(first), qHash(second));
    EXPECT_EQ(first.cacheKey(), second.cacheKey());
    EXPECT_EQ(first.load().size(), QSize(4, 3));
    // Only `first` has been loaded by now, so the file found under the path of `second` was not
    // put there by a load of its own.
    EXPECT_TRUE(QFile::exists(second.cacheFilePath()));
    EXPECT_EQ(second.load().size(), QSize(4, 3));

    // Two ways to fail: no text at all, and valid base64 whose decoded bytes are not a picture.
    // Both have to surface as FormatError.
    EXPECT_THROW(Base64Image(QString()).load(), FormatError);
    EXPECT_THROW(Base64Image(QString::fromLatin1(QByteArray("no picture").toBase64())).load(), FormatError);
}

} // namespace
