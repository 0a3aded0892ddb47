#include "platform/credential_store.h"

#include "support/await_task.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(FileCredentialStoreTest, KeepsSecretsByKeyInAnOwnerOnlyFile)
{
    QTemporaryDir folder;
    FileCredentialStore store(folder.path() + QStringLiteral("/app"));
    EXPECT_EQ(awaitTask(store.backendName()), QStringLiteral("file"));
    EXPECT_EQ(awaitTask(store.read(QStringLiteral("a"))), std::nullopt);

    awaitTask(store.write(QStringLiteral("a"), QStringLiteral("one")));
    awaitTask(store.write(QStringLiteral("b"), QStringLiteral("two")));
    awaitTask(store.write(QStringLiteral("a"), QStringLiteral("uno")));
    EXPECT_EQ(awaitTask(store.read(QStringLiteral("a"))), QStringLiteral("uno"));
    EXPECT_EQ(
        QFileInfo(store.filePath()).permissions()
            & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser),
        QFileDevice::Permissions());

    awaitTask(store.remove(QStringLiteral("a")));
    awaitTask(store.remove(QStringLiteral("never")));
    EXPECT_EQ(awaitTask(store.read(QStringLiteral("a"))), std::nullopt);
    EXPECT_EQ(awaitTask(store.read(QStringLiteral("b"))), QStringLiteral("two"));

    QFile file(store.filePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("not json");
    file.close();
    EXPECT_THROW(awaitTask(store.read(QStringLiteral("b"))), CredentialStoreError);
}
