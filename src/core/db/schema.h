#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The schema version a newly created file is written at and every older file
// is brought to.
constexpr int kSchemaVersion = 54;

struct TableDefinition
{
    QString name;
    QString createSql;
};

// The 23 table definitions of a new file, in the order they are created.
// Each starts "CREATE TABLE IF NOT EXISTS", so an existing table is kept.
const QList<TableDefinition> &tableDefinitions();

// The indexes the bill queries need. They are made at every open, after the
// schema and its migrations, and change nothing a reader of this schema
// version relies on: an older reader of the same version reads the file as
// before.
struct IndexDefinition
{
    QString table;
    QString createSql;
    // Not read on the way to the first screen: a file that lacks it (one
    // written by an older release) gets it a few seconds after the open
    // instead of during it, as building it reads the whole table.
    bool afterStartUp = false;
};
const QList<IndexDefinition> &indexDefinitions();
// Indexes that earlier versions made and that are dropped at every open.
const QStringList &retiredIndexNames();
