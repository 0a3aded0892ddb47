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

// Every step of the application, in order. The steps live in files of a
// few versions each, and each file lists its own.
QList<Migration> appMigrations();

QList<Migration> migrationSteps01To12();
QList<Migration> migrationSteps13To23();
QList<Migration> migrationSteps24To27();
QList<Migration> migrationSteps28To33();
QList<Migration> migrationSteps34To50();

// Brings a file from `fromVersion` (1 or more, below `toVersion`) to
// `toVersion`: the steps whose start is at least `fromVersion`, by start
// version; when there are none, or the last does not end at `toVersion`, a
// StateError "There is no migration supplied to update the database to the
// current version. Aborting the migration." and nothing runs.
void runMigrations(SqlConnection &connection, int fromVersion, int toVersion, const QList<Migration> &migrations);
