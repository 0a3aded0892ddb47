/*
 * Checks that makePrivatePath creates missing folders for the owner alone and leaves the mode of
 * existing ones as it was, and that restrictNewFileModes makes files and folders created by plain
 * Qt calls private too.
 */
#include "common/private_files.h"

#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

const QFileDevice::Permissions kOwnerFolder = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
const QFileDevice::Permissions kOwnerFile = QFileDevice::ReadUser | QFileDevice::WriteUser;

// Qt reports the rights of the owner and of the current user in separate hex digits. The mask
// drops the owner digit, so the result compares with constants built from the User flags.
QFileDevice::Permissions modeOf(const QString &path)
{
    return QFile::permissions(path) & 0x0FFF;
}

} // namespace

TEST(PrivateFilesTest, EveryCreatedFolderIsTheOwnersAloneAndExistingOnesKeepTheirMode)
{
    const QString existing = testHomePath() + QStringLiteral("/shared");
    ASSERT_TRUE(QDir().mkpath(existing));
    ASSERT_TRUE(QFile::setPermissions(existing, QFileDevice::Permissions(0x7755))); // 0755
    const QString deepest = existing + QStringLiteral("/a/b/c");
    ASSERT_TRUE(makePrivatePath(deepest));
    for (const QString &created : {existing + QStringLiteral("/a"), existing + QStringLiteral("/a/b"), deepest})
        EXPECT_EQ(modeOf(created), kOwnerFolder) << qPrintable(created);
    EXPECT_EQ(modeOf(existing), QFileDevice::Permissions(0x0755)) << "not the application's to narrow";
    EXPECT_TRUE(makePrivatePath(deepest)) << "already there";

    const QString file = existing + QStringLiteral("/a/file");
    QFile(file).open(QIODevice::WriteOnly);
    // A regular file stands in the middle of this path, so no folder can be made below it.
    EXPECT_FALSE(makePrivatePath(file + QStringLiteral("/below")));
    EXPECT_FALSE(makePrivatePath(QString()));
}

TEST(PrivateFilesTest, TheNarrowedCreationMaskMakesWhatLibrariesCreatePrivate)
{
    // The umask belongs to the whole process. Starting from a known 022 makes the narrowing
    // visible, and the saved value is put back for later tests.
    const mode_t previous = ::umask(022);
    restrictNewFileModes();
    const QString folder = testHomePath() + QStringLiteral("/by-library");
    ASSERT_TRUE(QDir().mkdir(folder));
    QFile file(folder + QStringLiteral("/journal"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ::umask(previous);
    EXPECT_EQ(modeOf(folder), kOwnerFolder);
    EXPECT_EQ(modeOf(file.fileName()), kOwnerFile);
}
