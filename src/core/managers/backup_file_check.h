#pragma once

#include <QString>

// How a backup file's name says it was packed: ".velnor" anywhere in the
// path means encrypted; ".zip.velnor", or ".zip" beside ".velnor", means an
// archive inside the encryption. A name without ".velnor" is a plain database.
struct BackupFileLayers
{
    bool encrypted = false;
    bool zipped = false;
};
BackupFileLayers backupFileLayers(const QString &path);

// Whether the file exists and its first 16 bytes hold "SQLite".
bool hasSQLiteHeader(const QString &path);

// Whether the file opens read-only, with the schema's own code switched off,
// as a database of this application: quick_check "ok", a schema version from
// 1 to the current one and the main tables. The file is outside input until
// it passed; nothing in it runs and nothing is written.
bool isUsableAppDatabase(const QString &path);
