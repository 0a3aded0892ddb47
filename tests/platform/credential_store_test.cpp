/*
 * Checks the two places secrets can be kept, a file and the desktop keyring, and the desktop store
 * that chooses between them. The file test works in a temporary folder. The keyring test starts
 * this same program again in a private session, and an environment variable tells the second run
 * to do the real checks. The first run then judges the second by its exit code and output.
 */
#include "platform/credential_store.h"

#include "support/await_task.h"
#include "support/test_environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(FileCredentialStoreTest, KeepsSecretsByKeyInAnOwnerOnlyFile)
{
    QTemporaryDir folder;
    // The "app" folder does not exist yet, so the first read has to give none without a file, and
    // the first write has to create the folder.
    FileCredentialStore store(folder.path() + QStringLiteral("/app"));
    EXPECT_EQ(awaitTask(store.backendName()), QStringLiteral("file"));
    EXPECT_EQ(awaitTask(store.read(QStringLiteral("a"))), std::nullopt);

    awaitTask(store.write(QStringLiteral("a"), QStringLiteral("one")));
    awaitTask(store.write(QStringLiteral("b"), QStringLiteral("two")));
    // Writing an existing key replaces its value; "b" stays to show that other keys are kept.
    awaitTask(store.write(QStringLiteral("a"), QStringLiteral("uno")));
    EXPECT_EQ(awaitTask(store.read(QStringLiteral("a"))), QStringLiteral("uno"));
    // Qt reports the current user's rights next to the owner's, so both read and write pairs are
    // masked out. What remains would be a right to execute or a right of the group or others, and
    // must be nothing.
    EXPECT_EQ(
        QFileInfo(store.filePath()).permissions()
            & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser),
        QFileDevice::Permissions());

    awaitTask(store.remove(QStringLiteral("a")));
    // Removing a key that was never written is not an error.
    awaitTask(store.remove(QStringLiteral("never")));
    EXPECT_EQ(awaitTask(store.read(QStringLiteral("a"))), std::nullopt);
    EXPECT_EQ(awaitTask(store.read(QStringLiteral("b"))), QStringLiteral("two"));

    QFile file(store.filePath());
    // A damaged file has to raise an error. Answering none would look the same as a secret that
    // was never stored.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("not json");
    file.close();
    EXPECT_THROW(awaitTask(store.read(QStringLiteral("b"))), CredentialStoreError);
}

namespace {

constexpr const char *kInsideKeyringSession = "PIMO_INSIDE_KEYRING_SESSION";

// The keyring half: runs only inside the private session the outer half
// starts, where an unlocked gnome-keyring answers on the session bus.
void checkRealKeyring()
{
    KeychainCredentialStore keyring(QStringLiteral("PimoDesktopTest"));
    // The later checks mean nothing without a keyring that answers, so a failed probe ends the
    // function here.
    ASSERT_TRUE(awaitTask(keyring.probe()));
    EXPECT_EQ(awaitTask(keyring.read(QStringLiteral("webdav:u@h"))), std::nullopt);

    awaitTask(keyring.write(QStringLiteral("webdav:u@h"), QStringLiteral("first")));
    // Replaces the first value with text outside ASCII, which has to come back unchanged.
    awaitTask(keyring.write(QStringLiteral("webdav:u@h"), QStringLiteral("sécond ✓")));
    awaitTask(keyring.write(QStringLiteral("other"), QStringLiteral("kept")));
    EXPECT_EQ(awaitTask(keyring.read(QStringLiteral("webdav:u@h"))), QStringLiteral("sécond ✓"));

    awaitTask(keyring.remove(QStringLiteral("webdav:u@h")));
    awaitTask(keyring.remove(QStringLiteral("never written")));
    EXPECT_EQ(awaitTask(keyring.read(QStringLiteral("webdav:u@h"))), std::nullopt);
    EXPECT_EQ(awaitTask(keyring.read(QStringLiteral("other"))), QStringLiteral("kept"));

    // With a keyring answering, the desktop store uses it and writes no file.
    QTemporaryDir folder;
    auto file = std::make_shared<FileCredentialStore>(folder.path());
    // A second keyring store with the same service name sees the entries written through the
    // first, so "other" is readable here and "third" is readable through `keyring`.
    DesktopCredentialStore desktop(std::make_shared<KeychainCredentialStore>(QStringLiteral("PimoDesktopTest")), file);
    EXPECT_EQ(awaitTask(desktop.backendName()), QString::fromLatin1(CredentialStore::kSecretService));
    EXPECT_EQ(awaitTask(desktop.read(QStringLiteral("other"))), QStringLiteral("kept"));
    awaitTask(desktop.write(QStringLiteral("third"), QStringLiteral("3")));
    EXPECT_EQ(awaitTask(keyring.read(QStringLiteral("third"))), QStringLiteral("3"));
    EXPECT_FALSE(QFileInfo::exists(file->filePath()));
}

} // namespace

// Runs this program again inside a private D-Bus session with a fresh,
// unlocked gnome-keyring whose files live in a temporary home, so the
// user's own keyring is never touched. Skipped where the machine lacks them.
TEST(KeychainCredentialStoreTest, KeepsSecretsInARealKeyring)
{
    // Set only for the child started below. Without this branch the child would start a session of
    // its own, and so on without end.
    if (qEnvironmentVariableIsSet(kInsideKeyringSession)) {
        checkRealKeyring();
        return;
    }
    const QString session = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
    if (session.isEmpty() || daemon.isEmpty())
        GTEST_SKIP() << "needs dbus-run-session and gnome-keyring-daemon";

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString runtime = home.filePath(QStringLiteral("run"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    // The XDG rules want the runtime folder open to its owner alone, with mode 0700.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QProcessEnvironment environment = childTestEnvironment();
    // Home, data, cache, config and runtime folders all point into the temporary folder, so the
    // keyring's files vanish with it.
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QString::fromLatin1(kInsideKeyringSession), QStringLiteral("1"));

    // The daemon reads the login password on stdin, creates the login
    // keyring with it and leaves it unlocked for the session.
    const QString script = QStringLiteral(
        "printf test-login | \"$1\" --unlock --components=secrets >/dev/null || exit 97\n"
        "exec \"$2\" --gtest_filter=KeychainCredentialStoreTest.KeepsSecretsInARealKeyring");
    QProcess child;
    child.setProcessEnvironment(environment);
    // Both output channels are read as one, so failure messages below also show what the daemon or
    // shell wrote to stderr.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The "sh" after the script fills $0, which makes the daemon $1 and this program $2. `exec`
    // replaces the shell, so the exit code seen here is the test program's own.
    child.start(session, {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                          QStringLiteral("sh"), daemon, QCoreApplication::applicationFilePath()});
    ASSERT_TRUE(child.waitForStarted(30000));
    ASSERT_TRUE(child.waitForFinished(120000)) << "the keyring session did not end";
    const QString output = QString::fromUtf8(child.readAll());
    // The script keeps 97 for a daemon that fails to start, which separates a broken setup from
    // failed checks.
    ASSERT_NE(child.exitCode(), 97) << "gnome-keyring-daemon did not start:\n" << output.toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The exit code alone is not enough: gtest also returns 0 when the filter matches no test or
    // the test is skipped.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}
