#include "support/db_bench_data.h"

#include "core/db/app_database.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"

#include <QDateTime>

AppDatabase &openFreshBenchDatabase()
{
    DB &db = DB::instance();
    db.close();
    DB::configureDesktopDatabasePath();
    removeDatabaseFile(db.dbPath());
    return db.ensureInitialized();
}

void insertBenchBills(int count)
{
    SqlBatch batch = DB::instance().sql().batch();
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    for (int i = 0; i < count; ++i) {
        batch.execute(QStringLiteral("INSERT INTO bill_record (bid, cid, tid, income, billTime, amount, remark, "
                                     "createTime, modifyTime, tags, members) VALUES (1, 1, ?1, 2, ?2, ?3, ?4, ?2, ?2, "
                                     "'1,2', ?5)"),
                      {81 + i % 10, start - qint64(i) * 3'600'000, 10.0 + i % 97, QStringLiteral("bill %1").arg(i),
                       i % 3 == 0 ? SqlValue(QStringLiteral("3")) : SqlValue()});
    }
    batch.commit();
}
