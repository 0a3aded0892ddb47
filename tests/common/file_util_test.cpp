/*
 * Exercises FileUtil on real files: extensions, cache names, size texts, image type sniffing,
 * folder deletion, the picture store and downloads. Pictures enter the store through
 * moveFileToDocumentDir, which returns a "file:.images/" reference; localImageFile turns such a
 * reference back into a path, and deleteLocalImageIfNeed removes the file behind it. Several tests
 * check that references and links leading out of the store are refused. Files are laid out below
 * the documents, temporary and home folders of the test environment.
 */
#include "common/errors.h"
#include "common/file_util.h"
#include "common/file_util_fixture.h"
#include "platform/standard_directories.h"
#include "support/fake_server.h"
#include "support/test_environment.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

namespace {

QString documents()
{
    return directories().applicationDocumentsPath();
}

TEST(FileUtilTest, ExtensionsFollowTheBaseName)
{
    // The full extension is what follows the first dot of the last path segment, with its case
    // kept; the last extension follows the final dot and is lower-cased. A leading dot counts as a
    // dot, so ".kelvarin.db" gives "kelvarin.db". Dots in folder names are ignored, and a URL's
    // query is not stripped.
    const struct
    {
        const char *path;
        const char *full;
        const char *last;
    } cases[] = {
        {"/tmp/a.zip.velnor", "zip.velnor", "velnor"},
        {"photo.JPG", "JPG", "jpg"},
        {"/data/noextension", "", ""},
        {"/data/endsindot.", "", ""},
        {"/data/.kelvarin.db", "kelvarin.db", "db"},
        {"x.tar.gz", "tar.gz", "gz"},
        {"/dir.with.dots/file", "", ""},
        {"https://host/p/img.PNG", "PNG", "png"},
        {"https://host/p/img.png?x=1", "png?x=1", "png?x=1"},
    };
    for (const auto &testCase : cases) {
        EXPECT_EQ(FileUtil::getFullExtension(QString::fromUtf8(testCase.path)), QString::fromUtf8(testCase.full))
            << testCase.path;
        EXPECT_EQ(FileUtil::getLastExtension(QString::fromUtf8(testCase.path)), QString::fromUtf8(testCase.last))
            << testCase.path;
    }
}

TEST(FileUtilTest, CachePathsAreFreshNamesInThePrivateFolder)
{
    // The folder path is escaped because it may hold characters with a meaning in a pattern, and
    // the pattern is anchored so that nothing may surround the ten random characters and the
    // extension.
    const QRegularExpression shape(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(directories().temporaryPath()) + QStringLiteral("/[_\\-0-9a-zA-Z]{10}\\.png")));
    const QString first = FileUtil::generateCacheFilePath(QStringLiteral("png"));
    EXPECT_TRUE(shape.match(first).hasMatch()) << first.toStdString();
    EXPECT_NE(first, FileUtil::generateCacheFilePath(QStringLiteral("png")));
    // The dot is added even when the extension is empty.
    EXPECT_TRUE(FileUtil::generateCacheFilePath(QString()).endsWith(QLatin1Char('.')));
    // Only a name is produced; creating the file is left to the caller.
    EXPECT_FALSE(QFileInfo::exists(first));
}

TEST(FileUtilTest, CopyToTemporaryFolderKeepsTheFullExtension)
{
    const QString source = writeTestFile(documents() + QStringLiteral("/backup.zip.velnor"), "bytes");
    const std::optional<QString> copy = FileUtil::copyFileToTempDirectory(source);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->endsWith(QStringLiteral(".zip.velnor")));
    EXPECT_EQ(readTestFile(*copy), QByteArray("bytes"));
    EXPECT_TRUE(QFileInfo::exists(source));

    // A source without an extension still gets a copy, whose fresh name then ends in a bare dot. A
    // missing source gives no path and does not throw.
    const std::optional<QString> bare
        = FileUtil::copyFileToTempDirectory(writeTestFile(documents() + QStringLiteral("/bare")));
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->endsWith(QLatin1Char('.')));
    EXPECT_FALSE(FileUtil::copyFileToTempDirectory(documents() + QStringLiteral("/missing")));
}

TEST(FileUtilTest, RenderSizeSteps)
{
    // The value moves to the next unit only when it is above 1024, not at 1024. So 1024 stays in
    // B, 1025 / 1024 = 1.0009 shows as 1.00K, and 1073741824 is divided twice to exactly 1024 and
    // stays in M.
    const std::pair<double, const char *> cases[] = {
        {0, "0.00B"},    {1024, "1024.00B"}, {1025, "1.00K"},
        {1536, "1.50K"}, {5242880, "5.00M"}, {1073741824, "1024.00M"},
    };
    for (const auto &[bytes, text] : cases)
        EXPECT_EQ(FileUtil::renderSize(bytes), QString::fromUtf8(text)) << bytes;
}

TEST(FileUtilTest, SniffImageType)
{
    // Whatever is not recognised as JPEG or PNG is reported as webp, including a GIF and data too
    // short to hold a whole signature.
    const std::pair<QByteArray, const char *> cases[] = {
        {QByteArray("\xFF\xD8\xFF\xE0", 4), "jpeg"},
        {QByteArray("\x89PNG\r\n\x1A\n....", 12), "png"},
        {QByteArray("\xFF", 1), "webp"},
        {QByteArray("GIF89a...."), "webp"},
        {QByteArray("\x89PNG", 4), "webp"},
    };
    for (const auto &[bytes, type] : cases)
        EXPECT_EQ(FileUtil::sniffUploadImageTypeFromBytes(bytes), QString::fromUtf8(type)) << type;
}

TEST(FileUtilTest, FolderSizeAndDeletion)
{
    const QString root = directories().temporaryPath() + QStringLiteral("/work");
    writeTestFile(root + QStringLiteral("/a.bin"), QByteArray(100, 'a'));
    writeTestFile(root + QStringLiteral("/sub/b.bin"), QByteArray(23, 'b'));
    // 100 + 23 bytes: subfolders are counted. A path to a single file gives that file's size, and
    // a missing path gives 0.
    EXPECT_EQ(FileUtil::getTotalSizeOfFilesInDir(root), 123.0);
    EXPECT_EQ(FileUtil::getTotalSizeOfFilesInDir(root + QStringLiteral("/a.bin")), 100.0);
    EXPECT_EQ(FileUtil::getTotalSizeOfFilesInDir(root + QStringLiteral("/none")), 0.0);

    // A link inside the folder goes, the folder it points at stays.
    const QString outside = writeTestFile(documents() + QStringLiteral("/keep/precious.txt"));
    ASSERT_TRUE(QFile::link(documents() + QStringLiteral("/keep"), root + QStringLiteral("/link")));

    // With false the folder is emptied but stays; with true, further down, it goes as well.
    FileUtil::delDir(root, false);
    EXPECT_TRUE(QFileInfo(root).isDir());
    // Hidden and system entries are listed too, so that a leftover dot file or dangling link would
    // not go unnoticed.
    EXPECT_TRUE(QDir(root).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    EXPECT_TRUE(QFileInfo::exists(outside));

    FileUtil::delDir(root, true);
    EXPECT_FALSE(QFileInfo::exists(root));

    // The root was deleted just above; writeTestFile creates it again.
    const QString single = writeTestFile(root + QStringLiteral("/c.bin"));
    FileUtil::deleteFile(single);
    EXPECT_FALSE(QFileInfo::exists(single));
    FileUtil::deleteFile(QString()); // nothing to do, nothing thrown
}

TEST(FileUtilTest, PicturesMoveIntoTheStoreUnderFreshNames)
{
    // Both sources are called b.png in different folders, so a store that kept the original name
    // would lose one of them.
    const QString first = writeTestFile(testHomePath() + QStringLiteral("/one/b.png"), "first");
    const QString second = writeTestFile(testHomePath() + QStringLiteral("/two/b.png"), "second");
    const QString firstReference = FileUtil::moveFileToDocumentDir(first);
    const QString secondReference = FileUtil::moveFileToDocumentDir(second);
    EXPECT_TRUE(firstReference.startsWith(QStringLiteral("file:.images/")));
    EXPECT_TRUE(firstReference.endsWith(QStringLiteral(".png")));
    EXPECT_NE(firstReference, secondReference) << "two pictures named alike must not overwrite each other";
    // A reference that does not resolve falls back to an empty path, which reads as empty bytes
    // and fails the comparison instead of throwing.
    EXPECT_EQ(readTestFile(FileUtil::localImageFile(firstReference).value_or(QString())), QByteArray("first"));
    EXPECT_EQ(readTestFile(FileUtil::localImageFile(secondReference).value_or(QString())), QByteArray("second"));
    EXPECT_TRUE(QFileInfo::exists(first)) << "the source stays";
    // A missing source gives an empty reference, not an exception.
    EXPECT_EQ(FileUtil::moveFileToDocumentDir(testHomePath() + QStringLiteral("/missing.png")), QString());

    // Deleting through one reference must leave the other picture alone.
    FileUtil::deleteLocalImageIfNeed(firstReference);
    EXPECT_FALSE(FileUtil::localImageFile(firstReference));
    EXPECT_TRUE(FileUtil::localImageFile(secondReference));
}

TEST(FileUtilTest, SavedImagesGetDistinctNames)
{
    const QString first = FileUtil::saveImageWithBytes("one", QStringLiteral("png"));
    const QString second = FileUtil::saveImageWithBytes("two", QStringLiteral("png"));
    EXPECT_NE(first, second);
    EXPECT_EQ(readTestFile(first), QByteArray("one"));
    EXPECT_EQ(readTestFile(second), QByteArray("two"));
    // The result is a plain path in the temporary folder, not a "file:" reference into the picture
    // store.
    EXPECT_TRUE(first.startsWith(directories().temporaryPath() + QLatin1Char('/')));
}

// References arrive from the server, shared books and backups: only what
// lies inside the picture store is a local image.
TEST(FileUtilTest, LocalReferencesStayInsideTheStore)
{
    writeTestFile(documents() + QStringLiteral("/.images/ok.png"));
    // Two targets outside the store: one next to it in the documents folder, one outside the
    // documents. The link placed inside the store leads to the second.
    const QString secret = writeTestFile(documents() + QStringLiteral("/secret.txt"));
    const QString home = writeTestFile(testHomePath() + QStringLiteral("/private.key"));
    QFile::link(home, documents() + QStringLiteral("/.images/link.png"));

    EXPECT_TRUE(FileUtil::localImageFile(QStringLiteral("file:.images/ok.png")));
    // Covers climbing out with "..", including from a path that begins inside the store, a link
    // whose target lies outside, a missing file, an empty path and other schemes.
    const char *refused[] = {
        "file:secret.txt",
        "file:.images/../secret.txt",
        "file:../../private.key",
        "file:.images/../../../private.key",
        "file:.images/link.png",
        "file:.images/missing.png",
        "file:",
        "https://example.com/ok.png",
        "webdav://.images/ok.png",
    };
    for (const char *reference : refused)
        EXPECT_FALSE(FileUtil::localImageFile(QString::fromUtf8(reference))) << reference;
    // An absolute path behind "file:" is refused as well.
    EXPECT_FALSE(FileUtil::localImageFile(QStringLiteral("file:") + home));
    EXPECT_FALSE(FileUtil::fileForLocalImagePath(QStringLiteral("file:../../private.key")));
    // A path without the "file:" prefix is not a store reference and comes back unchanged.
    EXPECT_EQ(FileUtil::fileForLocalImagePath(QStringLiteral("/some/path.png")), QStringLiteral("/some/path.png"));

    // Deleting must apply the same refusal as reading: neither the climbing path nor the link may
    // cost the file it leads to.
    FileUtil::deleteLocalImageIfNeed(QStringLiteral("file:.images/../secret.txt"));
    FileUtil::deleteLocalImageIfNeed(QStringLiteral("file:.images/link.png"));
    EXPECT_TRUE(QFileInfo::exists(secret));
    EXPECT_TRUE(QFileInfo::exists(home));
}

// The store's own folder as a link: every reference "inside" it is a file
// somewhere else.
TEST(FileUtilTest, ALinkedPictureStoreIsNeitherReadNorWrittenNorDeletedThrough)
{
    const QString store = documents() + QStringLiteral("/.images");
    // The real folder has to go first, because a link cannot be created under a name that is
    // taken.
    ASSERT_TRUE(QDir(store).removeRecursively());
    const QString elsewhere = testHomePath() + QStringLiteral("/elsewhere");
    const QString victim = writeTestFile(elsewhere + QStringLiteral("/photo.png"));
    ASSERT_TRUE(QFile::link(elsewhere, store));

    EXPECT_FALSE(FileUtil::localImageFile(QStringLiteral("file:.images/photo.png")));
    EXPECT_FALSE(FileUtil::fileForLocalImagePath(QStringLiteral("file:.images/photo.png")));
    // Refused even though no such file exists, so a caller gets no path for creating one through
    // the link.
    EXPECT_FALSE(FileUtil::fileForLocalImagePath(QStringLiteral("file:.images/new.png")));
    FileUtil::deleteLocalImageIfNeed(QStringLiteral("file:.images/photo.png"));
    EXPECT_TRUE(QFileInfo::exists(victim));
    const QString picked = writeTestFile(testHomePath() + QStringLiteral("/picked.png"));
    // Unlike a missing source, which gives an empty reference, a linked store is an error. The
    // listing below confirms that nothing was copied before the throw.
    EXPECT_THROW(FileUtil::moveFileToDocumentDir(picked), AppException);
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files), QStringList {QStringLiteral("photo.png")});
    // Removes the link itself, not the folder it points at, so the documents folder is not left
    // with a linked store.
    ASSERT_TRUE(QFile::remove(store));
}

TEST(FileUtilTest, DownloadImageSavesOnlySuccessfulAnswers)
{
    // A real PNG is encoded in memory, so the saved file can be compared byte for byte with what
    // the server sent.
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    FakeServer server;
    server.reply(QStringLiteral("GET"), QStringLiteral("/pic/img.PNG"), FakeResponse {200, png, "image/png"});
    server.reply(QStringLiteral("GET"), QStringLiteral("/pic/gone.png"), FakeResponse {404, "gone", "text/plain"});

    // waitFor blocks until the coroutine has finished. The address ends in ".PNG" while the saved
    // name must end in ".png", so the extension is lower-cased on the way.
    const std::optional<QString> saved
        = QCoro::waitFor(FileUtil::downloadImage(server.baseUrl() + QStringLiteral("/pic/img.PNG")));
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->endsWith(QStringLiteral(".png")));
    EXPECT_EQ(readTestFile(*saved), png);
    // A 404 has a body too, but it must not be handed back as a saved picture.
    EXPECT_FALSE(QCoro::waitFor(FileUtil::downloadImage(server.baseUrl() + QStringLiteral("/pic/gone.png"))));
}

} // namespace
