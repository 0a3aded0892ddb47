/*
 * Gives the upgrade steps their schema checks, single-statement writes, error scopes and queued
 * writes, on a connection the caller passes in. A write goes through run, directly or by way of
 * addColumn or a PendingBatch, and its error climbs to the enclosing loggedScope or silentScope,
 * which swallows it only while the outer transaction is still open. ensureCurrentSchema works from
 * tableDefinitions instead and fills in what the file lacks. The icon host is the one changeable
 * value kept between calls.
 */
#include "core/db/migrations/migration_support.h"

#include "common/app_settings.h"
#include "common/integer_list.h"

#include "common/errors.h"
#include "common/file_logger.h"
#include "core/db/schema.h"
#include "core/db/sql_connection.h"

#include <QRegularExpression>

namespace MigrationSupport {

// Only joins text: the caller quotes the names, as addColumn does, and passes the default as an
// SQL literal, so a text default must bring its own quotes.
QString alertColumnSql(const QString &table, const QString &column, const QString &type,
                       const std::optional<QString> &defaultValue)
{
    QString sql = QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD COLUMN ") + column + u' ' + type;
    if (defaultValue)
        sql += QStringLiteral(" DEFAULT ") + *defaultValue;
    return sql;
}

bool hasTable(SqlConnection &connection, const QString &table)
{
    return !connection
                .rawQuery(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"), {table})
                .isEmpty();
}

bool hasColumn(SqlConnection &connection, const QString &table, const QString &column)
{
    // A table that does not exist gives no rows rather than an error, so the answer is false and
    // addColumn goes on to an ALTER TABLE that fails.
    return !connection.rawQuery(QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE name = ?"), {table, column})
                .isEmpty();
}

void addColumn(SqlConnection &connection, const QString &table, const QString &column, const QString &type,
               const std::optional<QString> &defaultValue)
{
    if (hasColumn(connection, table, column))
        return;
    // Names and types are fixed texts of the steps; quoting refuses anything else.
    run(connection, alertColumnSql(quotedIdentifier(table), quotedIdentifier(column), type, defaultValue));
}

void run(SqlConnection &connection, const QString &sql, const SqlArgs &args)
{
    connection.transaction([&] { connection.execute(sql, args); });
}

namespace {

void guarded(SqlConnection &connection, const std::optional<QString> &label, const std::function<void()> &work)
{
    try {
        work();
    } catch (const std::exception &error) {
        // Must be asked before swallowing: with the transaction gone, later statements would take
        // effect on their own.
        if (!connection.isInTransaction())
            throw;
        if (label)
            logError(*label, error);
    }
}

} // namespace

void loggedScope(SqlConnection &connection, const QString &label, const std::function<void()> &work)
{
    guarded(connection, label, work);
}

void silentScope(SqlConnection &connection, const std::function<void()> &work)
{
    guarded(connection, std::nullopt, work);
}

void PendingBatch::execute(const QString &sql, const SqlArgs &args)
{
    // The texts and arguments are copied, but the lambda keeps `this`, so the batch must stay
    // alive and in place until commit().
    operations_.append([this, sql, args] { run(connection_, sql, args); });
}

void PendingBatch::addColumn(const QString &table, const QString &column, const QString &type,
                             const std::optional<QString> &defaultValue)
{
    // Whether the column exists is checked when commit() runs this, so earlier queued operations
    // count.
    operations_.append([this, table, column, type, defaultValue] {
        MigrationSupport::addColumn(connection_, table, column, type, defaultValue);
    });
}

void PendingBatch::commit()
{
    // Emptied before the first call, so a failing operation leaves nothing behind for a second
    // commit() to repeat.
    const QList<std::function<void()>> operations = std::exchange(operations_, {});
    for (const std::function<void()> &operation : operations)
        operation();
}

QList<qint64> integerPieces(const QString &text)
{
    return integersOf(text);
}

QList<qint64> piecesOrZero(const QString &text)
{
    // "3, x,,7" gives 3, 0, 0, 7, and an empty text gives a single 0, not an empty list.
    QList<qint64> pieces;
    for (const QString &piece : text.split(u','))
        pieces.append(piece.trimmed().toLongLong());
    return pieces;
}

QString currentCreateStatement(const QString &table)
{
    for (const TableDefinition &definition : tableDefinitions()) {
        if (definition.name == table)
            return definition.createSql;
    }
    throw ArgumentError(QStringLiteral("No table %1 in the current schema").arg(table));
}

void ensureCurrentSchema(SqlConnection &connection)
{
    // "`name` TYPE" pairs of a create statement; the table name and the key
    // clause are not followed by a type.
    static const QRegularExpression columnPattern(QStringLiteral("`(\\w+)` (INTEGER|TEXT|REAL|BLOB)"));
    for (const TableDefinition &table : tableDefinitions()) {
        if (!hasTable(connection, table.name)) {
            run(connection, table.createSql);
            continue;
        }
        // Only name and type are taken over, so "`sort` INTEGER" adds sort as INTEGER; defaults
        // and constraints in the create statement are not.
        for (const QRegularExpressionMatch &match : columnPattern.globalMatch(table.createSql))
            // An added column cannot be NOT NULL without a default; the
            // program writes every such column itself.
            addColumn(connection, table.name, match.captured(1), match.captured(2));
    }
}

namespace {

QString &iconHost()
{
    // The host of the account-type icons is configuration, not code.
    static QString host = AppSettings::instance().value(QStringLiteral("cash_type_icon_host"));
    return host;
}

} // namespace

QString cashTypeIconHost()
{
    return iconHost();
}

void setCashTypeIconHost(const QString &host)
{
    // Replaces the value for this process only; the setting itself is not written.
    iconHost() = host;
}

} // namespace MigrationSupport
