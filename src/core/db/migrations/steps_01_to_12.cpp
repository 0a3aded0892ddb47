// Upgrade steps from the first schema to version 12: the early columns and
// tables, each step unguarded unless noted.
#include "core/db/migrations.h"
#include "core/db/migrations/migration_support.h"
#include "core/db/sql_connection.h"

using namespace MigrationSupport;

namespace {

// With no scope around them, an error from any of these columns leaves the function and reaches
// the caller. Running the step again is harmless, since columns already present are passed over.
void migrate1to2(SqlConnection &db)
{
    addColumn(db, QStringLiteral("bill_book"), QStringLiteral("foreColor"), QStringLiteral("INTEGER"));
    addColumn(db, QStringLiteral("bill_book"), QStringLiteral("monthBudget"), QStringLiteral("REAL"));
    addColumn(db, QStringLiteral("bill_book"), QStringLiteral("sort"), QStringLiteral("INTEGER"));
    addColumn(db, QStringLiteral("bill_record"), QStringLiteral("cid"), QStringLiteral("INTEGER"));
}

void migrate2to3(SqlConnection &db)
{
    // Holds the columns as of version 3; later steps add state, customIcon, customColor,
    // excludeBudget, remark, currency and isCredit. IF NOT EXISTS leaves an existing table as it
    // is, whatever its columns.
    run(db,
        QStringLiteral("CREATE TABLE IF NOT EXISTS `cash` (`cid` INTEGER PRIMARY KEY AUTOINCREMENT, `name` TEXT "
                       "NOT NULL, `ctid` INTEGER NOT NULL, `amount` REAL NOT NULL, `reckon` INTEGER NOT NULL, "
                       "`cardNo` TEXT, `outDay` INTEGER, `repayDay` INTEGER, `creditLimit` REAL, `bankInfo` "
                       "TEXT, `sort` INTEGER, `createTime` INTEGER)"));
    // The step to version 14 moves this value into cid for income 1 and 2, and the step to version
    // 20 turns income 2 rows that have both accounts into income 3.
    addColumn(db, QStringLiteral("bill_record"), QStringLiteral("toCid"), QStringLiteral("INTEGER"));
}

void migrate3to4(SqlConnection &db)
{
    addColumn(db, QStringLiteral("bill_book"), QStringLiteral("bookType"), QStringLiteral("INTEGER"));
}

void migrate4to5(SqlConnection &db)
{
    // Lives only until the step to version 13, which drops it and creates budget.
    run(db,
        QStringLiteral("CREATE TABLE IF NOT EXISTS `bill_type_budget` (`tbid` INTEGER PRIMARY KEY "
                       "AUTOINCREMENT, `tid` INTEGER NOT NULL, `bid` INTEGER, `timeType` INTEGER NOT NULL, "
                       "`budget` REAL NOT NULL)"));
}

void migrate5to6(SqlConnection &db)
{
    run(db,
        QStringLiteral("CREATE TABLE IF NOT EXISTS `loan` (`lid` INTEGER PRIMARY KEY AUTOINCREMENT, `name` TEXT "
                       "NOT NULL, `loanType` INTEGER NOT NULL, `amount` REAL NOT NULL, `backAmount` REAL, "
                       "`reckon` INTEGER NOT NULL, `remark` TEXT, `cid` INTEGER, `state` INTEGER, `date` "
                       "INTEGER, `backDate` INTEGER)"));
    // Renumbers existing bills: 48 becomes 505 and 208 becomes 506. Neither new number is an old
    // one, so the order of the two updates does not matter and a second run finds nothing. The
    // member split steps later leave bills with these two tids out as sources.
    run(db, QStringLiteral("UPDATE bill_record SET tid=505 WHERE tid=48"));
    run(db, QStringLiteral("UPDATE bill_record SET tid=506 WHERE tid=208"));
}

void migrate6to7(SqlConnection &db)
{
    addColumn(db, QStringLiteral("bill_record"), QStringLiteral("canReimbursement"), QStringLiteral("INTEGER"));
    addColumn(db, QStringLiteral("bill_record"), QStringLiteral("reimursemenRid"), QStringLiteral("INTEGER"));
}

void migrate7to8(SqlConnection &db)
{
    // A failed table creation also skips the rbid column, and the step still returns normally with
    // nothing logged.
    silentScope(db, [&] {
        run(db,
            QStringLiteral("CREATE TABLE IF NOT EXISTS `recycle_bill` (`rbid` INTEGER PRIMARY KEY "
                           "AUTOINCREMENT, `bill` TEXT NOT NULL, `date` TEXT NOT NULL, `startDate` INTEGER, "
                           "`endDate` INTEGER, `state` INTEGER NOT NULL, `lastExcuteDate` INTEGER)"));
        addColumn(db, QStringLiteral("bill_record"), QStringLiteral("rbid"), QStringLiteral("INTEGER"));
    });
}

void migrate8to9(SqlConnection &db)
{
    addColumn(db, QStringLiteral("bill_record"), QStringLiteral("excludeBudget"), QStringLiteral("INTEGER"));
    addColumn(db, QStringLiteral("cash"), QStringLiteral("state"), QStringLiteral("INTEGER"));
}

void migrate9to10(SqlConnection &db)
{
    // The step to version 28 writes both columns when it gives an account its icon and colour, so
    // they have to be there by then.
    silentScope(db, [&] {
        addColumn(db, QStringLiteral("cash"), QStringLiteral("customIcon"), QStringLiteral("TEXT"));
        addColumn(db, QStringLiteral("cash"), QStringLiteral("customColor"), QStringLiteral("INTEGER"));
    });
}

void migrate10to11(SqlConnection &db)
{
    // Only the tags column is allowed to fail quietly. The two tables below are outside the scope,
    // so an error there reaches the caller.
    silentScope(db,
                [&] { addColumn(db, QStringLiteral("bill_record"), QStringLiteral("tags"), QStringLiteral("TEXT")); });
    run(db,
        QStringLiteral("CREATE TABLE IF NOT EXISTS `tag` (`tagId` INTEGER PRIMARY KEY AUTOINCREMENT, `type` "
                       "INTEGER NOT NULL, `bookId` INTEGER, `name` TEXT NOT NULL, `color` INTEGER, `del` "
                       "INTEGER)"));
    // Taken from the current schema, so the table starts in its newest shape and a later change to
    // that definition also changes what this step creates. A table name the schema does not know
    // throws ArgumentError.
    run(db, currentCreateStatement(QStringLiteral("bill_tag_rel")));
}

void migrate11to12(SqlConnection &db)
{
    // An existing del column does not end the scope: addColumn just returns and the update still
    // runs. Only an error skips it.
    silentScope(db, [&] {
        addColumn(db, QStringLiteral("loan"), QStringLiteral("del"), QStringLiteral("INTEGER"));
        run(db, QStringLiteral("UPDATE bill_book SET types=NULL WHERE bid=1"));
    });
}

void migrate12to13(SqlConnection &db)
{
    silentScope(db, [&] {
        // Each statement has its own savepoint, so when one fails those before it stay, those
        // after it are skipped and the step still ends normally.
        run(db, QStringLiteral("DROP TABLE bill_type_budget"));
        run(db, QStringLiteral("UPDATE bill_type SET del=2 WHERE del=1"));
        // The step to version 25 reads memberId to fill the members text and the bill_member_rel
        // rows, so this column must exist before it.
        addColumn(db, QStringLiteral("bill_record"), QStringLiteral("memberId"), QStringLiteral("INTEGER"));
        addColumn(db, QStringLiteral("loan"), QStringLiteral("photos"), QStringLiteral("TEXT"));
        addColumn(db, QStringLiteral("recycle_bill"), QStringLiteral("sort"), QStringLiteral("INTEGER"));
        run(db,
            QStringLiteral("CREATE TABLE IF NOT EXISTS `member` (`mid` INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "`name` TEXT NOT NULL, `image` TEXT, `del` INTEGER)"));
        run(db, currentCreateStatement(QStringLiteral("budget")));
    });
}

} // namespace

// The steps are local to this file, so this list is the only way to reach them: a new step has to
// be entered here with the version it starts from and the one it leads to.
QList<Migration> migrationSteps01To12()
{
    return {
        {1, 2, &migrate1to2},
        {2, 3, &migrate2to3},
        {3, 4, &migrate3to4},
        {4, 5, &migrate4to5},
        {5, 6, &migrate5to6},
        {6, 7, &migrate6to7},
        {7, 8, &migrate7to8},
        {8, 9, &migrate8to9},
        {9, 10, &migrate9to10},
        {10, 11, &migrate10to11},
        {11, 12, &migrate11to12},
        {12, 13, &migrate12to13},
    };
}
