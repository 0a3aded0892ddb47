#pragma once

#include "core/db/daos/dao_base.h"
#include "core/db/migrations.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <typeindex>

class ChangeStream;
class QTimer;
class SqlConnection;

// The open database: one SQLite connection, its change stream of table names
// and the DAOs, each made on first use. All of them belong to one open; after
// close they must not be used.
class AppDatabase
{
public:
    // Runs inside the transaction that writes the schema of a new file, with
    // the connection and the new version; a failure undoes the whole open.
    using CreateCallback = std::function<void(SqlConnection &connection, int version)>;

    // Opens the file at `path`: "PRAGMA foreign_keys = ON"; then a file of
    // version 0 gets the 23 tables and `onCreate`, a file below the current
    // version runs its migration steps, both in one exclusive transaction that
    // ends by stamping the current version. Then commits go through the
    // write-ahead log with synchronous FULL (the rollback journal where
    // SQLite cannot keep the log, said in the log file), and the file and
    // its sidecars are the owner's alone. A file of a newer version is
    // refused and left as it is. On failure nothing of the open stays, and a
    // file this open created is removed again.
    static std::unique_ptr<AppDatabase> open(const QString &path, const QList<Migration> &migrations,
                                             const CreateCallback &onCreate);

    ~AppDatabase();

    ChangeStream &changeListener() const { return *changeListener_; }
    SqlConnection &database() const { return *database_; }
    bool isClosed() const { return closed_; }

    // Closes the change stream first (ending every watched query), then
    // empties the write-ahead log into the file and closes the connection.
    void close();

    // The indexes that are read only past the first screen and that the open
    // of an existing file found missing: they are made a few seconds after
    // the open, one per turn of the event loop, each in its own transaction
    // on this connection, so that no write waits on another connection and
    // the first screen does not wait on them.
    const QStringList &deferredIndexes() const { return deferredIndexes_; }
    // Makes the next of them now; false when none is left. A failure is
    // logged and that index is left to the next open.
    bool makeNextDeferredIndex();

    // The DAO of type D, made on first use from the connection and the change
    // stream; a DAO getter is `BillDao &billDao() { return dao<BillDao>(); }`.
    template<class D> D &dao()
    {
        auto found = daos_.find(std::type_index(typeid(D)));
        if (found == daos_.end())
            found = daos_.emplace(std::type_index(typeid(D)), std::make_unique<D>(*database_, changeListener_.get()))
                        .first;
        return static_cast<D &>(*found->second);
    }

private:
    AppDatabase();

    std::unique_ptr<ChangeStream> changeListener_;
    std::unique_ptr<SqlConnection> database_;
    std::map<std::type_index, std::unique_ptr<DaoBase>> daos_;
    bool closed_ = false;
    // CREATE INDEX statements, in the order of the index list.
    QStringList deferredIndexes_;
    std::unique_ptr<QTimer> deferredIndexTimer_;
};

// Collects what an open needs; build() opens the file named so in the
// databases folder.
class AppDatabaseBuilder
{
public:
    explicit AppDatabaseBuilder(QString name);

    AppDatabaseBuilder &addMigrations(const QList<Migration> &migrations);
    AppDatabaseBuilder &addCallback(AppDatabase::CreateCallback onCreate);
    QString path() const;
    std::unique_ptr<AppDatabase> build() const;

private:
    QString name_;
    QList<Migration> migrations_;
    AppDatabase::CreateCallback onCreate_;
};

AppDatabaseBuilder databaseBuilder(const QString &name);
