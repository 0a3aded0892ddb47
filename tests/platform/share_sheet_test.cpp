/*
 * Tests sharing on a desktop without a share dialog: files are shared by opening their folders,
 * texts by copying them to the clipboard. The folder opener is passed in as a callback, so the
 * tests record URLs or play a refusal without starting a file manager. The clipboard is the real
 * one of the process.
 */
#include "platform/share_sheet.h"

#include "support/test_environment.h"

#include "support/await_task.h"

#include <QClipboard>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// ASSERT_TRUE needs a void function and leaves only this helper when it fails.
void touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

class ShareSheetTest : public ::testing::Test
{
protected:
    QList<QUrl> opened;
    // Records each URL in the list declared above and reports success.
    DesktopShareSheet sheet {[this](const QUrl &url) {
        opened.append(url);
        return true;
    }};
};

TEST_F(ShareSheetTest, FilesAreSharedByShowingEachFolderOnce)
{
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("b")));
    touch(root.filePath(QStringLiteral("a1.pdf")));
    touch(root.filePath(QStringLiteral("a2.pdf")));
    touch(root.filePath(QStringLiteral("b/receipt.png")));
    // The clipboard may hold text from an earlier test, so it is compared with its former content,
    // not with an empty string.
    const QString clipboardBefore = QGuiApplication::clipboard()->text();

    ShareRequest request;
    request.subject = QStringLiteral("导出文件");
    // Two files lie in the root, one in b, and one does not exist. The missing one is skipped and
    // the root is opened once, which leaves two URLs in the order the folders first appear.
    request.files = {root.filePath(QStringLiteral("a1.pdf")), root.filePath(QStringLiteral("missing.pdf")),
                     root.filePath(QStringLiteral("a2.pdf")), root.filePath(QStringLiteral("b/receipt.png"))};
    const ShareResult result = awaitTask(sheet.share(request));

    EXPECT_EQ(result.status, ShareStatus::success);
    EXPECT_TRUE(result.shownInFolder);
    EXPECT_FALSE(result.copiedToClipboard);
    EXPECT_EQ(opened,
              QList<QUrl>({QUrl::fromLocalFile(root.path()), QUrl::fromLocalFile(root.filePath(QStringLiteral("b")))}));
    // A title that goes with files is no text to share.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), clipboardBefore);
}

TEST_F(ShareSheetTest, TextsGoToTheClipboardAfterTheSubject)
{
    ShareRequest request;
    request.subject = QStringLiteral("结算");
    request.texts = {QStringLiteral("张三 付 12.50"), QStringLiteral("李四 收 12.50")};
    const ShareResult result = awaitTask(sheet.share(request));

    EXPECT_EQ(result.status, ShareStatus::success);
    EXPECT_TRUE(result.copiedToClipboard);
    EXPECT_FALSE(result.shownInFolder);
    // The subject becomes the first line and each text follows on a line of its own.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("结算\n张三 付 12.50\n李四 收 12.50"));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ShareSheetTest, NothingToHandOverIsUnavailable)
{
    ShareRequest request;
    // A path that does not exist and an empty one are both passed over, which leaves nothing to
    // share.
    request.files = {QStringLiteral("/nonexistent/file.pdf"), QString()};
    EXPECT_EQ(awaitTask(sheet.share(request)).status, ShareStatus::unavailable);

    // The opener refuses here while the file does exist, so the refusal alone makes the result
    // unavailable.
    DesktopShareSheet noFileManager([](const QUrl &) { return false; });
    QTemporaryDir root;
    touch(root.filePath(QStringLiteral("a.pdf")));
    request.files = {root.filePath(QStringLiteral("a.pdf"))};
    EXPECT_EQ(awaitTask(noFileManager.share(request)).status, ShareStatus::unavailable);
    // The text beside them reaching the clipboard does not make it a shared file.
    request.texts = {QStringLiteral("结算方案")};
    // The flag and the status are separate: the copy is reported even though the files were not
    // shown.
    const ShareResult withText = awaitTask(noFileManager.share(request));
    EXPECT_TRUE(withText.copiedToClipboard);
    EXPECT_EQ(withText.status, ShareStatus::unavailable);
    // Only the fixture's sheet writes to this list, and its one request had no existing file.
    EXPECT_TRUE(opened.isEmpty());
}

} // namespace
