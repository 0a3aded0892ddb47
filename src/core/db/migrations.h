#pragma once

#include <QList>

#include <functional>

class SqlConnection;

// One upgrade step of the file's schema, from `startVersion` to `endVersion`
// (always one more). The action runs on the connection of the open, inside
// its transaction.
struct Migration
{
    int startVersion = 0;
    int endVersion = 0;
    std::function<void(SqlConnection &)> migrate;
};

// Every step registered so far, in registration order. A step lives in its
// own file and registers itself there:
//   static const MigrationRegistration step24 {{24, 25, &migrate24to25}};
QList<Migration> appMigrations();

class MigrationRegistration
{
public:
    explicit MigrationRegistration(Migration step);
};

// Brings a file from `fromVersion` (1 or more, below `toVersion`) to
// `toVersion`: the steps whose start is at least `fromVersion`, by start
// version; when there are none, or the last does not end at `toVersion`, a
// StateError "There is no migration supplied to update the database to the
// current version. Aborting the migration." and nothing runs.
void runMigrations(SqlConnection &connection, int fromVersion, int toVersion, const QList<Migration> &migrations);
