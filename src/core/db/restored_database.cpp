#include "core/db/restored_database.h"

#include "common/file_logger.h"
#include "core/db/app_database.h"
#include "core/db/bill_month_sums.h"
#include "core/db/migrations.h"
#include "core/db/schema.h"
#include "core/db/schema_history.h"
#include "core/db/sql_connection.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QUrl>

#include <sqlite3.h>

#include <cstdio>

namespace RestoredDatabase {

namespace {

const QString kTag = QStringLiteral("restore");

// The tables every version of the application's database has had.
const char *const kRequiredTables[] = {"bill_book", "bill_record", "bill_type"};

// The application never writes an id beyond what a double holds exactly;
// one near the top of the range would make every later insert into an
// AUTOINCREMENT table fail with "database or disk is full".
constexpr qint64 kLargestKey = qint64(1) << 53;

// SQLite's steps between two cancel checks while one statement runs.
constexpr int kStepsPerCheck = 20000;

// One raw connection, closed on every path out. Raw rather than
// SqlConnection: the outside file is read through an ATTACH that needs URI
// names, and the defensive mode is set through the C interface only.
class Connection
{
public:
    Connection(const QString &path, int flags, const Callbacks *callbacks = nullptr)
        : callbacks_(callbacks)
    {
        const QByteArray name = QFile::encodeName(path);
        if (sqlite3_open_v2(name.constData(), &handle_, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
            sqlite3_close_v2(handle_);
            handle_ = nullptr;
            return;
        }
        // Views and triggers of an outside file must not call functions
        // with side effects, and no statement may write its schema.
        sqlite3_db_config(handle_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        sqlite3_db_config(handle_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        if (callbacks_ && callbacks_->cancelled)
            sqlite3_progress_handler(handle_, kStepsPerCheck, &Connection::askCancel, this);
    }
    ~Connection() { sqlite3_close_v2(handle_); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    bool isOpen() const { return handle_ != nullptr; }

    // Runs one statement to its end with text arguments; the rows it gives,
    // every value as text (NULL as an empty text).
    QList<QStringList> query(const QString &sql, const QStringList &arguments = {})
    {
        sqlite3_stmt *statement = nullptr;
        const QByteArray text = sql.toUtf8();
        int result = sqlite3_prepare_v2(handle_, text.constData(), int(text.size()), &statement, nullptr);
        QList<QByteArray> bound;
        for (qsizetype i = 0; result == SQLITE_OK && i < arguments.size(); ++i) {
            bound.append(arguments.at(i).toUtf8());
            result = sqlite3_bind_text(statement, int(i + 1), bound.last().constData(), int(bound.last().size()),
                                       SQLITE_TRANSIENT);
        }
        QList<QStringList> rows;
        while (result == SQLITE_OK || result == SQLITE_ROW) {
            result = sqlite3_step(statement);
            if (result != SQLITE_ROW)
                break;
            QStringList row;
            for (int column = 0; column < sqlite3_column_count(statement); ++column) {
                const auto *value = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
                row.append(QString::fromUtf8(value ? value : ""));
            }
            rows.append(row);
        }
        sqlite3_finalize(statement);
        if (result != SQLITE_DONE)
            fail(sql, result);
        return rows;
    }

    void execute(const QString &sql, const QStringList &arguments = {}) { query(sql, arguments); }

    QString first(const QString &sql, const QStringList &arguments = {})
    {
        const QList<QStringList> rows = query(sql, arguments);
        return rows.isEmpty() || rows.first().isEmpty() ? QString() : rows.first().first();
    }

    qint64 changes() const { return sqlite3_changes64(handle_); }

private:
    static int askCancel(void *self)
    {
        const Callbacks *callbacks = static_cast<Connection *>(self)->callbacks_;
        return callbacks->cancelled() ? 1 : 0;
    }

    [[noreturn]] void fail(const QString &sql, int code) const
    {
        if (code == SQLITE_INTERRUPT)
            throw Cancelled("the rebuild of the restored database was cancelled");
        throw SqlError(QStringLiteral("%1 (while running: %2)").arg(QString::fromUtf8(sqlite3_errmsg(handle_)), sql),
                       code);
    }

    sqlite3 *handle_ = nullptr;
    const Callbacks *callbacks_ = nullptr;
};

// Runs `work` in one transaction of `connection`, taken back on failure.
template<typename Work> void inTransaction(Connection &connection, const Work &work)
{
    connection.execute(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        work();
        connection.execute(QStringLiteral("COMMIT"));
    } catch (...) {
        try {
            connection.execute(QStringLiteral("ROLLBACK"));
        } catch (const std::exception &) {
            // The failure that brought us here is the one to report.
        }
        throw;
    }
}

// `file:` address of a path for ATTACH, read-only: the outside file is never
// written, whatever its header or schema ask for.
QString readOnlyAddress(const QString &path)
{
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded)
        + QStringLiteral("?mode=ro");
}

// An empty file only the owner may read: it will hold the user's books.
void makePrivateFile(const QString &path)
{
    removeDatabaseFile(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw SqlError(QStringLiteral("Cannot create '%1': %2").arg(path, file.errorString()), SQLITE_CANTOPEN);
}

struct Progress
{
    const Callbacks &callbacks;
    int shown = -1;

    void operator()(int percent)
    {
        if (!callbacks.progress || percent <= shown)
            return;
        shown = percent;
        callbacks.progress(percent);
    }
    void checkCancel() const
    {
        if (callbacks.cancelled && callbacks.cancelled())
            throw Cancelled("the rebuild of the restored database was cancelled");
    }
};

struct TablePlan
{
    QString name;
    QStringList columns;
    // The column that is the row id, when the table has one.
    QString integerKey;
    qint64 rows = 0;
};

// What of `table` can be copied: the columns of the new file's table that
// the outside file's table of the same name has, unless that is no plain
// table (a view, a virtual table) there.
std::optional<TablePlan> planTable(Connection &fresh, const QString &table)
{
    const QList<QStringList> found = fresh.query(
        QStringLiteral("SELECT type, sql FROM backup.sqlite_master WHERE name = ?1 COLLATE NOCASE"), {table});
    if (found.isEmpty())
        return std::nullopt;
    if (found.first().value(0) != QLatin1String("table")
        || found.first().value(1).trimmed().startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive)) {
        logInfo(QStringLiteral("restore: the backup's %1 is a %2, not a table; its rows are not taken")
                    .arg(table, found.first().value(0)),
                kTag);
        return std::nullopt;
    }
    QSet<QString> outside;
    // Hidden and generated columns are no stored data of the application.
    for (const QStringList &column :
         fresh.query(QStringLiteral("SELECT name FROM pragma_table_xinfo(?1, 'backup') WHERE hidden = 0"), {table}))
        outside.insert(column.value(0).toLower());
    TablePlan plan;
    plan.name = table;
    const QList<QStringList> own
        = fresh.query(QStringLiteral("SELECT name, upper(type), pk FROM pragma_table_info(?1, 'main')"), {table});
    int keyColumns = 0;
    QString key;
    for (const QStringList &column : own) {
        if (column.value(2) != QLatin1String("0")) {
            ++keyColumns;
            if (column.value(1) == QLatin1String("INTEGER"))
                key = column.value(0);
        }
        if (outside.contains(column.value(0).toLower()))
            plan.columns.append(column.value(0));
    }
    if (keyColumns == 1 && plan.columns.contains(key))
        plan.integerKey = key;
    if (plan.columns.isEmpty())
        return std::nullopt;
    plan.rows = fresh.first(QStringLiteral("SELECT count(*) FROM backup.%1").arg(quotedIdentifier(table))).toLongLong();
    return plan;
}

void copyTable(Connection &fresh, const TablePlan &plan, Outcome &outcome)
{
    QStringList quoted;
    for (const QString &column : plan.columns)
        quoted.append(quotedIdentifier(column));
    const QString columns = quoted.join(QStringLiteral(", "));
    // A key that is no whole number of a safe size cannot be a row id the
    // application made; such rows are left out with those the table's own
    // constraints refuse (IGNORE), never the whole copy.
    const QString where = plan.integerKey.isEmpty()
        ? QString()
        : QStringLiteral(" WHERE %1 IS NULL OR (typeof(%1) = 'integer' AND %1 BETWEEN %2 AND %3)")
              .arg(quotedIdentifier(plan.integerKey))
              .arg(-kLargestKey)
              .arg(kLargestKey);
    fresh.execute(QStringLiteral("INSERT OR IGNORE INTO main.%1 (%2) SELECT %2 FROM backup.%1%3")
                      .arg(quotedIdentifier(plan.name), columns, where));
    const qint64 copied = fresh.changes();
    outcome.copiedRows += copied;
    if (copied < plan.rows) {
        outcome.leftOutRows += plan.rows - copied;
        logInfo(QStringLiteral("restore: %1 of %2 rows of %3 cannot be held by the table and were left out")
                    .arg(plan.rows - copied)
                    .arg(plan.rows)
                    .arg(plan.name),
                kTag);
    }
}

// The ids AUTOINCREMENT handed out before, so that the ids of deleted rows
// are not given again (pictures and links may still name them), within the
// same safe range as the keys.
void copySequences(Connection &fresh)
{
    if (fresh.first(QStringLiteral("SELECT count(*) FROM backup.sqlite_master WHERE type = 'table' AND name = "
                                   "'sqlite_sequence'"))
        != QLatin1String("1"))
        return;
    fresh.execute(
        QStringLiteral(
            "INSERT OR REPLACE INTO main.sqlite_sequence (name, seq) SELECT O.name, max(O.seq, coalesce((SELECT M.seq "
            "FROM main.sqlite_sequence AS M WHERE M.name = O.name), 0)) FROM backup.sqlite_sequence AS O WHERE "
            "typeof(O.seq) = 'integer' AND O.seq BETWEEN 0 AND %1 AND O.name IN (SELECT name FROM main.sqlite_master "
            "WHERE type = 'table' AND sql LIKE '%AUTOINCREMENT%')")
            .arg(kLargestKey));
    // INSERT OR REPLACE keeps one row per name only where SQLite made the
    // row itself; rows of the same name that came in twice go to the highest.
    fresh.execute(QStringLiteral("DELETE FROM main.sqlite_sequence WHERE rowid NOT IN (SELECT max(rowid) FROM "
                                 "main.sqlite_sequence GROUP BY name)"));
}

// The tables of the outside file's version, its known rows and, at the
// current version, the indexes and the month sums' tables and triggers, in
// one transaction on one connection that reads the outside file read-only.
void copyRows(const QString &source, const QString &target, Outcome &outcome, const Callbacks &callbacks,
              Progress &progress)
{
    makePrivateFile(target);
    Connection fresh(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, &callbacks);
    if (!fresh.isOpen())
        throw SqlError(QStringLiteral("Cannot open '%1'").arg(target), SQLITE_CANTOPEN);
    // The file is an intermediate one until it is synced into place: a crash
    // leaves it to the start-up clean-up whatever state it is in.
    fresh.execute(QStringLiteral("PRAGMA synchronous = OFF"));
    fresh.execute(QStringLiteral("ATTACH DATABASE ?1 AS backup"), {readOnlyAddress(source)});
    inTransaction(fresh, [&] {
        for (const QString &statement : SchemaHistory::tableStatements(outcome.version))
            fresh.execute(statement);
        fresh.execute(QStringLiteral("PRAGMA main.user_version = %1").arg(outcome.version));
        QList<TablePlan> plans;
        qint64 total = 0;
        for (const QStringList &table : fresh.query(
                 QStringLiteral("SELECT name FROM main.sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' "
                                "ORDER BY rowid"))) {
            if (std::optional<TablePlan> plan = planTable(fresh, table.value(0))) {
                total += plan->rows;
                plans.append(*plan);
            }
        }
        qint64 done = 0;
        for (const TablePlan &plan : std::as_const(plans)) {
            progress.checkCancel();
            copyTable(fresh, plan, outcome);
            done += plan.rows;
            progress(int(5 + 45 * done / std::max<qint64>(total, 1)));
        }
        copySequences(fresh);
        if (outcome.version == kSchemaVersion) {
            // Made here rather than by the open below, so that a cancel
            // stops them too; the open finds them as it would make them.
            QStringList statements;
            for (const IndexDefinition &index : indexDefinitions())
                statements.append(index.createSql);
            statements.append(BillMonthSums::definitions());
            for (qsizetype i = 0; i < statements.size(); ++i) {
                progress.checkCancel();
                fresh.execute(statements.at(i));
                progress(int(50 + 35 * (i + 1) / statements.size()));
            }
        }
    });
    fresh.execute(QStringLiteral("DETACH DATABASE backup"));
}

// What a new file of the current version holds: its objects by lower-case
// name and its header settings, made once through the application's own
// create path.
struct ReferenceSchema
{
    struct Object
    {
        QString type;
        QString sql;
    };
    QHash<QString, Object> objects;
    QStringList header;
};

const QStringList kHeaderPragmas
    = {QStringLiteral("page_size"), QStringLiteral("encoding"), QStringLiteral("auto_vacuum")};

QStringList headerSettings(Connection &connection)
{
    QStringList settings;
    for (const QString &pragma : kHeaderPragmas)
        settings.append(connection.first(QStringLiteral("PRAGMA main.%1").arg(pragma)));
    return settings;
}

ReferenceSchema makeReference(const QString &beside)
{
    const QString path = beside + QStringLiteral(".reference.db");
    removeDatabaseFile(path);
    ReferenceSchema reference;
    try {
        std::unique_ptr<AppDatabase> fresh = AppDatabase::open(path, appMigrations(), {});
        while (fresh->makeNextDeferredIndex()) { }
        fresh->close();
        Connection connection(path, SQLITE_OPEN_READONLY);
        if (!connection.isOpen())
            throw SqlError(QStringLiteral("Cannot open '%1'").arg(path), SQLITE_CANTOPEN);
        for (const QStringList &row : connection.query(QStringLiteral("SELECT type, name, sql FROM sqlite_master")))
            reference.objects.insert(row.value(1).toLower(), {row.value(0), row.value(2)});
        reference.header = headerSettings(connection);
    } catch (...) {
        removeDatabaseFile(path);
        throw;
    }
    removeDatabaseFile(path);
    return reference;
}

// The same for every file of a run; made beside the first file taken in.
const ReferenceSchema &referenceSchema(const QString &beside)
{
    static const ReferenceSchema reference = makeReference(beside);
    return reference;
}

// Why the file cannot be cleaned where it lies; empty when it can.
QString reasonToRebuild(Connection &file, const ReferenceSchema &reference, int version)
{
    if (version != kSchemaVersion)
        return QStringLiteral("an earlier version");
    if (headerSettings(file) != reference.header)
        return QStringLiteral("other header settings");
    QHash<QString, ReferenceSchema::Object> found;
    for (const QStringList &row : file.query(QStringLiteral("SELECT type, name, sql FROM main.sqlite_master")))
        found.insert(row.value(1).toLower(), {row.value(0), row.value(2)});
    for (auto own = reference.objects.cbegin(); own != reference.objects.cend(); ++own) {
        if (own->type != QLatin1String("table"))
            continue;
        const auto there = found.constFind(own.key());
        if (there == found.cend() || there->type != own->type || there->sql != own->sql)
            return QStringLiteral("the table %1 is missing or defined otherwise").arg(own.key());
    }
    for (auto there = found.cbegin(); there != found.cend(); ++there) {
        // A virtual table's own tables cannot be dropped without its module.
        if (there->type == QLatin1String("table")
            && there->sql.trimmed().startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive))
            return QStringLiteral("a virtual table");
    }
    return {};
}

// The objects of `file` that a new file does not hold exactly so, in the
// order they can be dropped (triggers and views before the tables they name).
QList<QPair<QString, QString>> strangers(Connection &file, const ReferenceSchema &reference)
{
    QList<QPair<QString, QString>> dropped;
    for (const char *type : {"trigger", "view", "index", "table"}) {
        for (const QStringList &row :
             file.query(QStringLiteral("SELECT name, sql FROM main.sqlite_master WHERE type = ?1 ORDER BY rowid"),
                        {QLatin1String(type)})) {
            const QString &name = row.value(0);
            // Indexes SQLite keeps for a table's keys go with their table.
            if (row.value(1).isEmpty() && QLatin1String(type) == QLatin1String("index"))
                continue;
            const auto own = reference.objects.constFind(name.toLower());
            if (own != reference.objects.cend() && own->type == QLatin1String(type) && own->sql == row.value(1))
                continue;
            dropped.append({QString::fromLatin1(type), name});
        }
    }
    return dropped;
}

// Deletes the rows the rebuild would leave out: keys that are no whole
// number of a safe size and, in sqlite_sequence, counters of tables that
// have none or outside that range. NULL where a value is required and the
// rest that the tables' definitions refuse were refused by quick_check.
void deleteUnholdableRows(Connection &file, const ReferenceSchema &reference, Outcome &outcome)
{
    for (auto own = reference.objects.cbegin(); own != reference.objects.cend(); ++own) {
        if (own->type != QLatin1String("table") || own.key().startsWith(QLatin1String("sqlite_")))
            continue;
        const QList<QStringList> columns = file.query(
            QStringLiteral("SELECT name, upper(type) FROM pragma_table_info(?1, 'main') WHERE pk > 0"), {own.key()});
        if (columns.size() != 1 || columns.first().value(1) != QLatin1String("INTEGER"))
            continue;
        const QString key = quotedIdentifier(columns.first().value(0));
        // The row id itself (always a whole number) is searched by range;
        // a key of another table may hold any value.
        const bool rowid = !own->sql.contains(QLatin1String("WITHOUT ROWID"), Qt::CaseInsensitive);
        const QString outside = rowid
            ? QStringLiteral("%1 < %2 OR %1 > %3")
            : QStringLiteral("NOT (%1 IS NULL OR (typeof(%1) = 'integer' AND %1 BETWEEN %2 AND %3))");
        file.execute(QStringLiteral("DELETE FROM main.%1 WHERE %2")
                         .arg(quotedIdentifier(own.key()), outside.arg(key).arg(-kLargestKey).arg(kLargestKey)));
        if (const qint64 deleted = file.changes()) {
            outcome.leftOutRows += deleted;
            logInfo(QStringLiteral("restore: %1 rows of %2 cannot be held by the table and were left out")
                        .arg(deleted)
                        .arg(own.key()),
                    kTag);
        }
    }
    if (!reference.objects.contains(QStringLiteral("sqlite_sequence")))
        return;
    QStringList counted;
    for (auto own = reference.objects.cbegin(); own != reference.objects.cend(); ++own) {
        if (own->type == QLatin1String("table") && own->sql.contains(QLatin1String("AUTOINCREMENT")))
            counted.append(QStringLiteral("'%1'").arg(QString(own.key()).replace(u'\'', QStringLiteral("''"))));
    }
    file.execute(QStringLiteral("DELETE FROM main.sqlite_sequence WHERE NOT (typeof(seq) = 'integer' AND seq BETWEEN 0 "
                                "AND %1) OR lower(name) NOT IN (%2)")
                     .arg(kLargestKey)
                     .arg(counted.join(QStringLiteral(", "))));
    // One counter a table, the highest.
    file.execute(QStringLiteral("DELETE FROM main.sqlite_sequence WHERE rowid NOT IN (SELECT (SELECT T.rowid FROM "
                                "main.sqlite_sequence AS T WHERE T.name = S.name ORDER BY T.seq DESC LIMIT 1) FROM "
                                "main.sqlite_sequence AS S GROUP BY S.name)"));
}

// Cleans the file where it lies; false (the file as it was) when it must be
// rebuilt instead.
bool cleanInPlace(const QString &path, Outcome &outcome, const Callbacks &callbacks, Progress &progress)
{
    const ReferenceSchema &reference = referenceSchema(path);
    Connection file(path, SQLITE_OPEN_READWRITE, &callbacks);
    if (!file.isOpen())
        throw SqlError(QStringLiteral("Cannot open '%1'").arg(path), SQLITE_CANTOPEN);
    const QString reason = reasonToRebuild(file, reference, outcome.version);
    if (!reason.isEmpty()) {
        logInfo(QStringLiteral("restore: the backup's database is rebuilt: %1").arg(reason), kTag);
        return false;
    }
    progress(20);
    // The file is an intermediate one until it is synced into place.
    file.execute(QStringLiteral("PRAGMA synchronous = OFF"));
    bool tablesDropped = false;
    inTransaction(file, [&] {
        for (const auto &[type, name] : strangers(file, reference)) {
            progress.checkCancel();
            logInfo(
                QStringLiteral("restore: the backup's %1 %2 is not the application's and is dropped").arg(type, name),
                kTag);
            file.execute(QStringLiteral("DROP %1 IF EXISTS main.%2").arg(type.toUpper(), quotedIdentifier(name)));
            // SQLite's statistics are a few rows of figures about the others.
            tablesDropped = tablesDropped
                || (type == QLatin1String("table")
                    && !name.startsWith(QLatin1String("sqlite_stat"), Qt::CaseInsensitive));
        }
        progress(50);
        deleteUnholdableRows(file, reference, outcome);
    });
    progress(60);
    // The pages of dropped tables would keep their bytes in the file.
    if (tablesDropped)
        file.execute(QStringLiteral("VACUUM"));
    return true;
}

// The upgrade of an earlier version, the indexes and the month sums, as
// every open makes them; what an open would defer is made now.
void openAsAnOpenDoes(const QString &path, const Progress &progress)
{
    std::unique_ptr<AppDatabase> opened = AppDatabase::open(path, appMigrations(), {});
    while (opened->makeNextDeferredIndex())
        progress.checkCancel();
    opened->close();
}

} // namespace

std::optional<int> usableVersion(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    Connection database(path, SQLITE_OPEN_READONLY);
    if (!database.isOpen())
        return std::nullopt;
    try {
        if (database.first(QStringLiteral("PRAGMA quick_check")) != QLatin1String("ok"))
            return std::nullopt;
        bool numeric = false;
        const int version = database.first(QStringLiteral("PRAGMA user_version")).toInt(&numeric);
        if (!numeric || version < 1 || version > kSchemaVersion)
            return std::nullopt;
        for (const char *table : kRequiredTables) {
            if (database.first(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?1"),
                               {QLatin1String(table)})
                != QLatin1String("1"))
                return std::nullopt;
        }
        return version;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

namespace {

// The version of a file that usableVersion() lets through; Unusable else.
int checkedVersion(const QString &path, Progress &progress)
{
    progress(0);
    const std::optional<int> version = usableVersion(path);
    if (!version)
        throw Unusable("the file is no whole database of this application");
    progress.checkCancel();
    return *version;
}

} // namespace

Outcome rebuild(const QString &source, const QString &target, const Callbacks &callbacks)
{
    Progress progress {callbacks};
    Outcome outcome;
    try {
        outcome.version = checkedVersion(source, progress);
        try {
            copyRows(source, target, outcome, callbacks, progress);
        } catch (const SqlError &error) {
            // The new file is ours; a read of the outside one that fails
            // midway (a page quick_check does not read) makes it unusable.
            const int primary = error.code() & 0xFF;
            if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_ERROR)
                throw Unusable(error.what());
            throw;
        }
        progress.checkCancel();
        openAsAnOpenDoes(target, progress);
        progress(100);
    } catch (...) {
        removeDatabaseFile(target);
        throw;
    }
    logInfo(QStringLiteral("restore: rebuilt a version %1 database, %2 rows copied, %3 left out")
                .arg(outcome.version)
                .arg(outcome.copiedRows)
                .arg(outcome.leftOutRows),
            kTag);
    return outcome;
}

Outcome takeIn(const QString &path, const Callbacks &callbacks)
{
    Progress progress {callbacks};
    Outcome outcome;
    try {
        outcome.version = checkedVersion(path, progress);
        bool cleaned = false;
        try {
            cleaned = cleanInPlace(path, outcome, callbacks, progress);
        } catch (const SqlError &error) {
            const int primary = error.code() & 0xFF;
            if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
                throw Unusable(error.what());
            if (primary != SQLITE_ERROR && primary != SQLITE_CONSTRAINT)
                throw;
            // What cannot be dropped where it lies (an object another
            // object names in a way SQLite refuses) goes with the rebuild.
            logError(QStringLiteral("restore clean-up in place"), error);
        }
        progress.checkCancel();
        if (!cleaned) {
            // Named so that the start-up clean-up of the temporary folder
            // finds it after a crash.
            const QString rebuiltPath = path + QStringLiteral("-rebuilt.db");
            Callbacks inner = callbacks;
            // The rebuild's own 0 to 100 as this one's 20 to 100.
            inner.progress = [&progress](int percent) { progress(20 + percent * 8 / 10); };
            const Outcome rebuilt = rebuild(path, rebuiltPath, inner);
            removeDatabaseFile(path);
            if (std::rename(QFile::encodeName(rebuiltPath).constData(), QFile::encodeName(path).constData()) != 0) {
                removeDatabaseFile(rebuiltPath);
                throw SqlError(QStringLiteral("Cannot rename '%1'").arg(rebuiltPath), SQLITE_CANTOPEN);
            }
            outcome = rebuilt;
            outcome.rebuilt = true;
            progress(100);
            return outcome;
        }
        openAsAnOpenDoes(path, progress);
        progress(100);
    } catch (...) {
        removeDatabaseFile(path);
        throw;
    }
    logInfo(QStringLiteral("restore: took in a version %1 database where it lay, %2 rows left out")
                .arg(outcome.version)
                .arg(outcome.leftOutRows),
            kTag);
    return outcome;
}

} // namespace RestoredDatabase
