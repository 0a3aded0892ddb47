#include "support/test_database.h"

#include "support/test_environment.h"

#include "core/db/app_database.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/kv_manager.h"

void removeDatabaseFiles()
{
    removeDatabaseFile(DB::instance().dbPath());
}

AppDatabase &openFreshDatabase()
{
    DB::instance().close();
    DB::configureDesktopDatabasePath();
    removeDatabaseFiles();
    return DB::instance().ensureInitialized();
}

void FreshDatabaseTest::SetUp()
{
    database_ = &openFreshDatabase();
    // The key-value cache outlives a database: an earlier test's stored
    // settings (a book's default kind, say) must not leak into this one.
    KVManager::instance().reload();
}

void FreshDatabaseTest::TearDown()
{
    drainEvents();
    DB::instance().close();
    database_ = nullptr;
}
