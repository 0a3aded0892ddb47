#pragma once

#include <optional>

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class AppDatabase;
class ChangeStream;
class SqlConnection;

// The database-opened hook: set once at start-up, before anything opens the
// database; called after every successful open, reopens included.
extern std::function<void()> dbInitedCallback;

// The process-wide owner of the one database: where its file lives, the one
// open that every caller shares, the seeding of a new file, close and reopen.
// Statements run synchronously on the UI thread, so an open completes within
// one call; a call made from inside that open (a step of the schema
// transaction) is refused, and a call from the opened hook gets the database.
class DB
{
public:
    static DB &instance();

    static constexpr const char *kFileName = ".kelvarin.db";

    // Opens the database unless it is open, and returns it. A new file is
    // created, given its schema and seeded in one transaction, so it is either
    // complete or not there; then the hook runs. A failure leaves the database
    // closed and reaches the caller; the next call starts again.
    AppDatabase &ensureInitialized();

    // The open database, its connection and its change stream; a StateError
    // "Database has not been initialized. Call DB.instance.ensureInitialized()
    // first." while none is open.
    AppDatabase &database() const;
    SqlConnection &sql() const;
    ChangeStream &streamController() const;
    bool isOpen() const { return database_ != nullptr; }

    // Closes the change stream (ending every watched query), empties the
    // write-ahead log into the file, closes the connection and forgets the
    // database; nothing when none is open. The file alone is then whole.
    void close();

    // Repairs known inconsistencies of the open database in one transaction;
    // none on success, else the error text (already logged).
    std::optional<QString> fixDB();
    // Empties every table and seeds the defaults again, in one transaction.
    void cleanDB();

    // Empties the write-ahead log into the file, so that the file alone is
    // the whole database; nothing when none is open. Whatever reads the file
    // as a whole while the application runs (a backup, an export of it)
    // calls this first or copies through copyDatabaseTo, since a copy of the
    // file alone lacks the commits the log still holds.
    void checkpoint();
    // A complete copy of the open database at `target` (owner-only), made
    // through SQLite whatever the log holds.
    void copyDatabaseTo(const QString &target);

    // "<databases folder>/.kelvarin.db"; needs no open database.
    QString dbPath() const;

    // After a restore replaced the file: opens it, refreshes the current book,
    // has the managers re-bind, then fires a broad EventBill and
    // EventDBReopened. A failure is logged and shown in a tip; the result
    // says whether it worked.
    QCoro::Task<bool> reopenDB();

    // Creates "<application folder>/floor_databases" and makes it the folder
    // database files are opened in.
    static void configureDesktopDatabasePath();

    // Copies a database left at an earlier location into place. This build
    // never kept the file anywhere else on Linux, so there is nothing to copy:
    // it does nothing.
    void migrateLegacyDatabaseIfNeeded();

    // The application documents folder, set by every open before the file is
    // touched; a StateError before the first open.
    QString gDocumentsPath() const;

    // Re-initialises the managers after the file was replaced; installed by
    // the home shell.
    using ManagersRebinder = std::function<QCoro::Task<>()>;
    void setManagersRebinder(ManagersRebinder rebinder);
    // Re-announces the current book after a reopen, before the managers are
    // bound again; installed by the application state.
    void setCurrentBookRefresher(std::function<void()> refresher) { currentBookRefresher_ = std::move(refresher); }

private:
    friend class DBTestAccess;

    DB();
    ~DB();

    // Writes the default book, the bill-type tree and the account groups into
    // the open database in one transaction; raises (after logging "init
    // default type error") when any row fails, leaving nothing of the seed.
    void insertDefault();
    static void insertDefault(SqlConnection &connection);

    std::unique_ptr<AppDatabase> database_;
    bool opening_ = false;
    QString documentsPath_;
    ManagersRebinder managersRebinder_;
    std::function<void()> currentBookRefresher_;
};

// The open database of DB::instance(); the same StateError when none is open.
AppDatabase &dbInstance();
