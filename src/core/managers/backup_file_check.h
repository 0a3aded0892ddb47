#pragma once

#include <QByteArray>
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

// Whether the first bytes of a backup's database (`head`, up to 100) show
// SQLite's header and agree with the size the archive declares for it: a
// whole number of pages, and no more than the pages the header counts when
// that count is current. Looked at before anything is unpacked, so that an
// archive that would fill the disk with something else stops there.
bool backupDatabaseStartAgrees(const QByteArray &head, quint64 size);
