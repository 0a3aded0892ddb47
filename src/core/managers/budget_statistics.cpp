#include "core/managers/budget_statistics.h"

#include "common/clock.h"
#include "common/date_time_utils.h"
#include "common/file_logger.h"
#include "core/beans/sql_income_bean.h"
#include "core/db/app_database.h"
#include "core/db/change_stream.h"
#include "core/db/daos/budget_dao.h"
#include "core/db/db.h"
#include "core/managers/bill_controller.h"
#include "core/managers/book_manager.h"
#include "core/managers/budget_manager.h"
#include "core/managers/kv_manager.h"

#include <QHash>

#include <nlohmann/json.hpp>

#include <algorithm>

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

// What each earlier period since the options' start `firstKey` leaves over
// (or overspends), carried through to the budget's own period, whose
// figures close the walk.
BudgetStatistics carryOverWalk(const BudgetBean &budget, const BudgetSetting &setting, const BudgetPeriod &period,
                               const QDateTime &firstKey, int startDay)
{
    const qint64 type = budget.type;
    const QDateTime endKey = convertToBudgetDBDate(type, *period.end, startDay);
    const QString currentLabel = labelOf(type, convertToBudgetDBDate(type, *period.start, startDay));

    IncomeQuery query = budgetBillsQuery(budget);
    query.where.begin = type == 2 && startDay > 1
        ? DateTimeUtils::copyWith(firstKey, std::nullopt, std::nullopt, startDay)
        : firstKey;
    query.where.end = period.end;
    query.groupEnable = true;
    query.group = groupOf(type);
    query.startDay = startDay;

    QHash<QString, SQLIncomeBean> totals;
    for (const SQLIncomeBean &row : BillController::instance().queryIncome(query)) {
        QString label = row.date;
        if (type == 3) {
            // Days add up into the week of their Monday.
            const QDate day = QDate::fromString(row.date, dateFormat(GroupUnit::day));
            label = labelOf(type, mondayOfDate(roundDate(day)));
        }
        SQLIncomeBean &sum = totals[label];
        sum.income += row.income;
        sum.payout += row.payout;
        sum.count += row.count;
    }
    const QList<BudgetBean> rows = BudgetStatistics::budgetsInRange(budget, firstKey, endKey);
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

BudgetStatistics figuresOf(const BudgetBean &budget, const BudgetSetting &setting, bool allowSharedCarry)
{
    if (!isPeriodKind(budget.type) || !budget.date)
        return plainFigures(budget.amount, BillController::instance().queryIncome(budgetBillsQuery(budget)));

    const BillBookBean book = BookManager::instance().bookOf(budget.bid);
    const int startDay = book.startDay();
    const BudgetPeriod period = BudgetStatistics::dateRange(budget.type, *budget.date, startDay);
    const QDateTime firstKey = convertToBudgetDBDate(budget.type, setting.start, startDay);
    const bool walks
        = (allowSharedCarry || !book.isShare()) && (setting.carry || setting.deduct) && *period.start > firstKey;
    if (!walks)
        return plainPeriod(budget, period);
    return carryOverWalk(budget, setting, period, firstKey, startDay);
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
