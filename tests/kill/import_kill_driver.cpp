// Drives bill imports on a real database folder for
// scripts/import_kill_test.sh, which kills it at random moments and then
// checks what the next start finds. The folders come from the XDG variables
// the script sets.
//
//   pimo_import_kill_driver import   imports file after file, each naming new
//                                    categories, tags and members
//   pimo_import_kill_driver check    what a start finds: every bill belongs
//                                    to an import of the history, every entry
//                                    names bills that exist, and no category,
//                                    tag or member of an import is unused
#include "kill_driver_main.h"

#include "core/beans/import_bill_bean.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/export_controller.h"
#include "core/managers/member_manager.h"
#include "core/managers/tag_manager.h"
#include "platform/key_value_store.h"
#include "platform/platform_registry.h"
#include "platform/standard_directories.h"

#include <QCoreApplication>
#include <QSet>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <cstdio>

namespace {

// The size of an import and also the count check() expects in each history entry. A folder filled
// with one value and checked with another would report a fault for each entry.
constexpr int kRowsPerImport = 300;

// Runs a query that yields one number. It must return at least one row, which count(*) does even
// for an empty table. A value that is not an integer gives -1, which check() treats as a fault
// because it is not zero.
qint64 countOf(const QString &query)
{
    const QList<SqlRow> rows = DB::instance().sql().rawQuery(query);
    const qint64 *value = rows.first().at(0).integer();
    return value ? *value : -1;
}

// Round `round`'s rows: twenty categories with a sub-category each, five
// tags and three members, all named after the round.
QList<ImportBillBean> rowsOf(int round)
{
    // The remainders spread the names evenly: each category gets 15 of the 300 rows, each tag 60
    // and each member 100. Row 47, for example, has category 7, tag 2, member 2, the amount 48.5
    // and a time 47 hours after the start. The prefix "Kill" must stay the same as in the LIKE
    // patterns of check().
    QList<ImportBillBean> rows;
    const QDateTime start(QDate(2024, 1, 1), QTime(8, 0));
    for (int index = 0; index < kRowsPerImport; ++index) {
        ImportBillBean row;
        row.date = start.addSecs(3600LL * index);
        row.type = QStringLiteral("Kill%1类%2").arg(round).arg(index % 20);
        row.subtype = QStringLiteral("Kill%1子%2").arg(round).arg(index % 20);
        row.income = 2;
        row.amount = 1.5 + index;
        row.tags = {QStringLiteral("Kill%1标签%2").arg(round).arg(index % 5)};
        row.members = {QStringLiteral("Kill%1成员%2").arg(round).arg(index % 3)};
        rows.append(row);
    }
    return rows;
}

QCoro::Task<int> importForever()
{
    // Rounds go on from what an earlier, killed run left.
    for (int round = int(ExportController::instance().importHistory().get().size());; ++round) {
        co_await ExportController::instance().importParsedRows(QStringLiteral("kill-%1").arg(round), rowsOf(round), {});
        std::printf("import %d\n", round);
        // Output to a pipe or file is buffered, and a killed process loses its buffer. Flushing
        // after each round gets the line out as soon as the import has finished.
        std::fflush(stdout);
    }
}

// Collects all faults before printing, so one run reports everything it found. Returns 0 without
// faults and 1 otherwise. It expects a database filled by imports alone, since a bill from
// elsewhere would be in no history entry.
int check()
{
    // Recovery has to come before the history is read below, or bills whose entry is still pending
    // would count as belonging to no import.
    ExportController::instance().recoverPendingHistory();
    QStringList faults;
    const QList<SqlRow> checked = DB::instance().sql().rawQuery(QStringLiteral("PRAGMA integrity_check"));
    const QString *answer = checked.first().at(0).text();
    const QString integrity = answer ? *answer : QString();
    if (integrity != QStringLiteral("ok"))
        faults.append(QStringLiteral("integrity ") + integrity);

    QSet<qint64> named;
    const QList<ImportBean> history = ExportController::instance().importHistory().get();
    for (const ImportBean &entry : history) {
        // Empty parts are skipped, because an empty list or a trailing comma would otherwise add
        // the id 0, which toLongLong() returns for an empty string.
        for (const QString &part : entry.rids.split(QLatin1Char(','), Qt::SkipEmptyParts))
            named.insert(part.toLongLong());
        if (entry.count != kRowsPerImport)
            faults.append(QStringLiteral("entry %1 counts %2").arg(entry.name).arg(entry.count));
    }
    QSet<qint64> stored;
    for (const SqlRow &row : DB::instance().sql().rawQuery(QStringLiteral("SELECT rid FROM bill_record")))
        stored.insert(row.at(0).integer() ? *row.at(0).integer() : 0);
    // Comparing the sets finds faults in both directions: bills that no entry names, and entries
    // naming bills that are gone. The message gives sizes only, and these can be equal although
    // the ids differ.
    if (stored != named)
        faults.append(QStringLiteral("%1 bills stored, %2 named by %3 history entries")
                          .arg(stored.size())
                          .arg(named.size())
                          .arg(history.size()));
    const qint64 unusedTags = countOf(QStringLiteral(
        "SELECT count(*) FROM tag WHERE name LIKE 'Kill%' AND tagId NOT IN (SELECT tagId FROM bill_tag_rel)"));
    const qint64 unusedMembers = countOf(QStringLiteral(
        "SELECT count(*) FROM member WHERE name LIKE 'Kill%' AND mid NOT IN (SELECT memberId FROM bill_member_rel)"));
    // A category counts as used if a bill refers to it or to one of its sub-categories. Without
    // the second condition, a parent whose bills all sit in its sub-categories would be reported
    // as unused.
    const qint64 unusedTypes = countOf(QStringLiteral(
        "SELECT count(*) FROM bill_type t WHERE t.name LIKE 'Kill%' AND t.tid NOT IN (SELECT tid FROM bill_record) "
        "AND t.tid NOT IN (SELECT s.fatherTid FROM bill_type s WHERE s.tid IN (SELECT tid FROM bill_record))"));
    if (unusedTags || unusedMembers || unusedTypes)
        faults.append(QStringLiteral("unused: %1 tags, %2 members, %3 categories")
                          .arg(unusedTags)
                          .arg(unusedMembers)
                          .arg(unusedTypes));
    std::printf("imports %lld, bills %lld%s%s\n", static_cast<long long>(history.size()),
                static_cast<long long>(stored.size()), faults.isEmpty() ? "" : ": ",
                qPrintable(faults.join(QStringLiteral("; "))));
    return faults.isEmpty() ? 0 : 1;
}

// Prepares folders, store and database, then the managers one after another, and only then looks
// at the mode. An unknown or absent mode therefore opens the database too before it ends with 2, a
// code that check() does not return.
QCoro::Task<int> run(QStringList arguments)
{
    const QString mode = arguments.value(1);
    PlatformRegistry::instance().registerPlugin(std::make_shared<XdgStandardDirectories>());
    DB::configureDesktopDatabasePath();
    KeyValueStore::instance().open(applicationFolderPath());
    DB::instance().ensureInitialized();
    BillController::instance().init();
    co_await BookManager::instance().init();
    co_await BillTypeManager::instance().init();
    co_await CashManager::instance().init();
    co_await MemberManager::instance().init();
    co_await TagManager::instance().init();
    if (mode == QStringLiteral("import"))
        co_return co_await importForever();
    if (mode == QStringLiteral("check"))
        co_return check();
    std::fprintf(stderr, "unknown mode\n");
    co_return 2;
}

} // namespace

int main(int argc, char **argv)
{
    return runKillDriver(argc, argv, run);
}
