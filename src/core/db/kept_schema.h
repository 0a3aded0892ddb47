#pragma once

#include "core/db/sql_value.h"

#include <QString>
#include <QStringList>

#include <functional>

class SqlConnection;

// What the figures kept beside the bills (the month sums, the account
// totals, the reimbursement figures) share in checking their own tables,
// triggers and indexes at an open.
namespace KeptSchema {

// A money value (an SQL expression) as the two columns a kept row holds it
// in, whole cents and the rest below a cent, so that adding and taking away
// the same value leaves a row as it was: taken with `sign`, and with
// `aggregate` summed over a group.
QString centsAndRestSql(const QString &value, int sign, bool aggregate);

// The upsert that adds a new row's `columns` (", "-separated) to the row of
// the same `keys`.
QString addToRowSql(const QString &keys, const QString &columns);

// True in a trigger when one of `columns` (", "-separated) changed.
QString changedSql(const QString &columns);

// A definition ("CREATE ... IF NOT EXISTS") as sqlite_master keeps it.
QString asStored(QString statement);

// A digest of the definitions the figures were worked out by: a build with
// other terms gives another one.
QString fingerprintOf(const QStringList &statements);

// True when the file holds the object of this type ("table", "trigger",
// "index") and name.
bool hasObject(SqlConnection &connection, const QString &type, const QString &name);

// Figures kept in a table beside the bills, made by `statements` (CREATE
// ... IF NOT EXISTS of the table, its key table, triggers and indexes) and
// filled by `rebuild`, which ends with storeKey.
struct KeptFigures
{
    QStringList statements;
    QString table;
    // One row: the fingerprint of the statements the rows were worked out by.
    QString keyTable;
    // An index that only speeds the reading, which an open may make later.
    QString deferrableIndex;
    // What the log calls them.
    QString name;
    std::function<void(SqlConnection &)> rebuild;
};

// Runs each statement of `sql` (statements ending with ';'), bound with
// `args`.
void runEach(SqlConnection &connection, const QString &sql, const SqlArgs &args = {});

// True when the file holds the figures' table (and so their triggers).
bool present(SqlConnection &connection, const KeptFigures &figures);

// Makes the figures' table, triggers and indexes and fills them.
void create(SqlConnection &connection, const KeptFigures &figures);

// Records that the figures were worked out by this build's statements.
void storeKey(SqlConnection &connection, const KeptFigures &figures);

// Makes what is missing and remakes a trigger or index of another
// definition; fills the table again when it was made, a trigger was missing
// or changed, the stored key is not this build's, or `rebuildAnyway` (a
// batch's pause found committed). With `deferredIndexes`, a missing
// deferrable index is handed there to be made later. A file without
// bill_record is left alone.
void ensure(SqlConnection &connection, const KeptFigures &figures, bool rebuildAnyway, QStringList *deferredIndexes);

} // namespace KeptSchema
