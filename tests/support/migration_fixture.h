#pragma once

#include <QString>
#include <QStringList>

class SqlConnection;

// Database files of older schema versions, written with the create and alter
// statements of their own time, for the upgrade tests and benchmarks.
namespace MigrationFixture {

// Creates the tables of schema `version` (1 to the current one) in an empty
// file, with the create and alter statements of their time, and stamps the
// version.
void createSchema(SqlConnection &db, int version);

// Adds `count` bills in the version-24 layout, in one transaction: a
// deterministic mix of expenses, incomes and transfers, most of them with a
// member, some naming refund bills, a few loans whose bills name them.
void fillVersion24Bills(SqlConnection &db, int count);

// Every row of every table, one line per row, tables by name: for comparing
// a file before and after.
QStringList dump(SqlConnection &db);

} // namespace MigrationFixture
