#pragma once

#include "platform/platform_plugin.h"

// The SQLite library the database runs on.
class SqliteLibrary : public PlatformPlugin
{
public:
    QString registrationKey() const override { return QStringLiteral("sqlite"); }

    // The library's version text ("3.40.1").
    virtual QString libraryVersion() const = 0;
};

// The SQLite library linked into the application.
class LinkedSqliteLibrary : public SqliteLibrary
{
public:
    QString libraryVersion() const override;
};
