/*
 * Shares one real file through the static helper and checks, by the folder URL that reaches the
 * fake opener, that the request went to the sheet held by PlatformRegistry.
 */
#include "platform/pimo_share_util.h"

#include "platform/platform_registry.h"
#include "support/await_task.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

TEST(PimoShareUtilTest, PassesTheRequestToTheRegisteredShareFacilityAndItsResultBack)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bills.xlsx"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();

    QList<QUrl> opened;
    // Returning true plays a file manager that opened the folder, which the sheet reports as
    // success.
    PlatformRegistry::instance().registerPlugin(std::make_shared<DesktopShareSheet>([&](const QUrl &url) {
        opened.append(url);
        return true;
    }));
    const ShareResult result = awaitTask(PimoShareUtil::share(ShareRequest {{}, QStringLiteral("账单"), {path}, {}, {}}));
    EXPECT_EQ(result.status, ShareStatus::success);
    EXPECT_TRUE(result.shownInFolder);
    ASSERT_EQ(opened.size(), 1);
    // The opener gets the folder that holds the file, not the file itself.
    EXPECT_EQ(opened.first().toLocalFile(), folder.path());
}
