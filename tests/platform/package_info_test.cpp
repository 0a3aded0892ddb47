/*
 * Checks the version, build number, names and signature reported for the running program. The
 * version comes from a QCoreApplication setting that each test may change, while the signature is
 * computed from the executable's own bytes.
 */
#include "platform/package_info.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class PackageInfoTest : public ::testing::Test
{
protected:
    // The application version is shared by the whole process, so it is cleared for the tests that
    // follow.
    void TearDown() override { QCoreApplication::setApplicationVersion(QString()); }
};

TEST_F(PackageInfoTest, SplitsTheBuildNumberOffTheVersion)
{
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.0+45"));
    PackageInformation info = QtPackageInfo().packageInformation();
    EXPECT_EQ(info.version, QStringLiteral("1.2.0"));
    EXPECT_EQ(info.buildNumber, QStringLiteral("45"));
    EXPECT_EQ(info.appName, QStringLiteral("PimoDesktop"));
    EXPECT_EQ(info.packageName, QFileInfo(QCoreApplication::applicationFilePath()).fileName());

    // Without a plus sign the whole text is the version and the build number stays empty.
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    info = QtPackageInfo().packageInformation();
    EXPECT_EQ(info.version, QStringLiteral("1.0.0"));
    EXPECT_TRUE(info.buildNumber.isEmpty());
}

TEST_F(PackageInfoTest, BuildSignatureIsTheExecutablesSha256)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("abc"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("abc");
    // Closing flushes the buffered bytes, so the hash sees all three.
    file.close();

    EXPECT_EQ(QtPackageInfo::fileSignature(path),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    EXPECT_TRUE(QtPackageInfo::fileSignature(folder.filePath(QStringLiteral("missing"))).isEmpty());

    QtPackageInfo package;
    const QString signature = package.packageInformation().buildSignature;
    EXPECT_EQ(signature, QtPackageInfo::fileSignature(QCoreApplication::applicationFilePath()));
    // SHA-256 gives 32 bytes, written as two hex digits each.
    EXPECT_EQ(signature.size(), 64);
}

} // namespace
