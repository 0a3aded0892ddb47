#pragma once

#include "core/db/sql_value.h"

#include <QString>
#include <QStringList>

#include <optional>

// One stored row that a page shows, and what of it must stay as it was for
// the page to still be about that row.
struct RecordKey
{
    QString table;
    QString idColumn;
    qint64 id = 0;
    // The column that marks a row deleted (1) while it stays in the table;
    // empty where deleting removes the row.
    QString deletedColumn;
    // Columns whose change takes the row away from the page: its archive
    // state, the book it belongs to.
    QStringList keptColumns;
};

// The values of `key`'s kept columns, in their order; none when the row is
// gone, marked deleted, or no database is open. Table and column names are
// the callers' fixed names; the id is bound. A failing read raises.
std::optional<SqlArgs> recordSnapshot(const RecordKey &key);

// Whether the row is known to be gone: false too when the database cannot
// say (a failing read is logged), since the write that asks reports its
// own failure then.
bool isRecordGone(const RecordKey &key);
