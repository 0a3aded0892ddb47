/*
 * Asks the library in use at run time, not its header.
 */
#include "platform/sqlite_library.h"

#include <sqlite3.h>

QString LinkedSqliteLibrary::libraryVersion() const
{
    return QString::fromLatin1(sqlite3_libversion());
}
