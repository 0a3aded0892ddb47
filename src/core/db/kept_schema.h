#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class SqlConnection;

// What the figures kept beside the bills (the month sums, the account
// totals, the reimbursement figures) share in checking their own tables,
// triggers and indexes at an open.
namespace KeptSchema {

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
