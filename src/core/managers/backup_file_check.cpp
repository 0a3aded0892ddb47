#include "core/managers/backup_file_check.h"

#include "core/db/schema.h"

#include <QFile>

#include <sqlite3.h>

#include <optional>

namespace {

// The tables every version of the application's database has had.
const char *const kRequiredTables[] = {"bill_book", "bill_record", "bill_type"};

// A read-only handle, closed on every path out.
class ReadOnlyDatabase
{
public:
    explicit ReadOnlyDatabase(const QString &path)
    {
        const QByteArray name = QFile::encodeName(path);
        if (sqlite3_open_v2(name.constData(), &handle_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr)
            != SQLITE_OK) {
            sqlite3_close_v2(handle_);
            handle_ = nullptr;
            return;
        }
        // Views and triggers of a foreign file must not call functions with
        // side effects while it is checked.
        sqlite3_db_config(handle_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        sqlite3_db_config(handle_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    }
    ~ReadOnlyDatabase() { sqlite3_close_v2(handle_); }
    ReadOnlyDatabase(const ReadOnlyDatabase &) = delete;
    ReadOnlyDatabase &operator=(const ReadOnlyDatabase &) = delete;

    bool isOpen() const { return handle_ != nullptr; }

    // The first column of the first row as text; none without a row or on
    // any error.
    std::optional<QString> firstText(const char *sql, const char *argument = nullptr) const
    {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(handle_, sql, -1, &statement, nullptr) != SQLITE_OK) {
            sqlite3_finalize(statement);
            return std::nullopt;
        }
        if (argument)
            sqlite3_bind_text(statement, 1, argument, -1, SQLITE_STATIC);
        std::optional<QString> value;
        if (sqlite3_step(statement) == SQLITE_ROW) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
            value = QString::fromUtf8(text ? text : "");
        }
        sqlite3_finalize(statement);
        return value;
    }

private:
    sqlite3 *handle_ = nullptr;
};

} // namespace

BackupFileLayers backupFileLayers(const QString &path)
{
    BackupFileLayers layers;
    layers.encrypted = path.contains(QStringLiteral(".velnor"));
    layers.zipped
        = path.contains(QStringLiteral(".zip.velnor")) || (layers.encrypted && path.contains(QStringLiteral(".zip")));
    return layers;
}

bool hasSQLiteHeader(const QString &path)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    return file.read(16).contains("SQLite");
}

bool isUsableAppDatabase(const QString &path)
{
    const ReadOnlyDatabase database(path);
    if (!database.isOpen())
        return false;
    if (database.firstText("PRAGMA quick_check") != QStringLiteral("ok"))
        return false;
    bool numeric = false;
    const int version = database.firstText("PRAGMA user_version").value_or(QString()).toInt(&numeric);
    if (!numeric || version < 1 || version > kSchemaVersion)
        return false;
    for (const char *table : kRequiredTables) {
        if (database.firstText("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?1", table)
            != QStringLiteral("1"))
            return false;
    }
    return true;
}

namespace {

quint32 bigEndian(const QByteArray &bytes, int at, int length)
{
    quint32 value = 0;
    for (int i = 0; i < length; ++i)
        value = (value << 8) | uchar(bytes.at(at + i));
    return value;
}

} // namespace

bool backupDatabaseStartAgrees(const QByteArray &head, quint64 size)
{
    if (head.size() < 100 || !head.startsWith(QByteArray("SQLite format 3\0", 16)))
        return false;
    quint64 pageSize = bigEndian(head, 16, 2);
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0 || size % pageSize != 0)
        return false;
    // The header's page count holds when it was written by the same change
    // as the "valid for" number.
    const quint64 pages = bigEndian(head, 28, 4);
    const bool countHolds = pages > 0 && bigEndian(head, 24, 4) == bigEndian(head, 92, 4);
    return !countHolds || size <= pages * pageSize;
}
