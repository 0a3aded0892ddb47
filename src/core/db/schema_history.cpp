/*
 * Rebuilds the list of SQL statements that produces the tables of a chosen schema version, without
 * running any of them. One ordered list of changes serves the versions: a request takes the
 * entries from the top until it reaches the first change made at or after the version asked for.
 * Entries marked with "=" are replaced on the way out by the create statement in
 * tableDefinitions(), so the result depends on that list as well as on this one. The current
 * version normally skips the replay and is read straight from tableDefinitions(). Callers must run
 * the statements in the order given, as later ones alter or drop tables that earlier ones create.
 */
#include "core/db/schema_history.h"

#include "core/db/schema.h"

#include <QList>

namespace SchemaHistory {

namespace {

// One statement of one upgrade step. A step that needs several statements has several entries with
// the same fromVersion, and they are kept in list order.
struct SchemaChange
{
    // The version the change starts from, not the one it leads to. The entry that adds `discount`
    // to bill_record has 17 here, so the column is missing at version 17 and present from version
    // 18. The value 0 stands for the empty file, which is why the first three tables belong to
    // version 1.
    int fromVersion;
    const char *sql;
};

// Looks up a create statement by exact, case-sensitive table name, given without the leading "=".
QString currentTable(const QString &name)
{
    for (const TableDefinition &table : tableDefinitions()) {
        if (table.name == name)
            return table.createSql;
    }
    // An unknown name gives an empty string, which historyStatements() would append like any other
    // statement. Renaming or removing a table in tableDefinitions() therefore means checking the
    // "=" entries of the history too.
    return {};
}

// The statements that took the schema from one version to the next, in
// order; "=name" stands for the current create statement of that table.
const QList<SchemaChange> &history()
{
    // Entries must stay in ascending fromVersion, because historyStatements() stops at the first
    // one that is too new. Within a version, a table has to be created before it is altered. An
    // "=name" entry fits only a table with no ALTER entry here: its current statement already
    // holds every column, and SQLite rejects adding a column twice. When such a table gains a
    // column, its entry has to become the literal old statement, as for `cash` or `loan`, with the
    // ALTER added further down; otherwise older versions would be built with the new column
    // already in place.
    static const QList<SchemaChange> changes {
        {0,
         "CREATE TABLE `bill_book` (`bid` INTEGER PRIMARY KEY AUTOINCREMENT, `name` TEXT NOT NULL, `assetIcon` "
         "TEXT, `customIcon` TEXT, `budget` REAL, `types` TEXT, `createTime` INTEGER, `extend1` TEXT, `extend2` "
         "TEXT)"},
        {0,
         "CREATE TABLE `bill_record` (`rid` INTEGER PRIMARY KEY AUTOINCREMENT, `bid` INTEGER, `tid` INTEGER, "
         "`income` INTEGER NOT NULL, `billTime` INTEGER, `amount` REAL, `remark` TEXT, `photos` TEXT, "
         "`createTime` INTEGER, `modifyTime` INTEGER, `extend1` TEXT, `extend2` TEXT, `extend3` TEXT)"},
        {0,
         "CREATE TABLE `bill_type` (`tid` INTEGER, `fatherTid` INTEGER, `name` TEXT, `icon` TEXT, `income` "
         "INTEGER, `del` INTEGER, `count` INTEGER, `createTime` INTEGER, `extend1` TEXT, `extend2` TEXT, PRIMARY "
         "KEY (`tid`))"},
        {1, "ALTER TABLE bill_book ADD COLUMN foreColor INTEGER"},
        {1, "ALTER TABLE bill_book ADD COLUMN monthBudget REAL"},
        {1, "ALTER TABLE bill_book ADD COLUMN sort INTEGER"},
        {1, "ALTER TABLE bill_record ADD COLUMN cid INTEGER"},
        {2,
         "CREATE TABLE IF NOT EXISTS `cash` (`cid` INTEGER PRIMARY KEY AUTOINCREMENT, `name` TEXT NOT NULL, "
         "`ctid` INTEGER NOT NULL, `amount` REAL NOT NULL, `reckon` INTEGER NOT NULL, `cardNo` TEXT, `outDay` "
         "INTEGER, `repayDay` INTEGER, `creditLimit` REAL, `bankInfo` TEXT, `sort` INTEGER, `createTime` "
         "INTEGER)"},
        {2, "ALTER TABLE bill_record ADD COLUMN toCid INTEGER"},
        {3, "ALTER TABLE bill_book ADD COLUMN bookType INTEGER"},
        {4,
         "CREATE TABLE IF NOT EXISTS `bill_type_budget` (`tbid` INTEGER PRIMARY KEY AUTOINCREMENT, `tid` INTEGER "
         "NOT NULL, `bid` INTEGER, `timeType` INTEGER NOT NULL, `budget` REAL NOT NULL)"},
        {5,
         "CREATE TABLE IF NOT EXISTS `loan` (`lid` INTEGER PRIMARY KEY AUTOINCREMENT, `name` TEXT NOT NULL, "
         "`loanType` INTEGER NOT NULL, `amount` REAL NOT NULL, `backAmount` REAL, `reckon` INTEGER NOT NULL, "
         "`remark` TEXT, `cid` INTEGER, `state` INTEGER, `date` INTEGER, `backDate` INTEGER)"},
        {6, "ALTER TABLE bill_record ADD COLUMN canReimbursement INTEGER"},
        {6, "ALTER TABLE bill_record ADD COLUMN reimursemenRid INTEGER"},
        {7,
         "CREATE TABLE IF NOT EXISTS `recycle_bill` (`rbid` INTEGER PRIMARY KEY AUTOINCREMENT, `bill` TEXT NOT "
         "NULL, `date` TEXT NOT NULL, `startDate` INTEGER, `endDate` INTEGER, `state` INTEGER NOT NULL, "
         "`lastExcuteDate` INTEGER)"},
        {7, "ALTER TABLE bill_record ADD COLUMN rbid INTEGER"},
        {8, "ALTER TABLE bill_record ADD COLUMN excludeBudget INTEGER"},
        {8, "ALTER TABLE cash ADD COLUMN state INTEGER"},
        {9, "ALTER TABLE cash ADD COLUMN customIcon TEXT"},
        {9, "ALTER TABLE cash ADD COLUMN customColor INTEGER"},
        {10, "ALTER TABLE bill_record ADD COLUMN tags TEXT"},
        {10,
         "CREATE TABLE IF NOT EXISTS `tag` (`tagId` INTEGER PRIMARY KEY AUTOINCREMENT, `type` INTEGER NOT NULL, "
         "`bookId` INTEGER, `name` TEXT NOT NULL, `color` INTEGER, `del` INTEGER)"},
        {10, "=bill_tag_rel"},
        {11, "ALTER TABLE loan ADD COLUMN del INTEGER"},
        {12, "DROP TABLE bill_type_budget"},
        {12, "ALTER TABLE bill_record ADD COLUMN memberId INTEGER"},
        {12, "ALTER TABLE loan ADD COLUMN photos TEXT"},
        {12, "ALTER TABLE recycle_bill ADD COLUMN sort INTEGER"},
        {12,
         "CREATE TABLE IF NOT EXISTS `member` (`mid` INTEGER PRIMARY KEY AUTOINCREMENT, `name` TEXT NOT NULL, "
         "`image` TEXT, `del` INTEGER)"},
        {12, "=budget"},
        {13, "ALTER TABLE cash ADD COLUMN excludeBudget INTEGER"},
        {13, "ALTER TABLE member ADD COLUMN sort INTEGER"},
        {13, "ALTER TABLE tag ADD COLUMN sort INTEGER"},
        {13, "ALTER TABLE bill_record ADD COLUMN noStatistics INTEGER"},
        {13, "=target_day"},
        {13, "=saving_bank"},
        {15, "ALTER TABLE member ADD COLUMN def INTEGER"},
        {16, "ALTER TABLE cash ADD COLUMN remark TEXT"},
        {17, "ALTER TABLE bill_record ADD COLUMN discount REAL"},
        {17, "ALTER TABLE bill_record ADD COLUMN baseCode TEXT"},
        {17, "ALTER TABLE bill_record ADD COLUMN currencyCode TEXT"},
        {17, "ALTER TABLE bill_record ADD COLUMN currencyAmount REAL"},
        {17, "ALTER TABLE bill_record ADD COLUMN exchangerate REAL"},
        {17, "ALTER TABLE bill_record ADD COLUMN payCode TEXT"},
        {17, "ALTER TABLE bill_record ADD COLUMN payAmount REAL"},
        {17, "ALTER TABLE bill_record ADD COLUMN refundAmount REAL"},
        {17, "ALTER TABLE cash ADD COLUMN currency TEXT"},
        {17, "ALTER TABLE tag ADD COLUMN father INTEGER DEFAULT 0"},
        {21, "ALTER TABLE bill_book ADD COLUMN del INTEGER"},
        {23,
         "CREATE TABLE IF NOT EXISTS `template_bill` (`tbid` INTEGER PRIMARY KEY AUTOINCREMENT, `name` TEXT, "
         "`bill` TEXT NOT NULL, `state` INTEGER NOT NULL, `sort` INTEGER)"},
        {24, "=app_kv"},
        {24, "=bill_member_rel"},
        {24, "ALTER TABLE bill_record ADD COLUMN members TEXT"},
        {27, "ALTER TABLE cash ADD COLUMN isCredit INTEGER DEFAULT 0"},
        {27,
         "CREATE TABLE IF NOT EXISTS `cash_group` (`cgid` INTEGER PRIMARY KEY AUTOINCREMENT, `sort` INTEGER, "
         "`name` TEXT NOT NULL, `icon` TEXT)"},
        {28, "ALTER TABLE template_bill ADD COLUMN immediately INTEGER DEFAULT 0"},
        {29, "ALTER TABLE bill_book ADD COLUMN sBid TEXT"},
        {29, "ALTER TABLE bill_book ADD COLUMN ownerUser INTEGER"},
        {29, "ALTER TABLE bill_book ADD COLUMN modifiedBy INTEGER"},
        {29, "ALTER TABLE bill_book ADD COLUMN modifyTime INTEGER"},
        {29, "ALTER TABLE bill_book ADD COLUMN sMids TEXT"},
        {29, "ALTER TABLE bill_book ADD COLUMN syncTime INTEGER"},
        {29, "ALTER TABLE bill_record ADD COLUMN sBid TEXT"},
        {29, "ALTER TABLE bill_record ADD COLUMN sRid TEXT"},
        {29, "ALTER TABLE bill_record ADD COLUMN unsync INTEGER"},
        {29, "ALTER TABLE bill_record ADD COLUMN creator INTEGER"},
        {29, "ALTER TABLE bill_record ADD COLUMN updator INTEGER"},
        {29, "ALTER TABLE bill_type ADD COLUMN sBid TEXT"},
        {29, "ALTER TABLE bill_type ADD COLUMN sTid TEXT"},
        {29, "ALTER TABLE bill_type ADD COLUMN spTid TEXT"},
        {29, "ALTER TABLE member ADD COLUMN sBid TEXT"},
        {29, "ALTER TABLE member ADD COLUMN sMid TEXT"},
        {29, "ALTER TABLE member ADD COLUMN userId INTEGER"},
        {29, "ALTER TABLE member ADD COLUMN sName TEXT"},
        {29, "ALTER TABLE member ADD COLUMN sImage TEXT"},
        {30, "ALTER TABLE bill_record ADD COLUMN payer TEXT"},
        {30, "ALTER TABLE bill_record ADD COLUMN combine TEXT"},
        {31, "ALTER TABLE cash ADD COLUMN bid INTEGER"},
        {31, "ALTER TABLE loan ADD COLUMN bid INTEGER"},
        {31, "ALTER TABLE loan ADD COLUMN sort INTEGER"},
        {32, "ALTER TABLE cash ADD COLUMN def INTEGER"},
        {33,
         "CREATE TABLE IF NOT EXISTS `installment` (`insId` INTEGER PRIMARY KEY AUTOINCREMENT, `name` TEXT, `cid` "
         "INTEGER, `type` INTEGER NOT NULL, `date` INTEGER, `amount` REAL NOT NULL, `interest` REAL, `currency` "
         "TEXT, `periods` INTEGER NOT NULL, `paidAmount` REAL NOT NULL, `paidInterest` REAL NOT NULL, "
         "`lastExcuteDate` INTEGER, `rids` TEXT, `template` TEXT NOT NULL, `method` INTEGER NOT NULL, "
         "`remainMethod` INTEGER NOT NULL, `components` TEXT, `extra` TEXT, `reckon` INTEGER NOT NULL, `state` "
         "INTEGER NOT NULL, `sort` INTEGER NOT NULL)"},
        {33, "ALTER TABLE recycle_bill ADD COLUMN name TEXT"},
        {33, "ALTER TABLE bill_record ADD COLUMN insId INTEGER"},
        {34, "ALTER TABLE installment ADD COLUMN photo TEXT"},
        {34, "ALTER TABLE installment ADD COLUMN reckonLimit INTEGER DEFAULT 0"},
        {34, "ALTER TABLE installment ADD COLUMN repayCid INTEGER"},
        {34, "ALTER TABLE cash ADD COLUMN sCid TEXT"},
        {34, "ALTER TABLE cash ADD COLUMN sBid TEXT"},
        {34, "ALTER TABLE cash ADD COLUMN sCgid TEXT"},
        {34, "ALTER TABLE cash_group ADD COLUMN sCgid TEXT"},
        {34, "ALTER TABLE cash_group ADD COLUMN sBid TEXT"},
        {34, "ALTER TABLE tag ADD COLUMN sBid TEXT"},
        {34, "ALTER TABLE tag ADD COLUMN sTagId TEXT"},
        {34, "ALTER TABLE tag ADD COLUMN spTagId TEXT"},
        {36, "=chat_message"},
        {36, "ALTER TABLE bill_record ADD COLUMN cRid TEXT"},
        {38, "ALTER TABLE bill_record ADD COLUMN isAuto INTEGER"},
        {39, "ALTER TABLE bill_record ADD COLUMN reimburseGroup INTEGER"},
        {39, "ALTER TABLE bill_record ADD COLUMN contact INTEGER"},
        {39, "=common_group"},
        {40, "=shopping"},
        {41,
         "CREATE TABLE IF NOT EXISTS `assets` (`aid` INTEGER PRIMARY KEY AUTOINCREMENT, `type` INTEGER NOT NULL, "
         "`name` TEXT NOT NULL, `quantity` REAL NOT NULL, `consumed` REAL, `unitPrice` REAL NOT NULL, "
         "`totalCost` REAL NOT NULL, `date` INTEGER, `status` TEXT, `del` INTEGER, `photos` TEXT, `remark` TEXT, "
         "`bid` INTEGER, `rid` INTEGER, `sort` INTEGER, `extra` TEXT, `createTime` INTEGER, `updateTime` "
         "INTEGER)"},
        {42, "ALTER TABLE assets ADD COLUMN channel TEXT"},
        {42, "ALTER TABLE assets ADD COLUMN adjustCost REAL"},
        {42, "ALTER TABLE assets ADD COLUMN location TEXT"},
        {42, "=asset_log"},
        {43, "ALTER TABLE loan ADD COLUMN notify TEXT"},
        {43, "ALTER TABLE assets ADD COLUMN subcategory TEXT"},
        {44, "ALTER TABLE recycle_bill ADD COLUMN type INTEGER"},
        {44, "ALTER TABLE recycle_bill ADD COLUMN extra TEXT"},
        {45, "ALTER TABLE bill_record ADD COLUMN splitFrom INTEGER"},
        {45, "ALTER TABLE bill_record ADD COLUMN splitted INTEGER"},
        {45, "ALTER TABLE bill_record ADD COLUMN relationId TEXT"},
        {47, "ALTER TABLE bill_record ADD COLUMN extra TEXT"},
        {48, "ALTER TABLE bill_record ADD COLUMN merchantId INTEGER"},
        {48,
         "CREATE TABLE IF NOT EXISTS `invoice` (`invId` INTEGER PRIMARY KEY AUTOINCREMENT, `billId` INTEGER, "
         "`rgId` INTEGER, `merchantId` INTEGER, `taxNumber` TEXT, `number` TEXT, `amount` REAL, `currency` TEXT, "
         "`invoiceTime` INTEGER, `status` INTEGER NOT NULL, `files` TEXT, `createTime` INTEGER, `del` INTEGER)"},
        {49, "ALTER TABLE cash ADD COLUMN alias TEXT"},
        {50, "ALTER TABLE bill_record ADD COLUMN payState INTEGER"},
        {50, "ALTER TABLE bill_record ADD COLUMN bnplPreCid INTEGER"},
        {50, "ALTER TABLE bill_record ADD COLUMN bnplPaidTime INTEGER"},
    };
    // The list is built once, on the first call, and lives until the program ends, so the
    // reference stays valid for callers. The "=" entries are still unresolved in it.
    return changes;
}

} // namespace

// Splits the work by version: the current one comes from the table definitions, any other number
// goes to historyStatements(), which also turns away those out of range. When kSchemaVersion is
// raised, the version that was current until then starts to come from the history, so the history
// has to describe it fully by that time.
QStringList tableStatements(int version)
{
    QStringList statements;
    // The replay is avoided here because its result can differ from a new file: columns that a
    // later step folded into others are never dropped by the history, while the table definitions
    // need not have them.
    if (version == kSchemaVersion) {
        for (const TableDefinition &table : tableDefinitions())
            statements.append(table.createSql);
        return statements;
    }
    return historyStatements(version);
}

// Replays the changes from an empty file up to the given version. The file must really be empty,
// as the first three CREATE TABLE statements have no IF NOT EXISTS and fail if their table is
// there.
QStringList historyStatements(int version)
{
    QStringList statements;
    // The upper check matters most: without it a version above kSchemaVersion would run through
    // the whole list and look like a valid result. kSchemaVersion itself is let through, so the
    // fully upgraded layout can be asked for here although tableStatements() answers that version
    // differently.
    if (version < 1 || version > kSchemaVersion)
        return statements;
    // For version 3 this takes the three entries from 0, the four from 1 and the two from 2, nine
    // statements in all, and stops at the `bookType` entry from 3. Versions without entries of
    // their own add nothing: 14 and 15 give the same list, since no change starts from 14.
    for (const SchemaChange &change : history()) {
        if (change.fromVersion >= version)
            break;
        const QString sql = QString::fromUtf8(change.sql);
        // "=budget" becomes the create statement of `budget`; mid(1) cuts off the marker, which is
        // not SQL. All other entries pass through unchanged, including the DROP TABLE that removes
        // `bill_type_budget` from version 13 on.
        statements.append(sql.startsWith(u'=') ? currentTable(sql.mid(1)) : sql);
    }
    return statements;
}

} // namespace SchemaHistory
