#pragma once

#include "core/beans/bill_query_filter.h"
#include "core/beans/sql_income_bean.h"
#include "core/db/sql_value.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>

// A piece of SQL that is written in the code: an extra condition, an order,
// a total expression or a select list. It can only be made from a string
// literal, so no text from outside (a keyword, a server value) can become
// SQL this way; values it needs travel as bound arguments for its "?" marks.
class SqlFragment
{
public:
    template<std::size_t N>
    SqlFragment(const char (&text)[N], SqlArgs args = {})
        : text_(QString::fromUtf8(text, qsizetype(N - 1)))
        , args_(std::move(args))
    {
    }

    const QString &text() const { return text_; }
    const SqlArgs &args() const { return args_; }

    bool operator==(const SqlFragment &) const = default;

private:
    QString text_;
    SqlArgs args_;
};

// A condition over bill_record (or a whole statement built around one): SQL
// text whose "?" marks take `args`, in order. Only the numbers of typed ids and times are written into the text;
// every other value (amounts, texts) is bound.
struct SqlCondition
{
    QString text;
    SqlArgs args;

    bool isEmpty() const { return text.isEmpty(); }
    // " WHERE " + text + " ", or nothing for an empty condition.
    QString whereClause() const;
};

// The table alias a condition writes before the columns that take one.
enum class BillAlias { none, a };

// The filter values of BillController::generateWhereSql; an id list that is
// empty adds no condition, 0 in it stands for "no such link" (all books for
// `bids`).
struct BillWhereFilter
{
    std::optional<bool> excludeBudget;
    std::optional<bool> noStatistics;
    // Joins the conditions with " AND " when true, with " OR " when false.
    bool andJoin = true;
    BillAlias prefix = BillAlias::none;
    QList<qint64> bids;
    std::optional<qint64> income;
    QList<qint64> tagIds;
    QList<qint64> rids;
    // Bill time from `begin` (inclusive) to `end` (exclusive), compared with
    // `timeSql` when set, else with the alias's billTime.
    std::optional<QDateTime> begin;
    std::optional<QDateTime> end;
    std::optional<SqlFragment> timeSql;
    std::optional<double> minAmount;
    std::optional<double> maxAmount;
    // Creation time from item 0 (inclusive) to item 1 (exclusive), as every
    // range, so a bill made in a boundary millisecond falls in one window.
    std::optional<std::array<std::optional<QDateTime>, 2>> createTimeRange;
    QList<qint64> cids;
    // An account filter also matches pending pay-later bills planned for it.
    bool includeBnplPreCidInCids = false;
    QList<qint64> tids;
    bool includeSubType = true;
    // Loans; ids below 1 are ignored.
    QList<qint64> lids;
    QList<qint64> memberIds;
    QList<qint64> payerMids;
    QList<qint64> contactIds;
    std::optional<qint64> rbid;
    std::optional<qint64> insId;
    QList<qint64> payStates;
    // True: reimbursable bills already reimbursed; false: not yet.
    std::optional<bool> reimursed;
    bool excludeSubCombine = false;
    bool excludeSubSplit = false;
    std::optional<qint64> splitFrom;
    std::optional<QString> relationId;
    // Used when set, even empty; `merchantId` counts only without it.
    std::optional<QList<qint64>> merchantIds;
    std::optional<qint64> merchantId;
    QList<SqlFragment> extCondition;
    // True: only bills whose stored money can be counted (every sum and count
    // of money takes this); false: only those that cannot; none: both.
    std::optional<bool> countable;
};

// The longest keyword a search takes; a longer one is cut there, and the
// field says so.
inline constexpr qsizetype kSearchKeywordLimit = 200;

// The keyword every search of bills uses for `text`: trimmed and cut to
// kSearchKeywordLimit characters (never inside a character).
QString searchKeywordOf(const QString &text);
// Whether searchKeywordOf cut `text`.
bool isSearchKeywordCut(const QString &text);

// The LIKE pattern (with ESCAPE '\') that finds `keyword` as plain text
// anywhere: "%", "_" and "\" in it match themselves.
QString likeContainsPattern(const QString &keyword);

// The keyword as an amount in the form rows show ("1,234.50" gives
// "1234.50"), none when it is not one.
std::optional<QString> shownAmountKeyword(const QString &keyword);
// Whether `amount`, written with two decimals and no separators, contains
// the keyword as an amount: the rule the SQL search applies, for searches
// that run over bills in memory.
bool shownAmountMatches(std::optional<double> amount, const QString &keyword);

// Copies the conditions that every bill list and total takes from a filter
// as they stand: books, accounts, types with their sub-types, tags, members,
// payers, contacts, the periodic record, the installment, the creation range,
// the amount bounds and the budget exclusion.
void takeFilterConditions(BillWhereFilter &where, const BillQueryFilter &filter);

// Appends `condition` to `sql`'s text and arguments, joined by `joiner`
// when both hold something.
void appendCondition(SqlCondition &sql, const SqlCondition &condition, const QString &joiner);

// The SQL of the local date of `column` (epoch milliseconds, a fixed column
// expression from code) as the "date" text of `unit`, each row converted
// with its own time-zone offset; `shiftDays` moves every date back that many
// days first (months that start on day startDay shift by startDay - 1).
QString localDateSql(const QString &column, GroupUnit unit, int shiftDays = 0);
// The same names as localDateSql for the bills of `filter`'s time range,
// without converting every bill to local time (the conversion of a year of
// bills took longer than reading and summing them).
QString periodKeySql(const QString &column, GroupUnit unit, int shiftDays, const BillWhereFilter &filter);

// The kind buckets of a bill filter over bill_record as A: a bill matches
// when it is of one of `kinds` (1 income, 2 expense, 3 transfer, 4 loan, 5
// auxiliary) or of a system type that the bucket takes; with
// `chartIncomeList` the income bucket holds what the income chart counts.
// Empty for no kinds.
SqlCondition incomeBucketCondition(const QList<int> &kinds, bool chartIncomeList);

// "A.rid NOT IN (...)", or nothing for no ids.
SqlCondition ridsNotInCondition(const QList<qint64> &rids);

// Bill time within [begin, end) over bill_record as A, both bound.
SqlCondition billTimeRangeCondition(qint64 beginMs, qint64 endMs);
