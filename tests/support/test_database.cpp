#include "support/test_database.h"

#include "support/test_environment.h"

#include "core/db/app_database.h"
#include "core/db/db.h"

#include <QFile>

void removeDatabaseFiles()
{
    const QString path = DB::instance().dbPath();
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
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
}

void FreshDatabaseTest::TearDown()
{
    drainEvents();
    DB::instance().close();
    database_ = nullptr;
}
