#include "core/managers/budget_statistics.h"

#include "common/clock.h"
#include "common/date_time_utils.h"
#include "common/file_logger.h"
#include "core/beans/sql_income_bean.h"
#include "core/db/app_database.h"
#include "core/db/change_stream.h"
#include "core/db/daos/bill_dao.h"
#include "core/db/daos/budget_dao.h"
#include "core/db/db.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/bill_where_sql.h"
#include "core/managers/book_manager.h"
#include "core/managers/budget_manager.h"
#include "core/managers/kv_manager.h"

#include <QHash>
#include <QSet>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <tuple>

namespace {

const QString kBillTable = QStringLiteral("bill_record");

bool isPeriodKind(qint64 type)
{
    return type >= 1 && type <= 3;
}

GroupUnit groupOf(qint64 type)
{
    switch (type) {
    case 1:
        return GroupUnit::year;
    case 2:
        return GroupUnit::month;
    default:
        return GroupUnit::day;
    }
}

// The label a period key goes by in the grouped totals: the year, the
// budget month, or the Monday of the week.
QString labelOf(qint64 type, const QDateTime &key)
{
    return key.date().toString(dateFormat(groupOf(type)));
}

// The period key a label of the grouped totals stands for.
QDateTime keyOfLabel(qint64 type, const QString &label)
{
    const QDate day = QDate::fromString(label, dateFormat(groupOf(type)));
    if (!day.isValid())
        return {};
    return roundDate(type == 1 ? QDate(day.year(), 1, 1) : day);
}

QDateTime nextKey(qint64 type, const QDateTime &key)
{
    switch (type) {
    case 1:
        return DateTimeUtils::addYears(key, 1);
    case 2:
        return DateTimeUtils::addMonths(key, 1);
    default:
        return DateTimeUtils::addDays(key, 7);
    }
}

// The bills a budget measures: its book, its category with the
// sub-categories, only those counted in budgets and in statistics.
IncomeQuery budgetBillsQuery(const BudgetBean &budget)
{
    IncomeQuery query;
    query.where.bids = {budget.bid};
    if (budget.tid)
        query.where.tids = {*budget.tid};
    query.where.includeSubType = true;
    query.where.excludeBudget = false;
    query.where.noStatistics = false;
    query.groupEnable = false;
    return query;
}

BudgetStatistics plainFigures(double amount, const QList<SQLIncomeBean> &rows)
{
    BudgetStatistics figures;
    figures.amount = amount;
    if (!rows.isEmpty()) {
        figures.payout = rows.first().payout;
        figures.income = rows.first().income;
        figures.count = rows.first().count;
    }
    return figures;
}

BudgetStatistics plainPeriod(const BudgetBean &budget, const BudgetPeriod &period)
{
    IncomeQuery query = budgetBillsQuery(budget);
    query.where.begin = period.start;
    query.where.end = period.end;
    return plainFigures(budget.amount, BillController::instance().queryIncome(query));
}

// The bills of the walk of `budget`: from the period holding the options'
// start `firstKey` to the end of the budget's own period, by period.
IncomeQuery walkQuery(const BudgetBean &budget, const BudgetPeriod &period, const QDateTime &firstKey, int startDay)
{
    const qint64 type = budget.type;
    IncomeQuery query = budgetBillsQuery(budget);
    query.where.begin = type == 2 && startDay > 1
        ? DateTimeUtils::copyWith(firstKey, std::nullopt, std::nullopt, startDay)
        : firstKey;
    query.where.end = period.end;
    query.groupEnable = true;
    query.group = groupOf(type);
    query.startDay = startDay;
    return query;
}

// The period label of a grouped total of the walk; days add up into the
// week of their Monday.
QString walkLabelOf(qint64 type, const QString &date)
{
    if (type != 3)
        return date;
    const QDate day = QDate::fromString(date, dateFormat(GroupUnit::day));
    return labelOf(type, mondayOfDate(roundDate(day)));
}

void addInto(SQLIncomeBean &sum, const SQLIncomeBean &row)
{
    sum.income += row.income;
    sum.payout += row.payout;
    sum.count += row.count;
}

// What each earlier period since the options' start `firstKey` leaves over
// (or overspends), carried through to the budget's own period, whose
// figures close the walk: from the bills' `totals` by period label and the
// budget's `rows` of those periods, oldest first.
BudgetStatistics walkFigures(const BudgetBean &budget, const BudgetSetting &setting, const BudgetPeriod &period,
                             const QDateTime &firstKey, int startDay, const QHash<QString, SQLIncomeBean> &totals,
                             const QList<BudgetBean> &rows)
{
    const qint64 type = budget.type;
    const QDateTime endKey = convertToBudgetDBDate(type, *period.end, startDay);
    const QString currentLabel = labelOf(type, convertToBudgetDBDate(type, *period.start, startDay));
    QHash<QString, double> amounts;
    for (const BudgetBean &row : rows)
        amounts.insert(labelOf(type, *row.date), row.amount);

    // Periods before the first one with a budget row or a bill leave nothing
    // over, so the walk starts there: an options' start centuries back costs
    // no more than one from last month.
    QDateTime walkStart = convertToBudgetDBDate(type, *period.start, startDay);
    const auto earlier = [&walkStart](const QDateTime &key) {
        if (key.isValid() && key < walkStart)
            walkStart = key;
    };
    for (auto total = totals.cbegin(); total != totals.cend(); ++total)
        earlier(keyOfLabel(type, total.key()));
    for (const BudgetBean &row : rows)
        earlier(*row.date);
    if (walkStart < firstKey)
        walkStart = firstKey;

    BudgetStatistics figures;
    double carried = 0;
    double deducted = 0;
    for (QDateTime key = walkStart; key < endKey; key = nextKey(type, key)) {
        const QString label = labelOf(type, key);
        const SQLIncomeBean own = totals.value(label);
        const double amount = amounts.value(label, 0);
        if (label == currentLabel) {
            figures.amount = amount;
            figures.income = own.income;
            figures.payout = own.payout;
            figures.count = own.count;
            continue;
        }
        const double left = amount + (setting.income ? own.income : 0) + (setting.carry ? carried : 0) - own.payout
            - (setting.deduct ? deducted : 0);
        carried = setting.carry && left > 0 ? left : 0;
        deducted = setting.deduct && left < 0 ? -left : 0;
    }
    figures.carry = carried;
    figures.deduct = deducted;
    return figures;
}

BudgetStatistics carryOverWalk(const BudgetBean &budget, const BudgetSetting &setting, const BudgetPeriod &period,
                               const QDateTime &firstKey, int startDay)
{
    QHash<QString, SQLIncomeBean> totals;
    for (const SQLIncomeBean &row :
         BillController::instance().queryIncome(walkQuery(budget, period, firstKey, startDay)))
        addInto(totals[walkLabelOf(budget.type, row.date)], row);
    const QDateTime endKey = convertToBudgetDBDate(budget.type, *period.end, startDay);
    return walkFigures(budget, setting, period, firstKey, startDay, totals,
                       BudgetStatistics::budgetsInRange(budget, firstKey, endKey));
}

// Whether `budget` is read over its own period only, or walks the periods
// since the options' start.
struct BudgetReading
{
    BudgetPeriod period;
    QDateTime firstKey;
    int startDay = 1;
    bool walks = false;
};

BudgetReading readingOf(const BudgetBean &budget, const BudgetSetting &setting, bool allowSharedCarry)
{
    const BillBookBean book = BookManager::instance().bookOf(budget.bid);
    BudgetReading reading;
    reading.startDay = book.startDay();
    reading.period = BudgetStatistics::dateRange(budget.type, *budget.date, reading.startDay);
    reading.firstKey = convertToBudgetDBDate(budget.type, setting.start, reading.startDay);
    reading.walks = (allowSharedCarry || !book.isShare()) && (setting.carry || setting.deduct)
        && *reading.period.start > reading.firstKey;
    return reading;
}

BudgetStatistics figuresOf(const BudgetBean &budget, const BudgetSetting &setting, bool allowSharedCarry)
{
    if (!isPeriodKind(budget.type) || !budget.date)
        return plainFigures(budget.amount, BillController::instance().queryIncome(budgetBillsQuery(budget)));

    const BudgetReading reading = readingOf(budget, setting, allowSharedCarry);
    if (!reading.walks)
        return plainPeriod(budget, reading.period);
    return carryOverWalk(budget, setting, reading.period, reading.firstKey, reading.startDay);
}

// Up to this many budgets read their rows category by category.
constexpr qsizetype kFewBudgets = 4;

// One row of the budgets' shared statement: the bills of one category (none
// for bills without one) in one period (its label; empty over a plain
// period).
struct TypePeriodTotals
{
    std::optional<qint64> tid;
    QString label;
    SQLIncomeBean totals;
};

TypePeriodTotals typePeriodTotalsFromRow(const SqlRow &row)
{
    TypePeriodTotals read;
    const QString key = row.optText(QStringLiteral("groupKey")).value_or(QString());
    const qsizetype bar = key.indexOf(QLatin1Char('|'));
    bool isNumber = false;
    const qint64 tid = key.left(bar).toLongLong(&isNumber);
    if (isNumber)
        read.tid = tid;
    read.label = bar < 0 ? QString() : key.mid(bar + 1);
    read.totals = SQLIncomeBean::fromRow(row);
    return read;
}

// The categories whose bills count in `budget`: its own and its direct
// sub-categories, as the bill filter takes them; none for a book budget,
// which counts every bill.
std::optional<QSet<qint64>> countedTypes(const BudgetBean &budget)
{
    if (!budget.tid)
        return std::nullopt;
    QSet<qint64> tids {*budget.tid};
    for (const BillTypeBean &type : BillTypeManager::instance().types()) {
        if (type.fatherTid == budget.tid && type.tid)
            tids.insert(*type.tid);
    }
    return tids;
}

// The figures of budgets of one book, kind and period (`indexes` into
// `budgets`, all dated) from one grouped statement over their bills, by
// category and period, and one reading of their rows: what each budget's own
// statements give, in one pass over the bills.
void sharedFigures(const QList<BudgetBean> &budgets, const QList<qsizetype> &indexes, const BudgetSetting &setting,
                   bool allowSharedCarry, QList<BudgetStatistics> &figures)
{
    const BudgetBean &first = budgets.at(indexes.first());
    const BudgetReading reading = readingOf(first, setting, allowSharedCarry);
    const qint64 type = first.type;

    BudgetBean book = first;
    book.tid.reset();
    IncomeQuery query
        = reading.walks ? walkQuery(book, reading.period, reading.firstKey, reading.startDay) : budgetBillsQuery(book);
    if (!reading.walks) {
        query.where.begin = reading.period.start;
        query.where.end = reading.period.end;
    }
    // Only the categories asked for, unless the book's own budget is among
    // them.
    bool everyBill = false;
    for (const qsizetype index : indexes) {
        if (!budgets.at(index).tid)
            everyBill = true;
        else if (!query.where.tids.contains(*budgets.at(index).tid))
            query.where.tids.append(*budgets.at(index).tid);
    }
    if (everyBill)
        query.where.tids.clear();
    query.where.includeSubType = true;
    QString key = QStringLiteral("IFNULL(CAST(A.tid AS INTEGER), 'n') || '|'");
    if (reading.walks) {
        const int shiftDays = query.group == GroupUnit::month && reading.startDay >= 2 ? reading.startDay - 1 : 0;
        key += QStringLiteral(" || ") + periodKeySql(QStringLiteral("billTime"), query.group, shiftDays, query.where);
    }
    const SqlCondition statement = BillController::incomeKeyedStatement(query, key, {});
    const QList<TypePeriodTotals> rows = dbInstance().dao<BillDao>().queryAdapter().queryList(
        statement.text, statement.args, &typePeriodTotalsFromRow);

    std::map<std::optional<qint64>, QList<BudgetBean>> budgetRows;
    if (reading.walks) {
        const QDateTime endKey = convertToBudgetDBDate(type, *reading.period.end, reading.startDay);
        // A saved bill reaches two or three budgets: their own rows are
        // fewer than every category's.
        if (indexes.size() <= kFewBudgets) {
            for (const qsizetype index : indexes) {
                const BudgetBean &budget = budgets.at(index);
                if (!budgetRows.contains(budget.tid))
                    budgetRows[budget.tid] = BudgetStatistics::budgetsInRange(budget, reading.firstKey, endKey);
            }
        } else {
            for (const BudgetBean &row : dbInstance().dao<BudgetDao>().budgetsInRange(
                     first.bid, type, reading.firstKey.toMSecsSinceEpoch(), endKey.toMSecsSinceEpoch()))
                budgetRows[row.tid].append(row);
        }
    }

    for (const qsizetype index : indexes) {
        const BudgetBean &budget = budgets.at(index);
        const std::optional<QSet<qint64>> counted = countedTypes(budget);
        const auto counts
            = [&counted](const TypePeriodTotals &row) { return !counted || (row.tid && counted->contains(*row.tid)); };
        if (!reading.walks) {
            SQLIncomeBean sum;
            for (const TypePeriodTotals &row : rows) {
                if (counts(row))
                    addInto(sum, row.totals);
            }
            figures[index] = plainFigures(budget.amount, {sum});
            continue;
        }
        QHash<QString, SQLIncomeBean> totals;
        for (const TypePeriodTotals &row : rows) {
            if (counts(row))
                addInto(totals[walkLabelOf(type, row.label)], row.totals);
        }
        figures[index] = walkFigures(budget, setting, reading.period, reading.firstKey, reading.startDay, totals,
                                     budgetRows[budget.tid]);
    }
}

std::unique_ptr<WatchedQuery<BudgetStatistics>> watchBills(std::function<BudgetStatistics()> query)
{
    return std::make_unique<WatchedQuery<BudgetStatistics>>(&dbInstance().changeListener(), kBillTable,
                                                            std::move(query));
}

} // namespace

BudgetSetting BudgetSetting::stored(qint64 type)
{
    const QString key = storageKey(type);
    if (key.isEmpty())
        return {};
    try {
        return KVManager::instance().readObject(key, &BudgetSetting::fromJson).value_or(BudgetSetting());
    } catch (const std::exception &error) {
        logError(QStringLiteral("budget setting ") + key, error);
        return {};
    }
}

double BudgetStatistics::remainBudget(bool includeIncome) const
{
    return amount + carry + (includeIncome ? income : 0) - deduct - payout;
}

BudgetPeriod BudgetStatistics::dateRange(qint64 type, const QDateTime &date, int startDay)
{
    const QDateTime day = roundDate(date);
    switch (type) {
    case 1: {
        const QDateTime first = roundDate(QDate(day.date().year(), 1, 1));
        return {first, DateTimeUtils::addYears(first, 1)};
    }
    case 2:
        return {DateTimeUtils::copyWith(day, std::nullopt, std::nullopt, startDay),
                DateTimeUtils::copyWith(day, std::nullopt, day.date().month() + 1, startDay)};
    case 3:
        return {day, DateTimeUtils::addDays(day, 7)};
    default:
        return {};
    }
}

QList<BudgetBean> BudgetStatistics::budgetsInRange(const BudgetBean &budget, const QDateTime &from, const QDateTime &to)
{
    if (!isPeriodKind(budget.type))
        return {};
    return dbInstance().dao<BudgetDao>().budgetsOfTidInRange(budget.bid, budget.type, budget.tid,
                                                             from.toMSecsSinceEpoch(), to.toMSecsSinceEpoch());
}

std::unique_ptr<WatchedQuery<BudgetStatistics>>
BudgetStatistics::statisticsStream(const BudgetBean &budget, const BudgetSetting &setting, bool allowSharedCarry)
{
    return watchBills([budget, setting, allowSharedCarry] { return figuresOf(budget, setting, allowSharedCarry); });
}

BudgetStatistics BudgetStatistics::figures(const BudgetBean &budget, const BudgetSetting &setting,
                                           bool allowSharedCarry)
{
    return figuresOf(budget, setting, allowSharedCarry);
}

QList<BudgetStatistics> BudgetStatistics::figures(const QList<BudgetBean> &budgets, const BudgetSetting &setting,
                                                  bool allowSharedCarry)
{
    QList<BudgetStatistics> figures(budgets.size());
    // Budgets of one book, kind and period share the statement over their
    // bills.
    std::map<std::tuple<qint64, qint64, qint64>, QList<qsizetype>> shared;
    QList<std::tuple<qint64, qint64, qint64>> order;
    for (qsizetype index = 0; index < budgets.size(); ++index) {
        const BudgetBean &budget = budgets.at(index);
        if (!isPeriodKind(budget.type) || !budget.date) {
            figures[index] = figuresOf(budget, setting, allowSharedCarry);
            continue;
        }
        const std::tuple<qint64, qint64, qint64> key {budget.bid, budget.type, budget.date->toMSecsSinceEpoch()};
        if (!shared.contains(key))
            order.append(key);
        shared[key].append(index);
    }
    for (const auto &key : order)
        sharedFigures(budgets, shared.at(key), setting, allowSharedCarry, figures);
    return figures;
}

std::unique_ptr<WatchedQuery<BudgetStatistics>>
BudgetStatistics::memberStatisticsStream(const BudgetBean &budget, qint64 memberId, const BudgetPeriod &period)
{
    IncomeQuery query;
    query.where.bids = {budget.bid};
    query.where.memberIds = {memberId};
    query.where.income = 2;
    query.where.begin = period.start;
    query.where.end = period.end;
    query.groupEnable = false;
    const double amount = budget.amount;
    return watchBills([query, amount] {
        BudgetStatistics figures;
        figures.amount = amount;
        const QList<SQLIncomeBean> rows = BillController::instance().queryIncome(query);
        if (!rows.isEmpty())
            figures.payout = rows.first().payout;
        return figures;
    });
}
