#pragma once

#include "core/db/sql_value.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class SqlConnection;

// Shared building blocks of the upgrade steps. Every step runs on the
// connection of the open, inside its one exclusive transaction.
namespace MigrationSupport {

// "ALTER TABLE t ADD COLUMN c TYPE[ DEFAULT d]".
QString alertColumnSql(const QString &table, const QString &column, const QString &type,
                       const std::optional<QString> &defaultValue = std::nullopt);

// Whether the table exists / has the column (read from the file itself).
bool hasTable(SqlConnection &connection, const QString &table);
bool hasColumn(SqlConnection &connection, const QString &table, const QString &column);

// Adds the column unless the table has it already, so that a step that ran
// partly before, or a file that already has the column, does not fail there.
void addColumn(SqlConnection &connection, const QString &table, const QString &column, const QString &type,
               const std::optional<QString> &defaultValue = std::nullopt);

// Runs one statement in its own savepoint: when it fails, only its own
// changes are undone and the error goes on to the step's scope.
void run(SqlConnection &connection, const QString &sql, const SqlArgs &args = {});

// Runs `work`; a failure skips the rest of it and is logged under `label`.
// A failure that ended the surrounding transaction is passed on, since what
// would follow could no longer be undone with the rest of the upgrade.
void loggedScope(SqlConnection &connection, const QString &label, const std::function<void()> &work);
// The same without a log entry.
void silentScope(SqlConnection &connection, const std::function<void()> &work);

// Writes collected now and run in order by commit(); the first failing one
// stops the rest, while those before it stay.
class PendingBatch
{
public:
    explicit PendingBatch(SqlConnection &connection)
        : connection_(connection)
    {
    }

    void execute(const QString &sql, const SqlArgs &args = {});
    void addColumn(const QString &table, const QString &column, const QString &type,
                   const std::optional<QString> &defaultValue = std::nullopt);
    void commit();

private:
    SqlConnection &connection_;
    QList<std::function<void()>> operations_;
};

// The comma-separated pieces of `text` that are whole numbers, in order;
// every other piece is left out.
QList<qint64> integerPieces(const QString &text);
// Each piece that does not read as a whole number counts as 0.
QList<qint64> piecesOrZero(const QString &text);

// The create statement of a table in the current schema.
QString currentCreateStatement(const QString &table);

// Adds every table and column of the current schema that the file lacks, so
// that no step skipped by a failure leaves the file without a column the
// program writes.
void ensureCurrentSchema(SqlConnection &connection);

// The web host of the account-type icons, a deployment setting.
QString cashTypeIconHost();
void setCashTypeIconHost(const QString &host);

} // namespace MigrationSupport
