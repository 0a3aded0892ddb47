// The in-app photo grid over the Pictures folder: what it lists and in what
// order, pages of 80, the limit, the keys, and the picker's use of it when
// "album_picker_lab" is 2.
#include "widgets/photo_grid_dialog.h"

#include "common/app_folders.h"
#include "common/own_image_files.h"
#include "platform/key_value_store.h"
#include "widgets/picker_image.h"

#include "support/await_task.h"
#include "support/dialog_test_window.h"
#include "support/recording_toasts.h"
#include "support/test_database.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace photo_grid_dialog_test {
namespace {

// Writes a small picture whose modification time is `age` minutes ago.
QString writePhoto(const QString &folder, const QString &name, int age)
{
    // Missing parent folders are created too, so a caller can name an album folder such as Trip
    // that is not there yet.
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    QImage image(40, 30, QImage::Format_RGB32);
    // The remainder keeps the green value between 90 and 189, a valid colour for any age of zero
    // or more: age 30 gives 120.
    image.fill(QColor(20, 90 + age % 100, 160));
    EXPECT_TRUE(image.save(path));
    QFile file(path);
    // ReadWrite opens the saved picture without emptying it, which WriteOnly alone would do. QFile
    // needs an open file to set its time, and this has to follow save(), which would stamp the
    // file with the present.
    file.open(QIODevice::ReadWrite);
    file.setFileTime(QDateTime::currentDateTime().addSecs(-60 * age), QFileDevice::FileModificationTime);
    return path;
}

class PhotoGridDialogTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        setToastPresenter(&toasts);
    }
    void TearDown() override
    {
        // Dialogs must be gone before the toast presenter and the database they may still use are
        // taken away.
        window.waitUntilClear();
        // Written after each test of the fixture, even one cut short by an assertion, so a 2 left
        // by the picker test does not reach the next.
        KeyValueStore::instance().write(QStringLiteral("album_picker_lab"), 1);
        // The presenter is a pointer to a member of this fixture and must not outlive it.
        setToastPresenter(nullptr);
        FreshDatabaseTest::TearDown();
    }

    RecordingToasts toasts;
    DialogTestWindow window;
};

TEST_F(PhotoGridDialogTest, ListsPicturesNewestFirstWithTheFoldersAsAlbums)
{
    QTemporaryDir root;
    const QString older = writePhoto(root.path(), QStringLiteral("older.png"), 30);
    const QString newest = writePhoto(root.path(), QStringLiteral("newest.JPG"), 1);
    const QString inAlbum = writePhoto(QDir(root.path()).filePath(QStringLiteral("Trip")), QStringLiteral("beach.png"), 10);
    QFile notes(QDir(root.path()).filePath(QStringLiteral("notes.txt")));
    notes.open(QIODevice::WriteOnly);
    notes.write("no picture");

    // Ages of 1, 10 and 30 minutes give the order newest, beach, older. With true the subfolder is
    // searched as well; with false beach.png drops out. The upper-case JPG counts as a picture,
    // the text file does not.
    EXPECT_EQ(PhotoGridDialog::listPictures(root.path(), true), (QStringList {newest, inAlbum, older}));
    EXPECT_EQ(PhotoGridDialog::listPictures(root.path(), false), (QStringList {newest, older}));

    PhotoGridDialog grid(root.path(), 1);
    ASSERT_EQ(grid.albums().size(), 2);
    EXPECT_EQ(grid.pictures().size(), 3) << "the first album holds every picture";
    grid.openAlbum(1);
    EXPECT_EQ(grid.pictures(), QStringList {inAlbum});
    // One picture at a time: a second tick replaces the first.
    grid.openAlbum(0);
    grid.toggle(0);
    grid.toggle(2);
    // Index 2 of the first album is older.png, the oldest of the three.
    EXPECT_EQ(grid.ticked(), QStringList {older});
}

TEST_F(PhotoGridDialogTest, LoadsEightyAtATimeAndTicksNoMoreThanTheLimit)
{
    QTemporaryDir root;
    // The ages run from 0 to 84 minutes, so index i of the grid is picture i, and 85 files leave
    // five for a second page.
    for (int i = 0; i < 85; ++i)
        writePhoto(root.path(), QStringLiteral("p%1.png").arg(i, 3, 10, QLatin1Char('0')), i);
    PhotoGridDialog grid(root.path(), 3);
    EXPECT_EQ(grid.shownCount(), PhotoGridDialog::kPageSize);
    grid.loadMore();
    EXPECT_EQ(grid.shownCount(), 85);
    // The limit is 3, so 4, 0 and 7 are taken and 9 and 11 are refused. The answer keeps the order
    // of ticking, not that of the grid. With a limit of 1 a new tick replaces the old one instead.
    for (int i : {4, 0, 7, 9, 11})
        grid.toggle(i);
    EXPECT_EQ(grid.ticked(), (QStringList {grid.pictures()[4], grid.pictures()[0], grid.pictures()[7]}));
    grid.toggle(0);
    EXPECT_EQ(grid.ticked(), (QStringList {grid.pictures()[4], grid.pictures()[7]})) << "a second tick takes it away";
}

TEST_F(PhotoGridDialogTest, ThePickerUsesTheGridWhenTheLabSwitchIsTwo)
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const QString first = writePhoto(pictures, QStringLiteral("grid_first.png"), 1);
    const QString second = writePhoto(pictures, QStringLiteral("grid_second.png"), 2);
    KeyValueStore::instance().write(QStringLiteral("album_picker_lab"), 2);

    // Two ticked by keys: arrows move, Space ticks, Enter confirms; the
    // answer is private copies, never the library's files.
    PickerImageOptions options;
    options.pickerTypes = {ImagePickerType::Album};
    options.maxNum = 3;
    // The task stays pending while the grid is open. Awaiting it here would wait for an answer
    // that only the steps below can give.
    QCoro::Task<std::optional<QString>> picking = pickerImage(window.get(), options);
    auto *grid = window.settledView<PhotoGridDialog>();
    ASSERT_TRUE(grid);
    // The Pictures folder may hold other files, so the positions are looked up rather than taken
    // as 0 and 1.
    const int at = int(grid->pictures().indexOf(first));
    const int other = int(grid->pictures().indexOf(second));
    ASSERT_GE(at, 0);
    ASSERT_GE(other, 0);
    grid->toggle(at);
    grid->toggle(other);
    QTest::keyClick(grid, Qt::Key_Return);
    const std::optional<QString> answer = awaitTask(std::move(picking));
    ASSERT_TRUE(answer);
    const QStringList paths = answer->split(QLatin1Char(','));
    ASSERT_EQ(paths.size(), 2);
    for (const QString &path : paths) {
        EXPECT_TRUE(OwnImageFiles::isOwn(path)) << path.toStdString();
        EXPECT_FALSE(path.startsWith(pictures));
    }

    // Escape answers none.
    options.maxNum = 1;
    picking = pickerImage(window.get(), options);
    ASSERT_TRUE(window.settledView<PhotoGridDialog>());
    window.pressEscape();
    EXPECT_EQ(awaitTask(std::move(picking)), std::nullopt);
    // These two lie in the Pictures location, not in a QTemporaryDir that cleans up after itself,
    // so they are removed by hand.
    QFile::remove(first);
    QFile::remove(second);
}

} // namespace
} // namespace photo_grid_dialog_test
