/*
 * Tests picking and saving pictures on the desktop. Picking goes through a fake file selector that
 * answers at once and records the options it was given, so no dialog opens. Saving writes real
 * files into the user's Pictures location and reads them back. The fixture gives each test a new
 * selector and library.
 */
#include "platform/photo_library.h"

#include "platform/file_selector.h"

#include "common/file_util_fixture.h"
#include "support/await_task.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Answers the dialogs with fixed paths and keeps what they were asked.
class FakeFileSelector : public FileSelector
{
public:
    // An empty list plays a cancelled dialog; otherwise openFile answers with the first path and
    // openFiles with all of them.
    QStringList answer;
    QList<FileDialogOptions> asked;

    QCoro::Task<std::optional<QString>> openFile(FileDialogOptions options) override
    {
        asked.append(options);
        co_return answer.isEmpty() ? std::nullopt : std::optional<QString>(answer.front());
    }
    QCoro::Task<std::optional<QStringList>> openFiles(FileDialogOptions options) override
    {
        asked.append(options);
        co_return answer.isEmpty() ? std::nullopt : std::optional<QStringList>(answer);
    }
    // Picking does not need the save and folder dialogs, so they answer as cancelled.
    QCoro::Task<std::optional<QString>> saveFileLocation(FileDialogOptions) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> directoryPath(FileDialogOptions) override { co_return std::nullopt; }
};

QByteArray pngBytes()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    return encodedImage(image);
}

class PhotoLibraryTest : public ::testing::Test
{
protected:
    // Declared before the library, which is constructed from it. The shared pointer lets a test
    // change the answer after the library exists.
    std::shared_ptr<FakeFileSelector> selector = std::make_shared<FakeFileSelector>();
    DesktopPhotoLibrary library {selector};
};

TEST_F(PhotoLibraryTest, ReportsWhatLinuxOffers)
{
    EXPECT_TRUE(library.isAvailable());
    EXPECT_FALSE(library.hasCamera());
}

TEST_F(PhotoLibraryTest, PicksThroughTheOpenDialogWithImageFilters)
{
    selector->answer = {QStringLiteral("/p/1.jpg"), QStringLiteral("/p/2.png"), QStringLiteral("/p/3.webp")};

    // The dialog returns three paths but the limit is 2, so the first two are kept in order.
    const auto picked = awaitTask(library.pickImages(2));
    ASSERT_TRUE(picked);
    EXPECT_EQ(*picked, QStringList({QStringLiteral("/p/1.jpg"), QStringLiteral("/p/2.png")}));
    EXPECT_EQ(awaitTask(library.pickImage()), std::optional<QString>(QStringLiteral("/p/1.jpg")));

    // One dialog per pick. The count is asserted first, so the loop cannot pass by running over an
    // empty list.
    ASSERT_EQ(selector->asked.size(), 2);
    for (const FileDialogOptions &options : selector->asked) {
        ASSERT_EQ(options.filters.size(), 1);
        EXPECT_TRUE(options.filters.front().extensions.contains(QStringLiteral("jpg")));
        EXPECT_TRUE(options.filters.front().extensions.contains(QStringLiteral("png")));
    }

    // A cancelled dialog gives no value, which callers can tell from an empty selection.
    selector->answer.clear();
    EXPECT_FALSE(awaitTask(library.pickImages(9)));
    EXPECT_FALSE(awaitTask(library.pickImage()));
}

TEST_F(PhotoLibraryTest, SavesIntoPicturesUnderNewNamesThatNeverReplaceAFile)
{
    const QByteArray bytes = pngBytes();

    // Same bytes and same prefix twice in a row, so a name built from the prefix alone would
    // collide.
    const auto first = library.saveImage(bytes, QStringLiteral("pimo_chart"));
    const auto second = library.saveImage(bytes, QStringLiteral("pimo_chart"));

    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_NE(*first, *second);
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    for (const QString &path : {*first, *second}) {
        const QFileInfo file(path);
        // Both sides go through absolutePath(), so a different spelling of the same folder does
        // not matter.
        EXPECT_EQ(file.absolutePath(), QDir(pictures).absolutePath());
        EXPECT_TRUE(file.fileName().startsWith(QStringLiteral("pimo_chart_")));
        EXPECT_EQ(file.suffix(), QStringLiteral("png"));
        QFile saved(path);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        // The picture is stored byte for byte, not encoded again.
        EXPECT_EQ(saved.readAll(), bytes);
    }
}

TEST_F(PhotoLibraryTest, RefusesBytesThatAreNoPictureAndUnsafePrefixes)
{
    // The content decides: a shell script is refused whatever name it is given.
    EXPECT_FALSE(library.saveImage(QByteArray("#!/bin/sh\nrm -rf ~\n"), QStringLiteral("x")));

    // Taken literally this prefix would land two folders above Pictures. The picture is still
    // saved, but directly inside Pictures.
    const auto saved = library.saveImage(pngBytes(), QStringLiteral("../../escape"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(QFileInfo(*saved).absolutePath(),
              QDir(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)).absolutePath());
}

} // namespace
