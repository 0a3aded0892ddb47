#include "migration_fixture.h"

#include "core/db/schema.h"
#include "core/db/sql_connection.h"

#include <QList>

namespace MigrationFixture {

namespace {

struct SchemaChange
{
    int fromVersion;
    const char *sql;
};

QString currentTable(const QString &name)
{
    for (const TableDefinition &table : tableDefinitions()) {
        if (table.name == name)
            return table.createSql;
    }
    return {};
}

// The statements that took the schema from one version to the next, in
// order; "=name" stands for the current create statement of that table.
const QList<SchemaChange> &history()
{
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
    return changes;
}

} // namespace

void createSchema(SqlConnection &db, int version)
{
    db.transaction([&] {
        for (const SchemaChange &change : history()) {
            if (change.fromVersion >= version)
                break;
            const QString sql = QString::fromUtf8(change.sql);
            db.execute(sql.startsWith(u'=') ? currentTable(sql.mid(1)) : sql);
        }
        db.setUserVersion(version);
    });
}

void fillVersion24Bills(SqlConnection &db, int count)
{
    db.transaction([&] {
        db.execute(QStringLiteral("INSERT OR IGNORE INTO bill_book (bid, name) VALUES (1, 'book')"));
        for (int lid = 1; lid <= 10; ++lid)
            db.execute(QStringLiteral("INSERT INTO loan (lid, name, loanType, amount, reckon, state) VALUES (?, ?, 1, "
                                      "100, 0, 0)"),
                       {lid, QStringLiteral("contact %1").arg(lid % 4)});
        const QString insert = QStringLiteral(
            "INSERT INTO bill_record (rid, bid, cid, toCid, tid, income, billTime, amount, remark, memberId, extend2, "
            "extend3, refundAmount) VALUES (?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // A fixed linear congruential sequence keeps every run's file the same.
        quint32 state = 24;
        const auto next = [&state] {
            state = state * 1664525u + 1013904223u;
            return state >> 8;
        };
        for (int rid = 1; rid <= count; ++rid) {
            const quint32 pick = next();
            const int income = pick % 10 == 0 ? 3 : (pick % 10 < 3 ? 1 : 2);
            const double amount = double(next() % 100000) / 100.0;
            const SqlValue member = pick % 3 == 0 ? SqlValue() : SqlValue(qint64(1 + pick % 5));
            const SqlValue refunds = (income == 2 && pick % 17 == 0 && rid > 2)
                ? SqlValue(QStringLiteral("%1,%2").arg(rid - 1).arg(rid - 2))
                : SqlValue();
            const SqlValue loan = pick % 97 == 0 ? SqlValue(QString::number(1 + pick % 10)) : SqlValue();
            db.execute(insert,
                       {rid, qint64(1 + pick % 3), income == 3 ? SqlValue(qint64(2)) : SqlValue(),
                        income == 3 ? qint64(497) : qint64(1 + pick % 40), income,
                        qint64(1600000000000) + qint64(rid) * 60000, amount, QStringLiteral("bill %1").arg(rid), member,
                        refunds, loan, pick % 23 == 0 ? SqlValue(amount / 2) : SqlValue()});
        }
    });
}

QStringList dump(SqlConnection &db)
{
    QStringList lines;
    for (const SqlRow &table : db.rawQuery(
             QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY "
                            "name"))) {
        const QString name = table.text(QStringLiteral("name"));
        for (const SqlRow &row :
             db.rawQuery(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(quotedIdentifier(name)))) {
            QStringList values;
            for (int column = 0; column < row.columnCount(); ++column) {
                const SqlValue &value = row.at(column);
                if (value.isNull())
                    values.append(QStringLiteral("NULL"));
                else if (value.integer())
                    values.append(QString::number(*value.integer()));
                else if (value.real())
                    values.append(QString::number(*value.real(), 'g', 17));
                else if (value.text())
                    values.append(u'\'' + *value.text() + u'\'');
                else
                    values.append(QStringLiteral("<blob>"));
            }
            lines.append(name + u'|' + values.join(u'|'));
        }
    }
    return lines;
}

} // namespace MigrationFixture
