/*
 * Checks whether a stored row is still there by reading it afresh with a query built from its
 * RecordKey. The yes-or-no check rests on the snapshot and turns a failed read into "not gone".
 */
#include "core/db/record_presence.h"

#include "common/file_logger.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"

namespace {

QString quoted(const QString &name)
{
    return QLatin1Char('`') + name + QLatin1Char('`');
}

} // namespace

std::optional<SqlArgs> recordSnapshot(const RecordKey &key)
{
    if (!DB::instance().isOpen() || key.table.isEmpty() || key.idColumn.isEmpty())
        return std::nullopt;
    // The constant keeps the SELECT valid when no columns are kept. It is also why the values are
    // collected from index 1 on.
    QStringList columns {QStringLiteral("1")};
    for (const QString &column : key.keptColumns)
        columns.append(quoted(column));
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                      .arg(columns.join(QStringLiteral(", ")), quoted(key.table), quoted(key.idColumn));
    // A NULL mark counts as not deleted; only 1 hides the row.
    if (!key.deletedColumn.isEmpty())
        sql += QStringLiteral(" AND IFNULL(%1, 0) != 1").arg(quoted(key.deletedColumn));
    const QList<SqlRow> rows = DB::instance().sql().rawQuery(sql + QStringLiteral(" LIMIT 1"), {key.id});
    if (rows.isEmpty())
        return std::nullopt;
    // Stays empty when no columns are kept, which still differs from nullopt: the row exists.
    SqlArgs kept;
    for (int column = 1; column < rows.first().columnCount(); ++column)
        kept.append(rows.first().at(column));
    return kept;
}

bool isRecordGone(const RecordKey &key)
{
    try {
        return !recordSnapshot(key).has_value();
    } catch (const std::exception &error) {
        logError(QStringLiteral("record presence of %1").arg(key.table), error);
        return false;
    }
}
