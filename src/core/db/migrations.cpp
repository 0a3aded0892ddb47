#include "core/db/migrations.h"

#include "common/errors.h"

#include <algorithm>

QList<Migration> appMigrations()
{
    // Listed by call rather than registered from each file's static data, so
    // that linking the database layer as a static library keeps every step.
    QList<Migration> steps;
    for (const auto &part : {migrationSteps01To12, migrationSteps13To23, migrationSteps24To27, migrationSteps28To33,
                             migrationSteps34To50})
        steps.append(part());
    return steps;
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
