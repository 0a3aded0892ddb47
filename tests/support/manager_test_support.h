#pragma once

#include "support/dao_test_support.h"

#include "core/db/sql_value.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class SqlConnection;

// A fresh database for the tests of the process-wide managers: raw access
// for arranging rows behind the managers' backs, the recorded table
// announcements, and the log the managers write their swallowed failures to.
class ManagerDatabaseTest : public AnnouncingDatabaseTest
{
protected:
    static SqlConnection &sql();
    // The first column of every row of `query`, NULL as -1.
    static QList<qint64> integers(const QString &query, const SqlArgs &args = {});
    static std::optional<QString> text(const QString &query, const SqlArgs &args = {});
    // A bill row with these tags and members texts; returns its rid.
    static qint64 insertBill(const std::optional<QString> &tags, const std::optional<QString> &members = std::nullopt,
                             std::optional<double> amount = 10.0);
    // What the log holds once every queued entry was written.
    static QString loggedText();

    // Closes the database, lets `editFile` change the file through a
    // connection of its own (as a restore would replace it), and reopens it
    // the way a restore does, with `rebind` as the managers' rebinder.
    void replaceFileAndReopen(const std::function<void(SqlConnection &)> &editFile,
                              std::function<QCoro::Task<>()> rebind);
    // Copies the open file to a backup, rebuilds a file from that backup as
    // a restore does, and reopens the database on it.
    void restoreFromBackupOfFile(std::function<QCoro::Task<>()> rebind);

    // One way a file's kept figures can stop matching its bills: its name
    // and its statements, separated by "|".
    struct KeptFiguresDamage
    {
        const char *name;
        const char *statements;
    };
    // For each damage, reopens the database on the file after `spoil` (the
    // figures gone wrong), the damage and a write of bills while it stood,
    // then runs `expect`.
    void reopenAfterEachDamage(const QList<KeptFiguresDamage> &damages, const QString &spoil,
                               const std::function<void()> &expect, const std::function<QCoro::Task<>()> &rebind);

    // One kind of write to the bills, named for the failure message.
    struct NamedWrite
    {
        const char *name;
        std::function<void()> write;
    };
    // Runs each write in turn, lets its announcements arrive and runs
    // `expect`; the first write that leaves a failure ends the walk, so that
    // the writes after it are not judged on a file already wrong.
    void expectAfterEachWrite(const QList<NamedWrite> &writes, const std::function<void()> &expect);
};
