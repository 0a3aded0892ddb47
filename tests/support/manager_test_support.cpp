/*
 * Arranges and reads rows through DB's own connection, and drives the cycle of closing, changing
 * and reopening the file. restoreFromBackupOfFile and reopenAfterEachDamage both go through
 * replaceFileAndReopen, which edits the file only while that connection is closed. A failed ASSERT
 * returns from the helper alone, so the test body that called it goes on.
 */
#include "support/manager_test_support.h"

#include "support/await_task.h"

#include "common/file_logger.h"
#include "core/db/db.h"
#include "core/db/restored_database.h"
#include "core/db/sql_connection.h"

#include <QFile>

#include <gtest/gtest.h>

SqlConnection &ManagerDatabaseTest::sql()
{
    return DB::instance().sql();
}

QList<qint64> ManagerDatabaseTest::integers(const QString &query, const SqlArgs &args)
{
    QList<qint64> values;
    for (const SqlRow &row : sql().rawQuery(query, args)) {
        const qint64 *value = row.at(0).integer();
        // integer() is null for anything but an integer, so text or a real also comes out as -1,
        // just like a stored -1.
        values.append(value ? *value : -1);
    }
    return values;
}

std::optional<QString> ManagerDatabaseTest::text(const QString &query, const SqlArgs &args)
{
    const QList<SqlRow> rows = sql().rawQuery(query, args);
    // No row, a NULL and a value that is not text all give nullopt.
    if (rows.isEmpty() || !rows.first().at(0).text())
        return std::nullopt;
    return *rows.first().at(0).text();
}

qint64 ManagerDatabaseTest::insertBill(const std::optional<QString> &tags, const std::optional<QString> &members,
                                       std::optional<double> amount)
{
    return sql().rawInsert(
        QStringLiteral(
            "INSERT INTO bill_record (bid, tid, income, amount, tags, members) VALUES (1, 1, 2, ?1, ?2, ?3)"),
        {SqlValue(amount), SqlValue(tags), SqlValue(members)});
}

QString ManagerDatabaseTest::loggedText()
{
    FileLogger &logger = FileLogger::instance();
    logger.flushLogs();
    QFile file(logger.getLogFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

void ManagerDatabaseTest::replaceFileAndReopen(const std::function<void(SqlConnection &)> &editFile,
                                               std::function<QCoro::Task<>()> rebind)
{
    // Pending events run while the database is still open, before close() takes it from them.
    drainEvents();
    DB &db = DB::instance();
    db.close();
    {
        // The block ends this connection before reopenDB() opens the file again.
        SqlConnection replaced(db.dbPath());
        editFile(replaced);
    }
    db.setManagersRebinder(std::move(rebind));
    ASSERT_TRUE(awaitTask(db.reopenDB()));
    db.setManagersRebinder({});
}

void ManagerDatabaseTest::restoreFromBackupOfFile(std::function<QCoro::Task<>()> rebind)
{
    drainEvents();
    const QString path = DB::instance().dbPath();
    const QString backup = path + QStringLiteral(".backup");
    const QString restored = path + QStringLiteral(".restored");
    DB::instance().copyDatabaseTo(backup);
    ASSERT_GT(RestoredDatabase::rebuild(backup, restored).copiedRows, 0);
    replaceFileAndReopen(
        [&](SqlConnection &) {
            // QFile::rename does not overwrite, so the old file has to go first.
            QFile::remove(path);
            QFile::rename(restored, path);
        },
        std::move(rebind));
    QFile::remove(backup);
}

void ManagerDatabaseTest::reopenAfterEachDamage(const QList<KeptFiguresDamage> &damages, const QString &spoil,
                                                const std::function<void()> &expect,
                                                const std::function<QCoro::Task<>()> &rebind)
{
    // Each pass starts from the file the last one left, so three damages add 3 in all to an amount
    // under cid 1.
    for (const KeptFiguresDamage &damage : damages) {
        SCOPED_TRACE(damage.name);
        replaceFileAndReopen(
            [&](SqlConnection &file) {
                file.execute(spoil);
                // A statement cannot hold a "|" of its own, which rules out SQL's || operator.
                for (const QString &statement : QString::fromLatin1(damage.statements).split(QLatin1Char('|')))
                    file.execute(statement);
                file.execute(QStringLiteral("UPDATE bill_record SET amount = amount + 1 WHERE cid = 1"));
            },
            rebind);
        expect();
    }
}

void ManagerDatabaseTest::expectAfterEachWrite(const QList<NamedWrite> &writes, const std::function<void()> &expect)
{
    for (const NamedWrite &w : writes) {
        SCOPED_TRACE(w.name);
        w.write();
        drainEvents();
        expect();
        // HasFailure() covers the whole test, so a failure from before the walk also ends it after
        // the first write.
        if (HasFailure())
            return;
    }
}
