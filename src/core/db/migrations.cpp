#include "core/db/migrations.h"

#include "common/errors.h"

#include <algorithm>

namespace {

QList<Migration> &registeredMigrations()
{
    static QList<Migration> steps;
    return steps;
}

} // namespace

QList<Migration> appMigrations()
{
    return registeredMigrations();
}

MigrationRegistration::MigrationRegistration(Migration step)
{
    registeredMigrations().append(std::move(step));
}

void runMigrations(SqlConnection &connection, int fromVersion, int toVersion, const QList<Migration> &migrations)
{
    QList<Migration> selected;
    for (const Migration &step : migrations) {
        if (step.startVersion >= fromVersion)
            selected.append(step);
    }
    std::stable_sort(selected.begin(), selected.end(),
                     [](const Migration &a, const Migration &b) { return a.startVersion < b.startVersion; });
    if (selected.isEmpty() || selected.last().endVersion != toVersion)
        throw StateError(QStringLiteral("There is no migration supplied to update the database to the current "
                                        "version. Aborting the migration."));
    for (const Migration &step : std::as_const(selected))
        step.migrate(connection);
}
