/*
 * Compares the folders that directories() and applicationFolderPath() give with the XDG locations
 * under the test home, and checks their permissions on disk.
 */
#include "platform/standard_directories.h"

#include "support/test_environment.h"

#include <QFileInfo>

#include <gtest/gtest.h>

TEST(StandardDirectoriesTest, FoldersFollowTheXdgHomesAndPrivateOnesAreOwnerOnly)
{
    const QString home = testHomePath();
    EXPECT_EQ(directories().applicationSupportPath(), home + QStringLiteral("/data"));
    EXPECT_EQ(applicationFolderPath(), home + QStringLiteral("/data/PimoDesktop"));
    EXPECT_EQ(directories().applicationDocumentsPath(), home + QStringLiteral("/data/PimoDesktop/documents"));
    EXPECT_EQ(directories().temporaryPath(), home + QStringLiteral("/cache/PimoDesktop"));

    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    for (const QString &path :
         {applicationFolderPath(), directories().applicationDocumentsPath(), directories().temporaryPath()}) {
        const QFileInfo info(path);
        EXPECT_TRUE(info.isDir()) << path.toStdString();
        // The mask 0x0077 takes the three group bits (0x0070) and the three bits for others
        // (0x0007), so a folder of mode 0750 would leave 0x0050 and fail.
        EXPECT_EQ(info.permissions() & 0x0077, QFileDevice::Permissions()) << path.toStdString();
        EXPECT_TRUE((info.permissions() & ownerOnly) == ownerOnly);
    }
}

TEST(StandardDirectoriesTest, RelativeXdgValuesAreIgnored)
{
    const QByteArray saved = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", "relative/cache");
    const QString temporary = directories().temporaryPath();
    // Put back before the check, because the environment is shared by every test in the process.
    qputenv("XDG_CACHE_HOME", saved);
    EXPECT_EQ(temporary, testHomePath() + QStringLiteral("/.cache/PimoDesktop"));
}
