#pragma once

#include <QStringList>

// The tables of every earlier schema version, as the statements of their own
// time made them: a file of such a version is built from these, filled, and
// brought up to date by the upgrade steps as an open would bring it, so that
// rows of an earlier layout (columns a later step folds into others) take
// the same way the user's own file took.
namespace SchemaHistory {

// The statements that give an empty file the tables of schema `version`
// (1 to kSchemaVersion); the current one is the table list of a new file.
// Empty for any other version.
QStringList tableStatements(int version);

// The statements of every schema change below `version` (1 to
// kSchemaVersion), as the versions of their time made them: at the current
// version a file as every upgrade has left it, with the columns earlier
// steps folded into others still there.
QStringList historyStatements(int version);

} // namespace SchemaHistory
