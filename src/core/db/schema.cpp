#include "core/db/schema.h"

#include "core/db/countable_amount.h"

const QList<TableDefinition> &tableDefinitions()
{
    static const QList<TableDefinition> definitions {
        {QStringLiteral("bill_book"),
         QStringLiteral(
             "CREATE TABLE IF NOT EXISTS `bill_book` (`bid` INTEGER PRIMARY KEY AUTOINCREMENT"
             ", `name` TEXT NOT NULL, `assetIcon` TEXT, `customIcon` TEXT, `foreColor` INTEGER, `budget` REAL"
             ", `monthBudget` REAL, `types` TEXT, `sort` INTEGER, `del` INTEGER, `createTime` INTEGER"
             ", `bookType` INTEGER, `sBid` TEXT, `ownerUser` INTEGER, `modifiedBy` INTEGER, `sMids` TEXT"
             ", `modifyTime` INTEGER, `syncTime` INTEGER, `extend1` TEXT, `extend2` TEXT)")},
        {QStringLiteral("bill_record"),
         QStringLiteral(
             "CREATE TABLE IF NOT EXISTS `bill_record` (`rid` INTEGER PRIMARY KEY AUTOINCREMENT, `bid` INTEGER"
             ", `cid` INTEGER, `toCid` INTEGER, `tid` INTEGER, `income` INTEGER NOT NULL, `billTime` INTEGER"
             ", `amount` REAL, `refundAmount` REAL, `baseCode` TEXT, `currencyCode` TEXT"
             ", `currencyAmount` REAL, `payCode` TEXT, `payAmount` REAL, `exchangerate` REAL, `remark` TEXT"
             ", `photos` TEXT, `createTime` INTEGER, `modifyTime` INTEGER, `extend1` TEXT, `extend2` TEXT"
             ", `extend3` TEXT, `extra` TEXT, `payState` INTEGER, `bnplPreCid` INTEGER, `bnplPaidTime` INTEGER"
             ", `merchantId` INTEGER, `canReimbursement` INTEGER, `rbid` INTEGER, `excludeBudget` INTEGER"
             ", `noStatistics` INTEGER, `tags` TEXT, `members` TEXT, `payer` TEXT, `discount` REAL"
             ", `combine` TEXT, `insId` INTEGER, `contact` INTEGER, `sBid` TEXT, `sRid` TEXT, `cRid` TEXT"
             ", `creator` INTEGER, `updator` INTEGER, `unsync` INTEGER, `isAuto` INTEGER"
             ", `reimburseGroup` INTEGER, `splitFrom` INTEGER, `splitted` INTEGER, `relationId` TEXT)")},
        {QStringLiteral("bill_type"),
         QStringLiteral(
             "CREATE TABLE IF NOT EXISTS `bill_type` (`tid` INTEGER, `fatherTid` INTEGER, `name` TEXT"
             ", `icon` TEXT, `income` INTEGER, `del` INTEGER, `count` INTEGER, `createTime` INTEGER"
             ", `extend1` TEXT, `extend2` TEXT, `sTid` TEXT, `spTid` TEXT, `sBid` TEXT, PRIMARY KEY (`tid`))")},
        {QStringLiteral("cash"),
         QStringLiteral(
             "CREATE TABLE IF NOT EXISTS `cash` (`cid` INTEGER PRIMARY KEY AUTOINCREMENT, `name` TEXT NOT NULL"
             ", `ctid` INTEGER NOT NULL, `amount` REAL NOT NULL, `isCredit` INTEGER NOT NULL, `def` INTEGER"
             ", `reckon` INTEGER NOT NULL, `cardNo` TEXT, `remark` TEXT, `currency` TEXT, `outDay` INTEGER"
             ", `repayDay` INTEGER, `creditLimit` REAL, `bankInfo` TEXT, `sort` INTEGER"
             ", `excludeBudget` INTEGER, `createTime` INTEGER, `state` INTEGER, `bid` INTEGER, `sCid` TEXT"
             ", `sBid` TEXT, `sCgid` TEXT, `customIcon` TEXT, `customColor` INTEGER)")},
        {QStringLiteral("loan"),
         QStringLiteral(
             "CREATE TABLE IF NOT EXISTS `loan` (`lid` INTEGER PRIMARY KEY AUTOINCREMENT, `name` TEXT NOT NULL"
             ", `loanType` INTEGER NOT NULL, `amount` REAL NOT NULL, `bid` INTEGER, `reckon` INTEGER NOT NULL"
             ", `remark` TEXT, `photos` TEXT, `cid` INTEGER, `state` INTEGER, `sort` INTEGER, `del` INTEGER"
             ", `date` INTEGER, `backDate` INTEGER, `notify` TEXT)")},
        {QStringLiteral("recycle_bill"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS `recycle_bill` (`rbid` INTEGER PRIMARY KEY AUTOINCREMENT"
                        ", `type` INTEGER, `name` TEXT, `bill` TEXT NOT NULL, `date` TEXT NOT NULL, `startDate` INTEGER"
                        ", `endDate` INTEGER, `state` INTEGER NOT NULL, `sort` INTEGER, `lastExcuteDate` INTEGER"
                        ", `extra` TEXT)")},
        {QStringLiteral("tag"),
         QStringLiteral(
             "CREATE TABLE IF NOT EXISTS `tag` (`tagId` INTEGER PRIMARY KEY AUTOINCREMENT"
             ", `type` INTEGER NOT NULL, `bookId` INTEGER, `name` TEXT NOT NULL, `color` INTEGER"
             ", `del` INTEGER, `sort` INTEGER, `father` INTEGER, `sBid` TEXT, `sTagId` TEXT, `spTagId` TEXT)")},
        {QStringLiteral("bill_tag_rel"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS `bill_tag_rel` (`billId` INTEGER NOT NULL, `tagId` INTEGER NOT NULL"
                        ", PRIMARY KEY (`billId`, `tagId`))")},
        {QStringLiteral("member"),
         QStringLiteral(
             "CREATE TABLE IF NOT EXISTS `member` (`mid` INTEGER PRIMARY KEY AUTOINCREMENT"
             ", `name` TEXT NOT NULL, `image` TEXT, `del` INTEGER, `def` INTEGER, `sort` INTEGER, `sBid` TEXT"
             ", `sMid` TEXT, `userId` INTEGER, `sName` TEXT, `sImage` TEXT)")},
        {QStringLiteral("budget"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS `budget` (`budgetId` INTEGER PRIMARY KEY AUTOINCREMENT"
                        ", `type` INTEGER NOT NULL, `bid` INTEGER NOT NULL, `tid` INTEGER, `amount` REAL NOT NULL"
                        ", `sort` INTEGER NOT NULL, `date` INTEGER, `updateTime` INTEGER, `createTime` INTEGER)")},
        {QStringLiteral("target_day"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS `target_day` (`targetId` INTEGER PRIMARY KEY AUTOINCREMENT"
                        ", `name` TEXT NOT NULL, `date` INTEGER, `clazz` TEXT, `sort` INTEGER, `isNongli` INTEGER"
                        ", `repeat` TEXT, `notification` TEXT, `backgroundUri` TEXT, `foregroundColor` INTEGER"
                        ", `blur` REAL, `opacity` REAL, `createDate` INTEGER, `del` INTEGER)")},
        {QStringLiteral("saving_bank"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS `saving_bank` (`savingId` INTEGER PRIMARY KEY AUTOINCREMENT"
                        ", `name` TEXT NOT NULL, `image` TEXT, `startDate` INTEGER, `type` INTEGER NOT NULL"
                        ", `time` INTEGER, `times` INTEGER, `intervalMoney` REAL, `startMoney` REAL NOT NULL"
                        ", `increase` INTEGER, `del` INTEGER, `sort` INTEGER, `records` TEXT NOT NULL)")},
        {QStringLiteral("template_bill"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS `template_bill` (`tbid` INTEGER PRIMARY KEY AUTOINCREMENT"
                        ", `name` TEXT, `bill` TEXT NOT NULL, `state` INTEGER NOT NULL, `sort` INTEGER"
                        ", `immediately` INTEGER NOT NULL)")},
        {QStringLiteral("app_kv"),
         QStringLiteral(
             "CREATE TABLE IF NOT EXISTS `app_kv` (`key` TEXT NOT NULL, `value` TEXT, PRIMARY KEY (`key`))")},
        {QStringLiteral("bill_member_rel"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS `bill_member_rel` (`billId` INTEGER NOT NULL"
                        ", `memberId` INTEGER NOT NULL, `amount` REAL, PRIMARY KEY (`billId`, `memberId`))")},
        {QStringLiteral("cash_group"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS `cash_group` (`cgid` INTEGER PRIMARY KEY AUTOINCREMENT"
                        ", `sort` INTEGER, `name` TEXT NOT NULL, `icon` TEXT, `sCgid` TEXT, `sBid` TEXT)")},
        {QStringLiteral("installment"),
         QStringLiteral(
             "CREATE TABLE IF NOT EXISTS `installment` (`insId` INTEGER PRIMARY KEY AUTOINCREMENT, `name` TEXT"
             ", `photo` TEXT, `cid` INTEGER, `type` INTEGER NOT NULL, `date` INTEGER, `amount` REAL NOT NULL"
             ", `interest` REAL, `currency` TEXT, `periods` INTEGER NOT NULL, `paidAmount` REAL NOT NULL"
             ", `paidInterest` REAL NOT NULL, `lastExcuteDate` INTEGER, `rids` TEXT, `template` TEXT NOT NULL"
             ", `method` INTEGER NOT NULL, `remainMethod` INTEGER NOT NULL, `components` TEXT, `extra` TEXT"
             ", `reckon` INTEGER NOT NULL, `state` INTEGER NOT NULL, `reckonLimit` INTEGER, `repayCid` INTEGER"
             ", `sort` INTEGER NOT NULL)")},
        {QStringLiteral("common_group"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS `common_group` (`cmgid` INTEGER PRIMARY KEY AUTOINCREMENT"
                        ", `type` INTEGER NOT NULL, `name` TEXT NOT NULL, `icon` TEXT, `date` INTEGER, `sort` INTEGER"
                        ", `del` INTEGER, `ext` TEXT)")},
        {QStringLiteral("shopping"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS `shopping` (`sid` INTEGER PRIMARY KEY AUTOINCREMENT"
                        ", `name` TEXT NOT NULL, `cmgid` INTEGER, `tid` INTEGER, `rid` INTEGER, `quantity` REAL"
                        ", `price` REAL, `unit` TEXT, `high` INTEGER, `sort` INTEGER, `state` INTEGER, `info` TEXT)")},
        {QStringLiteral("assets"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS `assets` (`aid` INTEGER PRIMARY KEY AUTOINCREMENT"
                        ", `type` INTEGER NOT NULL, `name` TEXT NOT NULL, `quantity` REAL NOT NULL, `consumed` REAL"
                        ", `unitPrice` REAL NOT NULL, `totalCost` REAL NOT NULL, `date` INTEGER, `status` TEXT"
                        ", `del` INTEGER, `photos` TEXT, `remark` TEXT, `bid` INTEGER, `rid` INTEGER, `sort` INTEGER"
                        ", `extra` TEXT, `channel` TEXT, `location` TEXT, `adjustCost` REAL, `subcategory` TEXT"
                        ", `createTime` INTEGER, `updateTime` INTEGER)")},
        {QStringLiteral("asset_log"),
         QStringLiteral(
             "CREATE TABLE IF NOT EXISTS `asset_log` (`alid` INTEGER PRIMARY KEY AUTOINCREMENT"
             ", `aid` INTEGER NOT NULL, `rid` INTEGER, `type` INTEGER NOT NULL, `date` INTEGER, `amount` REAL"
             ", `quantity` REAL, `reason` TEXT, `cost` INTEGER, `remark` TEXT, `extra` TEXT, `photos` TEXT)")},
        {QStringLiteral("chat_message"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS `chat_message` (`chatId` TEXT NOT NULL, `type` INTEGER NOT NULL"
                        ", `bid` INTEGER NOT NULL, `content` TEXT NOT NULL, `rids` TEXT, `own` INTEGER NOT NULL"
                        ", `date` INTEGER, `state` INTEGER, PRIMARY KEY (`chatId`))")},
        {QStringLiteral("invoice"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS `invoice` (`invId` INTEGER PRIMARY KEY AUTOINCREMENT"
                        ", `billId` INTEGER, `rgId` INTEGER, `merchantId` INTEGER, `taxNumber` TEXT, `number` TEXT"
                        ", `amount` REAL, `currency` TEXT, `invoiceTime` INTEGER, `status` INTEGER NOT NULL"
                        ", `del` INTEGER, `files` TEXT, `createTime` INTEGER)")},
    };
    return definitions;
}

const QStringList &retiredIndexNames()
{
    // The narrow book and time index, which the totals index above replaces;
    // the narrow pending index, which the pending amounts index replaces.
    static const QStringList names {QStringLiteral("index_bill_record_bid_billTime"),
                                    QStringLiteral("index_bill_record_pending")};
    return names;
}

const QList<IndexDefinition> &indexDefinitions()
{
    static const QList<IndexDefinition> definitions {
        // A book's bills in time order: every bill list, total and chart.
        // It also holds what the month totals, daily totals and breakdowns
        // add up, the flags every breakdown tests and the other money
        // columns the check of a countable amount reads, so those read the
        // index alone instead of each bill's row (at a million bills a
        // year's breakdown read 40,000 rows scattered over the whole table).
        {QStringLiteral("bill_record"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS `index_bill_record_bid_billTime_totals` ON `bill_record` (`bid`, "
                        "`billTime`, `income`, `tid`, `amount`, `refundAmount`, `discount`, `extend2`, `combine`, "
                        "`noStatistics`, `excludeBudget`, `currencyAmount`, `payAmount`, `exchangerate`, "
                        "`canReimbursement`)")},
        // All books over a time range, and the duplicate check.
        {QStringLiteral("bill_record"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS `index_bill_record_billTime` ON `bill_record` (`billTime`)")},
        // The bills of a type (type moves and deletes) and of an account.
        {QStringLiteral("bill_record"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS `index_bill_record_tid` ON `bill_record` (`tid`)")},
        {QStringLiteral("bill_record"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS `index_bill_record_cid` ON `bill_record` (`cid`)")},
        // Over every bill, unlike those below: the filter of bills without an
        // account finds the transfers that lack a target (`toCid IS NULL`)
        // through it, and a lookup by target account reads the amounts index
        // further down instead.
        {QStringLiteral("bill_record"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS `index_bill_record_toCid` ON `bill_record` (`toCid`)")},
        // The refund and reimbursement bills of an origin.
        // This one and the four below cover columns that nearly every bill
        // leaves empty, so they hold only the bills that have a value: each
        // of those lookups names a value, which SQLite takes as the value
        // being there, and a save no longer rewrites the last page of an
        // index for a bill that is not in it. A file with the earlier full
        // forms keeps them until these are made after start-up.
        {QStringLiteral("bill_record"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS `index_bill_record_extend2` ON `bill_record` (`extend2`) WHERE "
                        "`extend2` IS NOT NULL"),
         true},
        // Relation groups, split parts and the bills of a periodic record.
        {QStringLiteral("bill_record"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS `index_bill_record_relationId` ON `bill_record` (`relationId`) "
                        "WHERE `relationId` IS NOT NULL"),
         true},
        {QStringLiteral("bill_record"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS `index_bill_record_splitFrom` ON `bill_record` (`splitFrom`) WHERE "
                        "`splitFrom` IS NOT NULL"),
         true},
        {QStringLiteral("bill_record"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS `index_bill_record_rbid` ON `bill_record` (`rbid`) WHERE `rbid` IS "
                        "NOT NULL"),
         true},
        // The bills of a loan: its totals, its detail list and its moves.
        {QStringLiteral("bill_record"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS `index_bill_record_extend3` ON `bill_record` (`extend3`) WHERE "
                        "`extend3` IS NOT NULL"),
         true},
        // The account balances: every bill's terms read from the index alone,
        // by its account and, for transfers, by its target account.
        {QStringLiteral("bill_record"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS `index_bill_record_cid_amounts` ON `bill_record` (`cid`, `income`, "
                        "`tid`, `payAmount`, `amount`, `toCid`)")},
        {QStringLiteral("bill_record"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS `index_bill_record_toCid_amounts` ON `bill_record` (`toCid`, "
                        "`income`, `tid`, `currencyAmount`, `amount`, `payAmount`, `cid`) WHERE `toCid` IS NOT NULL")},
        // An account page's bills newest first by money time (the paid time
        // of a paid pay-later bill), by account and by target account, so
        // that the page reads the rows it shows and a period's rows by their
        // time range instead of every bill of the account. The time is the
        // text BillAccountSums::moneyTimeSql gives, which the page's
        // statements repeat so that SQLite takes these.
        {QStringLiteral("bill_record"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS `index_bill_record_cid_moneytime` ON `bill_record` (`cid`, (CASE "
                        "WHEN payState = 2 AND bnplPaidTime IS NOT NULL THEN bnplPaidTime ELSE IFNULL(billTime, 0) "
                        "END), `rid`)"),
         true},
        {QStringLiteral("bill_record"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS `index_bill_record_toCid_moneytime` ON `bill_record` (`toCid`, "
                        "(CASE WHEN payState = 2 AND bnplPaidTime IS NOT NULL THEN bnplPaidTime ELSE IFNULL(billTime, "
                        "0) END), `rid`) WHERE `toCid` IS NOT NULL"),
         true},
        // The bills whose money cannot be counted, which the balances above
        // leave out although those indexes lack some of their money columns.
        // Normally empty: it costs a write nothing and its reading no time.
        {QStringLiteral("bill_record"),
         QStringLiteral(
             "CREATE INDEX IF NOT EXISTS `index_bill_record_uncountable` ON `bill_record` (`rid`) WHERE NOT ")
             + CountableAmount::billRowSql()},
        // The bills the month sums weigh otherwise than the book cards'
        // grouped statement (kept out of the statistics, with a refund amount,
        // an income below zero): the cards read them apart, through this
        // instead of every row. Its condition is the one the cards' reading
        // writes, word for word, so that SQLite can take it.
        {QStringLiteral("bill_record"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS `index_bill_record_book_drift` ON `bill_record` (`rid`) WHERE "
                        "(COALESCE(noStatistics, 0) != 0 OR COALESCE(refundAmount, 0) != 0 OR (income = 1 AND "
                        "amount < 0))"),
         true},
        // An installment plan's bills: its booked list, its opening marker, its
        // repayment transfers and its removal, which would otherwise read
        // every bill. Only the plans' bills are in it.
        {QStringLiteral("bill_record"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS `index_bill_record_insId` ON `bill_record` (`insId`) WHERE "
                        "`insId` IS NOT NULL"),
         true},
        // The loan bills' terms, read from the index alone: the loan totals
        // would otherwise look up each of these scattered rows in the table.
        // The id comes right after the type, so the bills come in the order
        // the type index gives them and sums over them add up as before.
        {QStringLiteral("bill_record"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS `index_bill_record_loan_amounts` ON `bill_record` (`tid`, `rid`, "
                        "`income`, `amount`, `extend3`) WHERE `tid` IN (501, 502, 508, 509)")},
        // The few pending pay-later, reimbursable and grouped bills of the
        // asset totals, without reading the others; the pending ones with
        // what the balance pass takes of them, so it reads the index alone
        // (in id order, as the narrow index it replaces listed them).
        {QStringLiteral("bill_record"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS `index_bill_record_pending_amounts` ON `bill_record` (`payState`, "
                        "`rid`, `bid`, `tid`, `amount`, `combine`, `extend2`, `bnplPreCid`) WHERE `payState` = 1")},
        {QStringLiteral("bill_record"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS `index_bill_record_reimbursable` ON `bill_record` "
                        "(`canReimbursement`) WHERE `canReimbursement` = 1")},
        // The reimbursement lists' months: their figures grouped by month and
        // each month's rows by time, from the index alone where a pass would
        // look up every scattered reimbursable bill in the table.
        {QStringLiteral("bill_record"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS `index_bill_record_reimburse_months` ON `bill_record` "
                        "(`canReimbursement`, `billTime`, `rid`, `amount`, `refundAmount`, `combine`, `extend2`, "
                        "`reimburseGroup`, `cid`) WHERE `canReimbursement` = 1"),
         true},
        // A project's bills with what its figures take of them (the count,
        // the paid-back and the spent sums, the account of its first bill)
        // and the time its page orders them by, so that a project of many
        // bills is summed and its newest page found from the index alone.
        // In id order within the project, as the plain index listed them:
        // the balance pass's search for a project's first money-back bill
        // walks them in that order and, over the time instead, read
        // thousands of entries for each of the project's bills.
        {QStringLiteral("bill_record"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS `index_bill_record_reimburseGroup` ON `bill_record` "
                        "(`reimburseGroup`, `rid`, `tid`, `amount`, `combine`, `cid`, `billTime`) WHERE "
                        "`reimburseGroup` IS NOT NULL"),
         true},
        // A contact's and a merchant's bills: their pages, the contact
        // manager's row totals and the merchant figures. Over every bill,
        // unlike the refunds' origins above: the filters "no contact" and "no
        // merchant" (`contact IS NULL OR contact in (...)`) list their bills'
        // ids from these alone, where without the empty ones they would read
        // the whole table. The merchant's page reads its newest bills a page
        // at a time: the time after the merchant gives that order without
        // sorting all of the merchant's bills for each page.
        {QStringLiteral("bill_record"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS `index_bill_record_contact` ON `bill_record` (`contact`)"), true},
        {QStringLiteral("bill_record"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS `index_bill_record_merchantId` ON `bill_record` (`merchantId`, "
                        "`billTime`)"),
         true},
        // A tag's or a member's bills, for the breakdowns that start from the link.
        {QStringLiteral("bill_tag_rel"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS `index_bill_tag_rel_tagId` ON `bill_tag_rel` (`tagId`)"), true},
        {QStringLiteral("bill_member_rel"),
         QStringLiteral(
             "CREATE INDEX IF NOT EXISTS `index_bill_member_rel_memberId` ON `bill_member_rel` (`memberId`)"),
         true},
        // The bills table's month totals and row keys, the receipt's and the
        // charts' sums over a period of every book, read from the index
        // alone: a pass over the table's rows would decode each whole bill
        // for these few columns. The id right after the time gives the
        // newest-first order those readers ask for without a sort, and every
        // money column is here so that the check of a stored amount being a
        // countable number needs no look-up in the table either.
        {QStringLiteral("bill_record"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS `index_bill_record_statistics` ON `bill_record` (`billTime`, "
                        "`rid`, `income`, `tid`, `amount`, `currencyAmount`, `noStatistics`, `discount`, `combine`, "
                        "`extend2`, `refundAmount`, `payAmount`, `exchangerate`)")},
        // An item's stock or use history, read on every recomputation of its totals.
        {QStringLiteral("asset_log"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS `index_asset_log_aid_type` ON `asset_log` (`aid`, `type`)")},
    };
    return definitions;
}
