/*
 * Runs appMain() against a plain test window and checks which page or error view startup ends on
 * for a given state of the application folder. A test first puts preferences or a database file in
 * place, then calls start(), then reads the route and searches the window for a StartupErrorView.
 * The tests with an error view go on to click its button and wait for the route that follows. The
 * stores, managers and navigator are process-wide singletons, so whatever a test wants startup to
 * find must be written before start().
 */
#include "app/app_main.h"

#include "app/app_navigator.h"
#include "app/startup_error_view.h"
#include "core/db/db.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "features/home/home_shell_controller.h"
#include "platform/key_value_store.h"
#include "platform/platform_registry.h"
#include "platform/standard_directories.h"
#include "platform/window_manager.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class AppMainTest : public ::testing::Test
{
protected:
    // The window manager has to be registered first: a QCoro task starts running as soon as it is
    // called, so appMain() may ask for the window before it returns. The task is held in the
    // fixture while events are drained.
    void start()
    {
        PlatformRegistry::instance().registerPlugin(std::make_shared<QtWindowManager>(&window_));
        startup_.emplace(appMain());
        drainEvents();
    }
    // Gives an empty string while no navigator exists, which lets the polling lambdas call it at
    // any moment and lets a test state that no page has been opened yet.
    QString route() const
    {
        auto *navigator = AppNavigator::global();
        return navigator ? navigator->currentRoute() : QString();
    }
    // Call before start(). The launch_completed flag is what leads these tests to /home instead of
    // /welcome, and save() puts it in the store's file before startup opens the store again.
    void markReturningUser()
    {
        KeyValueStore::instance().open(applicationFolderPath());
        KeyValueStore::instance().write(QStringLiteral("launch_completed"), true);
        KeyValueStore::instance().save();
    }
    // Spelled out here instead of asked from DB, because tests place damaged or locked files at
    // this path before DB has been opened.
    QString databasePath() const
    {
        return QDir(applicationFolderPath()).filePath(QStringLiteral("floor_databases/.kelvarin.db"));
    }

    // Declared before startup_, so it is destroyed after it: the task handle goes away while the
    // window still exists.
    QWidget window_;
    std::optional<QCoro::Task<>> startup_;
};

} // namespace

TEST_F(AppMainTest, FirstStartShowsWelcomeWithoutOpeningTheDatabase)
{
    start();
    EXPECT_EQ(route(), QStringLiteral("/welcome"));
    EXPECT_FALSE(DB::instance().isOpen());
    EXPECT_TRUE(window_.isVisible());
    EXPECT_EQ(window_.size(), kStartupWindowSize);
    EXPECT_EQ(window_.minimumSize(), kMinimumWindowSize);
    // This test never opens the store itself, so the folder can only have been set by startup.
    EXPECT_EQ(KeyValueStore::instance().folder(), applicationFolderPath());
    // The database folder is made even on a first start, although the database in it stays closed.
    EXPECT_TRUE(QDir(QFileInfo(databasePath()).absolutePath()).exists());
}

TEST_F(AppMainTest, ReturningUserOpensTheDatabaseAndStartsAtHomeWithOneController)
{
    markReturningUser();
    // The count is the process's: other cases may have built controllers.
    const int createdBefore = HomeShellController::createdCount();
    start();
    EXPECT_EQ(route(), QStringLiteral("/home"));
    EXPECT_TRUE(DB::instance().isOpen());
    EXPECT_TRUE(QFile::exists(databasePath()));
    EXPECT_EQ(HomeShellController::createdCount(), createdBefore + 1);
    // The seeded book, system bill types and account groups are cached by
    // the main window's start of the managers, not by whoever asks first.
    EXPECT_TRUE(processEventsUntil([] { return !BookManager::instance().books().isEmpty(); }));
    EXPECT_TRUE(processEventsUntil([] { return !BillTypeManager::instance().types().isEmpty(); }));
    EXPECT_TRUE(processEventsUntil([] { return !CashManager::instance().cashGroups().isEmpty(); }));

    // A second push of the route already shown must reuse the running controller, so the count
    // stays at one above the starting value.
    AppNavigator::global()->pushNamed(QStringLiteral("/home"));
    EXPECT_EQ(HomeShellController::createdCount(), createdBefore + 1);
}

TEST_F(AppMainTest, FailedStartShowsTheErrorAndRetryRecovers)
{
    markReturningUser();
    // QFile::open() creates a file but not its parent folders, so they are made first.
    QDir().mkpath(QFileInfo(databasePath()).absolutePath());
    {
        // The inner scope closes the file, so all its bytes are on disk before startup reads it.
        QFile broken(databasePath());
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        // 4096 letters are not a valid database, so the open fails on content and not on a missing
        // file.
        broken.write(QByteArray(4096, 'x'));
    }
    start();
    auto *errorView = window_.findChild<StartupErrorView *>();
    ASSERT_NE(errorView, nullptr);
    EXPECT_TRUE(window_.isVisible());
    EXPECT_FALSE(errorView->findChild<QLabel *>(QStringLiteral("StartupErrorMessage"))->text().isEmpty());

    // With the damaged file gone, the retry finds no database and creates a new one. Left in
    // place, it would fail in the same way again.
    ASSERT_TRUE(QFile::remove(databasePath()));
    errorView->findChild<QPushButton *>(QStringLiteral("RetryButton"))->click();
    // The click only begins the retry; the route changes later, so it is polled for.
    ASSERT_TRUE(processEventsUntil([&] { return route() == QStringLiteral("/home"); }));
    EXPECT_TRUE(DB::instance().isOpen());
}

TEST_F(AppMainTest, UnreadablePreferencesAreKeptAsideAndAnnouncedBeforeTheWelcomePage)
{
    const QDir folder(applicationFolderPath());
    // Both the data file and its backup are cut off inside the word true, so neither parses and
    // there is no good copy to fall back on.
    for (const char *name : {KeyValueStore::kDataFileName, KeyValueStore::kBackupFileName}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("{\"launch_completed\": tr");
    }
    start();
    auto *notice = window_.findChild<StartupErrorView *>();
    ASSERT_NE(notice, nullptr) << "started fresh without a word";
    // Startup waits at the notice: no page is routed until the button is clicked.
    EXPECT_TRUE(route().isEmpty());
    const QString text = notice->findChild<QLabel *>(QStringLiteral("StartupErrorMessage"))->text();
    const QStringList keptAside = folder.entryList({QStringLiteral("preferences.json*.unreadable-*")}, QDir::Files);
    // One kept copy for each of the two files written above. The pattern has a wildcard after
    // preferences.json so that it also matches a longer base name.
    ASSERT_EQ(keptAside.size(), 2) << qPrintable(folder.entryList(QDir::Files).join(u' '));
    for (const QString &name : keptAside) {
        EXPECT_TRUE(text.contains(name)) << qPrintable(text);
        QFile kept(folder.filePath(name));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("{\"launch_completed\": tr")) << "kept as it was";
    }

    notice->findChild<QPushButton *>(QStringLiteral("ContinueButton"))->click();
    ASSERT_TRUE(processEventsUntil([&] { return route() == QStringLiteral("/welcome"); }));
    // The fresh store is saved under the old names; the kept copies stay.
    KeyValueStore::instance().write(QStringLiteral("launch_completed"), false);
    KeyValueStore::instance().save();
    // Names are compared, not just the number, so replacing a kept copy with a newer one would
    // also fail here. QDir sorts by name by default, which makes the two lists comparable.
    EXPECT_EQ(folder.entryList({QStringLiteral("preferences.json*.unreadable-*")}, QDir::Files), keptAside);
}

TEST_F(AppMainTest, AReadOnlyDatabaseIsNamedInTheErrorWindowInsteadOfOpeningTheHomePage)
{
    markReturningUser();
    QDir().mkpath(QFileInfo(databasePath()).absolutePath());
    {
        QFile file(databasePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)); // an empty file is an empty database
    }
    // Write permission is taken away only after the empty file has been created and closed.
    ASSERT_TRUE(QFile::setPermissions(databasePath(), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    start();
    auto *errorView = window_.findChild<StartupErrorView *>();
    ASSERT_NE(errorView, nullptr) << "route " << qPrintable(route());
    EXPECT_FALSE(DB::instance().isOpen());
    const QString text = errorView->findChild<QLabel *>(QStringLiteral("StartupErrorMessage"))->text();
    // The message has to say that the file is read-only and give its full path, so that the user
    // can find it.
    EXPECT_TRUE(text.contains(QStringLiteral("只读"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(databasePath())) << qPrintable(text);
    EXPECT_EQ(QFileInfo(databasePath()).size(), 0) << "nothing was written into it";

    // Permission is given back before the click, so the retry works on the same empty file and can
    // fill it.
    ASSERT_TRUE(QFile::setPermissions(databasePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    errorView->findChild<QPushButton *>(QStringLiteral("RetryButton"))->click();
    ASSERT_TRUE(processEventsUntil([&] { return route() == QStringLiteral("/home"); }));
}
