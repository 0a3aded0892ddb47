/*
 * Builds SQL fragments for figures derived from the bills and checks at an open that those figures
 * can still be relied on. ensure compares the definitions in KeptFigures with sqlite_master,
 * remakes what differs and calls rebuild when rows may have missed a write or were worked out by
 * other statements. The fingerprint from storeKey ties the rows to the exact text of the
 * statements, so an edit to that text leads to a rebuild. A rebuild that did not store the key
 * would be repeated at the next ensure.
 */
#include "core/db/kept_schema.h"

#include "common/file_logger.h"
#include "core/db/sql_connection.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace KeptSchema {

// For 12.344 the pair is 1234 and 0.004, and with a negative sign -1234 and -0.004. The value is
// pasted in without parentheses, so a compound expression has to bring its own.
QString centsAndRestSql(const QString &value, int sign, bool aggregate)
{
    const QString minus = sign < 0 ? QStringLiteral("-") : QString();
    const QString rounded = QStringLiteral("CAST(round(%1 * 100) AS INTEGER)").arg(value);
    if (!aggregate)
        return minus + rounded + QStringLiteral(", ") + minus + QStringLiteral("(%1 - %2 / 100.0)").arg(value, rounded);
    // total gives 0.0 over no rows or only NULLs, where sum would give NULL; it returns a real, so
    // the cents are cast back to an integer.
    return minus + QStringLiteral("CAST(total(%1) AS INTEGER), ").arg(rounded) + minus
        + QStringLiteral("total(%1 - %2 / 100.0)").arg(value, rounded);
}

// Keys "month" with columns "cents, rest" set cents = cents + excluded.cents and the same for
// rest. SQLite needs a unique constraint on exactly these keys. The split is on comma and space,
// so "a,b" would pass as one name.
QString addToRowSql(const QString &keys, const QString &columns)
{
    QStringList sums;
    for (const QString &name : columns.split(QStringLiteral(", ")))
        sums.append(QStringLiteral("%1 = %1 + excluded.%1").arg(name));
    return QStringLiteral(" ON CONFLICT (%1) DO UPDATE SET %2").arg(keys, sums.join(QStringLiteral(", ")));
}

// IS NOT treats NULL as a value, so a change from NULL to 5 counts, where != would yield NULL. The
// outer parentheses let the result be joined with AND.
QString changedSql(const QString &columns)
{
    QStringList terms;
    for (const QString &name : columns.split(QStringLiteral(", ")))
        terms.append(QStringLiteral("OLD.%1 IS NOT NEW.%1").arg(name));
    return QLatin1Char('(') + terms.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

// SQLite stores the statement without IF NOT EXISTS; comparing the unaltered text would make
// ensure drop and remake its triggers and indexes each time.
QString asStored(QString statement)
{
    statement.replace(QStringLiteral(" IF NOT EXISTS"), QString());
    return statement;
}

// The order and spacing of the statements count too, as the digest is taken over the joined text.
QString fingerprintOf(const QStringList &statements)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(statements.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha1).toHex());
}

bool hasObject(SqlConnection &connection, const QString &type, const QString &name)
{
    return !connection
                .rawQuery(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = ?1 AND name = ?2"), {type, name})
                .isEmpty();
}

// Cuts at every semicolon, even one inside a string or a trigger body, so such statements cannot
// go through here. All statements get the same args.
void runEach(SqlConnection &connection, const QString &sql, const SqlArgs &args)
{
    for (const QString &statement : sql.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (!statement.trimmed().isEmpty())
            connection.execute(statement, args);
    }
}

bool present(SqlConnection &connection, const KeptFigures &figures)
{
    return hasObject(connection, QStringLiteral("table"), figures.table);
}

void create(SqlConnection &connection, const KeptFigures &figures)
{
    for (const QString &statement : figures.statements)
        connection.execute(statement);
    figures.rebuild(connection);
}

// Leaves exactly one row, which ensure requires before it accepts the key.
void storeKey(SqlConnection &connection, const KeptFigures &figures)
{
    connection.execute(QStringLiteral("DELETE FROM `%1`").arg(figures.keyTable));
    connection.execute(QStringLiteral("INSERT INTO `%1` (key) VALUES (?1)").arg(figures.keyTable),
                       {fingerprintOf(figures.statements)});
}

void ensure(SqlConnection &connection, const KeptFigures &figures, bool rebuildAnyway, QStringList *deferredIndexes)
{
    if (!hasObject(connection, QStringLiteral("table"), QStringLiteral("bill_record")))
        return;
    // Has to be read before the statements below create what is absent. From here on, complete
    // means that no gap was found through which a write could have passed uncounted.
    bool complete = hasObject(connection, QStringLiteral("table"), figures.table)
        && hasObject(connection, QStringLiteral("table"), figures.keyTable);
    // CREATE TABLE statements do not match and are skipped in this loop; a change in their text
    // shows in the fingerprint instead.
    static const QRegularExpression named(QStringLiteral("^CREATE (TRIGGER|INDEX) IF NOT EXISTS `(\\w+)`"));
    for (const QString &statement : figures.statements) {
        const QRegularExpressionMatch match = named.match(statement);
        if (!match.hasMatch())
            continue;
        const bool trigger = match.captured(1) == QLatin1String("TRIGGER");
        const QList<SqlRow> stored
            = connection.rawQuery(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = ?1 AND name = ?2"),
                                  {match.captured(1).toLower(), match.captured(2)});
        if (stored.isEmpty()) {
            // A lost index only slows the reading; a lost trigger let
            // writes pass uncounted.
            complete = complete && !trigger;
            continue;
        }
        if (stored.first().text(QStringLiteral("sql")) == asStored(statement))
            continue;
        // Without the drop, IF NOT EXISTS would leave the old definition in place.
        connection.execute(QStringLiteral("DROP %1 `%2`").arg(match.captured(1), match.captured(2)));
        complete = complete && !trigger;
    }
    // An index dropped just above for its changed definition counts as absent here, so it can be
    // deferred too.
    const bool deferIndex = deferredIndexes && !figures.deferrableIndex.isEmpty()
        && !hasObject(connection, QStringLiteral("index"), figures.deferrableIndex);
    for (const QString &statement : figures.statements) {
        if (deferIndex && statement.contains(figures.deferrableIndex)) {
            deferredIndexes->append(statement);
            continue;
        }
        connection.execute(statement);
    }
    // Read first: an open that finds everything in place writes nothing.
    const QList<SqlRow> key = connection.rawQuery(QStringLiteral("SELECT key FROM `%1`").arg(figures.keyTable));
    // A key table created a moment ago is empty, which counts as a different key.
    const bool sameKey
        = key.size() == 1 && key.first().text(QStringLiteral("key")) == fingerprintOf(figures.statements);
    if (complete && sameKey && !rebuildAnyway)
        return;
    logInfo(QStringLiteral("The %1 are worked out again: %2")
                .arg(figures.name,
                     !complete      ? QStringLiteral("a table or trigger was missing or changed")
                         : !sameKey ? QStringLiteral("they were worked out by other terms")
                                    : QStringLiteral("a batch left the insert triggers paused")),
            QStringLiteral("database"));
    figures.rebuild(connection);
}

} // namespace KeptSchema
