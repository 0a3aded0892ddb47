// What a restore reads of a file before it touches the live database: the
// name rules, the header test, the look at an unpacked database's first bytes
// with the size an archive declares for it, the read-only validation of the
// database and the rebuild of its rows into a new file of the application's
// own making, and the take-in that cleans such a file where it lies.
// The first byte gives the length of the file name; the rest is the file.
// A rebuilt file must hold nothing the application does not make itself.
#include "fuzz_support.h"

#include "core/db/bill_account_sums.h"
#include "core/db/bill_month_sums.h"
#include "core/db/restored_database.h"
#include "core/db/schema.h"
#include "core/db/sql_connection.h"
#include "core/managers/backup_file_check.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QtEndian>

namespace {

// The names of the objects the application makes in a file of its own.
const QSet<QString> &ownObjects()
{
    static const QSet<QString> names = [] {
        QSet<QString> made {QStringLiteral("sqlite_sequence")};
        for (const TableDefinition &table : tableDefinitions())
            made.insert(table.name);
        const QRegularExpression named(QStringLiteral("^CREATE (?:TABLE|INDEX|TRIGGER) IF NOT EXISTS `(\\w+)`"));
        QStringList statements = BillMonthSums::definitions();
        for (const IndexDefinition &index : indexDefinitions())
            statements.append(index.createSql);
        made.insert(QLatin1String(BillAccountSums::kDaysPendingTableName));
        for (const QString &statement : statements) {
            const QRegularExpressionMatch match = named.match(statement);
            if (match.hasMatch())
                made.insert(match.captured(1));
        }
        return made;
    }();
    return names;
}

// Traps when the rebuilt file holds a view, or an object of a name the
// application does not make (an index SQLite makes for a key aside).
void checkRebuilt(const QString &path)
{
    SqlConnection rebuilt(path);
    for (const SqlRow &row : rebuilt.rawQuery(QStringLiteral("SELECT type, name FROM sqlite_master"))) {
        const QString type = row.text(QStringLiteral("type"));
        const QString name = row.text(QStringLiteral("name"));
        if (type == QStringLiteral("view")
            || (!name.startsWith(QStringLiteral("sqlite_autoindex_")) && !ownObjects().contains(name)))
            __builtin_trap();
    }
    if (rebuilt.userVersion() != kSchemaVersion)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const FuzzHome home;
    if (size == 0 || !home.isValid())
        return 0;
    const std::size_t nameLength = std::min<std::size_t>(data[0], size - 1);
    const QString name = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(nameLength));
    const BackupFileLayers layers = backupFileLayers(name);
    if (layers.zipped && !layers.encrypted)
        __builtin_trap();

    const QString path = home.filePath(QStringLiteral("candidate.db"));
    const QString target = home.filePath(QStringLiteral("rebuilt.db"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data + 1 + nameLength), qint64(size - 1 - nameLength));
    }
    if (hasSQLiteHeader(path) && isUsableAppDatabase(path)) {
        try {
            RestoredDatabase::rebuild(path, target);
            checkRebuilt(target);
        } catch (const RestoredDatabase::Unusable &) {
            // A file the check let through may still fail to read whole.
        } catch (const SqlError &) {
            // The same, or an upgrade step that refuses the rows.
        }
        removeDatabaseFile(target);
        // The restore's take-in, which cleans a file of this version where
        // it lies (and rebuilds any other): the same outcome.
        if (QFile::copy(path, target)) {
            try {
                RestoredDatabase::takeIn(target);
                checkRebuilt(target);
            } catch (const RestoredDatabase::Unusable &) {
            } catch (const SqlError &) {
            }
        }
    }
    removeDatabaseFile(target);
    removeDatabaseFile(path);
    // The look at the unpacked content's first bytes, with the size an
    // archive would declare for it; a header that passes shows SQLite's text.
    const QByteArray content(reinterpret_cast<const char *>(data + 1 + nameLength), qsizetype(size - 1 - nameLength));
    const quint64 declared = content.size() >= 8 ? qFromLittleEndian<quint64>(content.constData() + content.size() - 8)
                                                 : quint64(content.size());
    if (backupDatabaseStartAgrees(content.left(100), declared) && !content.startsWith("SQLite format 3"))
        __builtin_trap();
    (void)backupDatabaseStartAgrees(content.left(100), quint64(content.size()));
    return 0;
}
