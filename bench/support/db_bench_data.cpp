/*
 * Puts a database of known content at the application's own path and opens it. A generated one is
 * looked up in a cache folder under a name built from everything that shapes its rows; a hit is
 * copied into place and checked by its bill count, and a miss is generated, then stored for later
 * runs. The dictionary ids lie in a JSON file beside the cached database, while the bill ids are
 * read back from the table.
 */
#include "support/db_bench_data.h"

#include "core/db/app_database.h"
#include "core/db/bill_month_sums.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"

#include "core/db/schema.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {

// Raised whenever the generator makes other rows, so that no cached file of
// an earlier generator is taken for this one's.
constexpr int kGeneratorVersion = 2;

// The default folder depends on the program's path, so the application object must exist before
// this is called.
QString cacheFolder()
{
    const QString configured = qEnvironmentVariable("PIMO_BENCH_CACHE");
    return configured.isEmpty() ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("bench-data"))
                                : configured;
}

// Changes with any index or month-sum definition, which the open would otherwise make
// again on every copy of the cached file.
QString indexesKey()
{
    // The definitions are hashed in the order they are listed, and eight hex digits of the result
    // go into the file name.
    QByteArray definitions;
    for (const IndexDefinition &index : indexDefinitions())
        definitions += index.createSql.toUtf8();
    for (const QString &statement : BillMonthSums::definitions())
        definitions += statement.toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(definitions, QCryptographicHash::Sha1).toHex().left(8));
}

// Every field of Shape has to appear here: two shapes differing only in a field left out would
// share one cached file. The defaults with 100,000 bills start "bills-100000-b5-g4-a20-t30-m8-y5".
QString cacheName(const DataGenerator::Shape &shape)
{
    return QStringLiteral("bills-%1-b%2-g%3-a%4-t%5-m%6-y%7-x%8-r%9")
               .arg(shape.bills)
               .arg(shape.books)
               .arg(shape.accountGroups)
               .arg(shape.accounts)
               .arg(shape.tags)
               .arg(shape.members)
               .arg(shape.years)
               .arg(shape.transferShare)
               .arg(shape.refundShare)
        + QStringLiteral("-s%1-v%2-i%3-gen%4.db")
              .arg(shape.seed)
              .arg(kSchemaVersion)
              .arg(indexesKey())
              .arg(kGeneratorVersion);
}

// JSON numbers are doubles, which hold ids exactly up to 2^53.
QJsonArray idArray(const QList<qint64> &ids)
{
    QJsonArray array;
    for (const qint64 id : ids)
        array.append(double(id));
    return array;
}

// A missing or non-array value gives an empty list.
QList<qint64> idsOf(const QJsonValue &value)
{
    QList<qint64> ids;
    for (const QJsonValue &id : value.toArray())
        ids.append(qint64(id.toDouble()));
    return ids;
}

} // namespace

AppDatabase &openFreshBenchDatabase()
{
    DB &db = DB::instance();
    // The connection is closed before its file is removed, and the path is configured before it is
    // read.
    db.close();
    DB::configureDesktopDatabasePath();
    removeDatabaseFile(db.dbPath());
    return db.ensureInitialized();
}

DataGenerator::Filled openGeneratedBenchDatabase(const DataGenerator::Shape &shape)
{
    DB &db = DB::instance();
    const QString cached = QDir(cacheFolder()).filePath(cacheName(shape));
    const QString idsFile = cached + QStringLiteral(".ids.json");
    QFile ids(idsFile);
    // Both files are needed; a database without its ids file is generated again.
    if (QFile::exists(cached) && ids.open(QIODevice::ReadOnly)) {
        const QJsonObject stored = QJsonDocument::fromJson(ids.readAll()).object();
        db.close();
        DB::configureDesktopDatabasePath();
        removeDatabaseFile(db.dbPath());
        // The cached file was written whole by SQLite and is never open.
        if (QFile::copy(cached, db.dbPath())) {
            // QFile::copy carries the permissions over, so a read-only cached file would otherwise
            // give a database that cannot be written.
            QFile::setPermissions(db.dbPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            AppDatabase &database = db.ensureInitialized();
            DataGenerator::Filled filled {idsOf(stored.value(QStringLiteral("bids"))),
                                          idsOf(stored.value(QStringLiteral("cids"))),
                                          idsOf(stored.value(QStringLiteral("tagIds"))),
                                          idsOf(stored.value(QStringLiteral("mids"))),
                                          {}};
            filled.rids.reserve(shape.bills);
            database.database().rawQueryNumbers(QStringLiteral("SELECT rid FROM bill_record ORDER BY rid"), {},
                                                [&](const SqlNumericRow &row) { filled.rids.append(row.integer(0)); });
            // The count of rows read back is the test of a whole copy; a mismatch falls through to
            // generating.
            if (filled.rids.size() == shape.bills)
                return filled;
        }
        std::fprintf(stderr, "the cached %s is not whole; generating it again\n", qPrintable(cached));
    }
    // Closed before the same path is opened for writing below. Generating starts by removing
    // whatever copy was just opened.
    ids.close();
    AppDatabase &database = openFreshBenchDatabase();
    DataGenerator::Filled filled = DataGenerator(shape).fill(database);
    // The copy is made under a ".part" name and renamed when done, so an interrupted one never
    // bears the cached name. The old file goes first because QFile::rename does not overwrite. If
    // the folder cannot be made, the run goes on uncached.
    if (QDir().mkpath(cacheFolder())) {
        db.copyDatabaseTo(cached + QStringLiteral(".part"));
        QFile::remove(cached);
        QFile::rename(cached + QStringLiteral(".part"), cached);
        QJsonObject stored {{QStringLiteral("bids"), idArray(filled.bids)},
                            {QStringLiteral("cids"), idArray(filled.cids)},
                            {QStringLiteral("tagIds"), idArray(filled.tagIds)},
                            {QStringLiteral("mids"), idArray(filled.mids)}};
        QFile out(idsFile);
        if (out.open(QIODevice::WriteOnly))
            out.write(QJsonDocument(stored).toJson(QJsonDocument::Compact));
    }
    return filled;
}

// All rows use book 1 and account 1, and each is an hour older than the one before. Row 12 gets
// type 83, amount 22, a time 12 hours before the start and, as every third row does, a member.
// Only bill_record is written here, not the tag and member link tables.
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
