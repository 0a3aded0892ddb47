#pragma once

#include <QString>
#include <QStringList>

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

} // namespace KeptSchema
