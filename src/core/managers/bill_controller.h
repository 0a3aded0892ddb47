#pragma once

#include "core/beans/sql_analyse_bean.h"
#include "core/beans/sql_income_bean.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/sql_value.h"
#include "core/db/watched_query.h"
#include "core/managers/bill_where_sql.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

// The named values of queryBills. `where` is handed to generateWhereSql
// with the alias "A." and pending pay-later bills found by their planned
// account; the rest shape the query around it.
struct BillQuery
{
    BillWhereFilter where;
    // True leaves out refund and reimbursement bills (506, 507).
    std::optional<bool> excludeRefund;
    // True leaves out fee bills (505).
    std::optional<bool> excludeShouxufei;
    // The user's search text; empty after trimming adds nothing.
    std::optional<QString> keyword;
    // Newest first ("billTime DESC, rid DESC") when unset.
    std::optional<SqlFragment> orderBy;
    // Paging, when `offset` is set.
    std::optional<qint64> offset;
    std::optional<qint64> pageSize;
    // Runs loadAll with its default flags on each bill, in list order.
    bool loadAll = false;
};

// The named values of queryIncomeStream. `where` takes the filter values;
// its member ids are not passed on but select the member form of the totals.
struct IncomeQuery
{
    BillWhereFilter where;
    // Refund and reimbursement bills are left out unless this is false.
    std::optional<bool> excludeRefund;
    // True leaves out fee bills (505).
    std::optional<bool> excludeShouxufei;
    // Takes every condition of `where` as it stands, as the bill list that
    // shows these totals queries its rows (BillRepository::billQuery), so the
    // list's rows and its totals always agree; otherwise only the values the
    // breakdowns take count. Member ids select the member form either way.
    bool listConditions = false;
    GroupUnit group = GroupUnit::day;
    bool groupEnable = true;
    std::optional<QString> keyword;
    // Months start on this day when grouping by month (1 when unset).
    std::optional<int> startDay;
};

// The bills' column that grouped totals are taken per.
enum class IncomeKey { book, contact };

// One row of grouped totals: the book or contact and its totals.
struct KeyedIncome
{
    qint64 key = 0;
    SQLIncomeBean totals;

    bool operator==(const KeyedIncome &) const = default;
};

// One listed bill's kind, type and BillBean::realBaseAmount (as after
// loadAll: its combined parts added, its refunds taken off).
struct BillRealAmount
{
    qint64 rid = 0;
    std::optional<qint64> tid;
    int income = 0;
    double amount = 0;
    // False when one of the bill's stored money values cannot be counted
    // (its amount is then 0 and counts nowhere).
    bool amountCountable = true;
};

// The values of queryMemberIncomeStream: one member's shares over time.
struct MemberIncomeQuery
{
    BillWhereFilter where;
    qint64 memberId = 0;
    GroupUnit group = GroupUnit::day;
    bool groupEnable = true;
};

// The named values of queryBillsAsStream.
struct BillsStreamQuery
{
    BillWhereFilter where;
    // Refund and reimbursement bills are included unless this is true.
    std::optional<bool> excludeRefund;
    std::optional<qint64> lid;
    std::optional<qint64> limit;
    bool loadAll = true;
};

// The values of the breakdowns. Every filter of `where` that the Part's
// breakdown takes is passed on; `noStatistics` is always false there.
struct BillAnalyseQuery
{
    BillWhereFilter where;
    qint64 income = 2;
    // queryTypeAnalyseStream: each type its own group instead of rolling up
    // into its top category; `payer` joins the payer ids.
    bool bySubType = false;
    std::optional<qint64> payer;
    // querySubTypeAnalyseStream: the category.
    qint64 fatherTid = 0;
    // queryOneMemberGroupByTypeAsStream: the member.
    qint64 memberId = 0;
};

// The totals expressions queryAmount callers use.
namespace BillSql {
// Spent or earned, net of refunds.
inline const SqlFragment netAmountTotal("TOTAL(MAX(0, A.amount-IFNULL(A.refundAmount, 0)))");
inline const SqlFragment count("COUNT(*)");
} // namespace BillSql

// The bill engine: every read and write of bill rows goes through it. Reads
// and writes touch only SQLite and return directly; the live forms are
// watched queries that run again whenever bill_record is announced.
class BillController
{
public:
    static BillController &instance();

    // Marks the engine ready for the open database; start-up and the
    // re-bind after a restore call it first. Every query takes the database
    // that is open at the time of the call.
    void init();

    // ---- conditions ----

    // The condition of the filter values (empty when none is set). Reads
    // only the book and bill-type caches.
    static SqlCondition generateWhereSql(const BillWhereFilter &filter);

    // ---- reads ----

    // None when there is no such row.
    std::optional<BillBean> billOf(qint64 rid) const;
    QList<BillBean> queryBills(const BillQuery &query) const;
    // The refunds `bills` name, read at once, by id; none when they name none.
    std::optional<QHash<qint64, BillBean>> refundsOfBills(const QList<BillBean> &bills) const;
    // The statement queryBills runs for `query`, with its arguments.
    static SqlCondition billsStatement(const BillQuery &query);
    // Its condition alone, over bill_record as A.
    static SqlCondition billsCondition(const BillQuery &query);
    // The same statement reading only `columns` (fixed text from code).
    static SqlCondition billsStatement(const BillQuery &query, const QString &columns);
    // Every bill of `query` (its loadAll aside) in list order, with the
    // amount that queryBills with loadAll would give as realBaseAmount, read
    // without building the bills: for lists too long to load whole, such as
    // a year's receipt.
    QList<BillRealAmount> queryRealBaseAmounts(const BillQuery &query) const;
    // The pending pay-later bills, fully loaded.
    QList<BillBean> queryBnplBills() const;
    std::optional<BillBean> lastBill(qint64 bid, int income) const;
    bool isBillExistByRid(qint64 rid) const;
    // Whether a bill of practically the same amount lies less than a minute
    // before `billTime` or at most a minute after it.
    bool isBillExist(const QDateTime &billTime, double amount) const;
    qint64 totalBillCount() const;
    qint64 autoBillCount() const;
    QList<BillBean> billsOfTid(const QList<qint64> &tids) const;
    bool hasBillOfTid(const QList<qint64> &tids) const;
    QList<BillBean> cashBills(qint64 cid) const;
    // The creation time of the book's latest settlement bill, created before
    // `before` when given.
    std::optional<QDateTime> lastSettleTime(qint64 bid, const std::optional<QDateTime> &before = {}) const;
    // The base-currency real amount of the bills, summed.
    double queryRealBaseAmount(const QList<qint64> &rids) const;

    // ---- live totals and lists ----

    // One total over the matching bills (`expression` such as
    // BillSql::netAmountTotal). Takes the marks, books, times, types, income
    // and periodic bill of `where`.
    std::unique_ptr<WatchedQuery<std::optional<double>>> queryAmount(const BillWhereFilter &where,
                                                                     const SqlFragment &expression) const;
    // The first row of `select` over the matching bills.
    std::unique_ptr<WatchedQuery<std::optional<SqlRow>>> queryAmounts(const BillWhereFilter &where,
                                                                      const SqlFragment &select) const;
    // The first result of queryAmounts, read at once.
    std::optional<SqlRow> queryAmountsNow(const BillWhereFilter &where, const SqlFragment &select) const;
    // The statement queryAmounts runs, with its arguments.
    static SqlCondition amountsStatement(const BillWhereFilter &where, const SqlFragment &select);
    // The conditions of `where` that queryAmounts takes, whatever the money.
    static BillWhereFilter amountsWhere(const BillWhereFilter &where);
    // The bills queryAmounts leaves out of `where` because their money cannot
    // be counted (their rids); a page says how many.
    std::unique_ptr<WatchedQuery<QList<qint64>>> queryAmountsLeftOutStream(const BillWhereFilter &where) const;
    std::unique_ptr<WatchedQuery<QList<SQLIncomeBean>>> queryIncomeStream(const IncomeQuery &query) const;
    // The first result of queryIncomeStream, read at once.
    QList<SQLIncomeBean> queryIncome(const IncomeQuery &query) const;
    // The statement queryIncomeStream runs for `query`, with its arguments.
    static SqlCondition incomeStatement(const IncomeQuery &query);
    // The bills that incomeStatement's totals left out because their stored
    // money cannot be counted (their rids, one row each), and the same read
    // at once; a page says how many it left out.
    static SqlCondition leftOutStatement(const IncomeQuery &query);
    // The same over the bills of `part` (a condition on A written in the code).
    static SqlCondition leftOutPartStatement(const IncomeQuery &query, const SqlCondition &part);
    std::unique_ptr<WatchedQuery<QList<qint64>>> queryLeftOutStream(const IncomeQuery &query) const;
    QList<qint64> queryLeftOut(const IncomeQuery &query) const;
    // The totals of `query` without dates, one row per book or contact that
    // has a matching bill, each equal to that key's own totals: one query
    // in place of one per book or contact.
    std::unique_ptr<WatchedQuery<QList<KeyedIncome>>> queryIncomePerStream(const IncomeQuery &query,
                                                                         IncomeKey key) const;
    QList<KeyedIncome> queryIncomePer(const IncomeQuery &query, IncomeKey key) const;
    static SqlCondition incomePerStatement(const IncomeQuery &query, IncomeKey key);
    // incomePerStatement's totals taken per `keyColumn` of the bill row A
    // ("A.rid": one row per bill) over the bills of `part` (a condition on
    // A written in the code), read through the index `indexedBy` when one is
    // named: the same sums over a part of the bills.
    static SqlCondition incomeKeyedStatement(const IncomeQuery &query, const QString &keyColumn,
                                             const SqlCondition &part, const QString &indexedBy = {});
    std::unique_ptr<WatchedQuery<QList<SQLIncomeBean>>> queryMemberIncomeStream(const MemberIncomeQuery &query) const;
    std::unique_ptr<WatchedQuery<QList<BillBean>>> queryBillsAsStream(const BillsStreamQuery &query) const;
    // The bill with its links and relation group loaded, or none.
    std::unique_ptr<WatchedQuery<std::optional<BillBean>>> billOfAsStream(qint64 rid) const;

    // ---- live breakdowns, largest amount first ----

    std::unique_ptr<WatchedQuery<QList<SQLAnalyseBean>>> queryTypeAnalyseStream(const BillAnalyseQuery &query) const;
    std::unique_ptr<WatchedQuery<QList<SQLAnalyseBean>>> querySubTypeAnalyseStream(const BillAnalyseQuery &query) const;
    std::unique_ptr<WatchedQuery<QList<SQLAnalyseBean>>>
    queryOneMemberGroupByTypeAsStream(const BillAnalyseQuery &query) const;
    std::unique_ptr<WatchedQuery<QList<SQLAnalyseBean>>> queryTagAnalyseStream(const BillAnalyseQuery &query) const;
    std::unique_ptr<WatchedQuery<QList<SQLAnalyseBean>>> queryMemberAnalyseStream(const BillAnalyseQuery &query) const;
    std::unique_ptr<WatchedQuery<QList<SQLAnalyseBean>>> queryPayerAnalyseStream(const BillAnalyseQuery &query) const;
    std::unique_ptr<WatchedQuery<QList<SQLAnalyseBean>>>
    queryMerchantAnalyseStream(const BillAnalyseQuery &query) const;

    // ---- writes ----

    // Marks bills of shared books unsynchronised, writes them in one batch and
    // posts the change; an empty list does nothing.
    void updateBills(QList<BillBean> bills) const;
    // Inserts a bill without `rid` (one without type or amount is refused:
    // logged, and a fresh empty bill comes back) or updates one with it;
    // posts the change when `fire`. Returns the saved bill.
    BillBean createOrUpdateBill(BillBean bill, bool fire = true) const;
    // Inserts the bills in one transaction and returns their new ids in list
    // order. With `removeShare`, bills of shared books are first taken out of
    // `bills` itself, so the list and the ids match position by position.
    QList<qint64> insertBills(QList<BillBean> &bills, bool removeShare = true) const;

    // Deletes the bill's row with what belongs to it, in one transaction: a
    // fee bill clears its origin's link, a refund or reimbursement leaves
    // its origin's refund links, any other bill takes its fee, refund and
    // reimbursement bills with it, and the head of a combined payment its
    // parts; a relation group left with one bill is dissolved; the tag and
    // member links of every deleted bill go too. The pictures the deleted
    // rows named are released only after the commit. Database errors reach
    // the caller.
    void deleteBill(const BillBean &bill) const;
    // Deletes the bills with their fee, refund, reimbursement and combined
    // partners and all their links in one transaction; the origins of
    // deleted child bills are left alone. False when there was nothing to
    // delete or the delete failed (logged).
    bool deleteBills(QList<BillBean> bills, bool fire = true) const;
    // The ids deleteBills would delete for `bills`: the bills, their fee and
    // refund bills, and every bill of each combined payment among them (a
    // part takes its head and the other parts). A question before a delete
    // counts these.
    QList<qint64> ridsToDelete(const QList<BillBean> &bills) const;
    // Deletes the bills by id with their own fee, refund and reimbursement
    // bills and every link, in one transaction; announces bill_record.
    void deleteBillsDB(const QList<qint64> &rids) const;
    // A bill of a shared book goes through the shared-book deleter (the
    // server first); any other through deleteBill. A failure shows "删除失败"
    // and completes with false.
    QCoro::Task<bool> deleteShareBillOrLocal(BillBean bill) const;
    // Moves every bill of one type (account) to another; true when any row
    // changed. A target account of none clears the account.
    bool replaceBillsTid(qint64 source, qint64 target) const;
    bool replaceBillsCid(qint64 source, std::optional<qint64> target) const;
    // Rebuilds the bill's tag and member link rows from its tags and split,
    // in one transaction; a failure is logged and the old links stay.
    void resetMemberAndTag(const BillBean &bill) const;

    // Deletes a shared-book bill on the server and then locally; installed
    // by the shared-book manager. Completes with whether it was deleted.
    using ShareBillDeleter = std::function<QCoro::Task<bool>(BillBean bill)>;
    void setShareBillDeleter(ShareBillDeleter deleter) { shareBillDeleter_ = std::move(deleter); }
    const ShareBillDeleter &shareBillDeleter() const { return shareBillDeleter_; }

private:
    // incomeStatement, its totals taken per `keyColumn` when one is named.
    // With `leftOut` the rids of the bills whose money cannot be counted
    // that the same totals would have taken.
    static SqlCondition incomeStatementWithKey(const IncomeQuery &query, const QString &keyColumn, bool leftOut = false,
                                               const SqlCondition &part = {}, const QString &indexedBy = {});
    friend struct BillControllerTestAccess;

    BillController() = default;
    // The condition of a search keyword: any field or linked record of a
    // bill that matches it. Names the bill table A.
    static SqlCondition generateSearchWhereSql(const QString &keyword);

    ShareBillDeleter shareBillDeleter_;
};
