/*
 * Finds, fills and saves the budget rows of one book and kind, and keeps parent category and book
 * amounts in step with the category amounts below them. A period is found by an exact stored date,
 * which convertToBudgetDBDate derives, while the total kind has rows with a NULL date. Opening a
 * live query for a dated kind first tries to fill an empty current period, guarded by a
 * process-wide table of period keys. A saved category budget is written first, then summed into
 * its parent, then into the book budget, and either step may wait for the user's answer. The free
 * functions at the end compute category totals and the labels for periods.
 */
#include "core/managers/budget_manager.h"

#include "common/clock.h"
#include "common/confirm_dialog.h"
#include "common/date_time_utils.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/db/app_database.h"
#include "core/db/change_stream.h"
#include "core/db/daos/budget_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"

#include <QHash>
#include <QMap>

#include <algorithm>

namespace {

// Periods whose automatic creation was examined or begun in this run, shared
// by every manager: several cards open the same period at once, and only the
// first may copy rows into it.
QHash<QString, bool> &creatingStates()
{
    // Only true is ever stored; a missing key reads as false, so removing a key allows another
    // attempt. The table has no lock and must be used from one thread.
    static QHash<QString, bool> states;
    return states;
}

// Book 5, month kind, 1 March 2024 with prefix "all_" gives "all_5-2-2024-03-01". The prefix keeps
// the book budget and the category budgets of one period apart, as each is filled on its own.
QString creatingKey(const QString &prefix, qint64 bid, qint64 type, const QDateTime &date)
{
    return prefix + QString::number(bid) + QLatin1Char('-') + QString::number(type) + QLatin1Char('-')
        + date.date().toString(Qt::ISODate);
}

// Fetched anew on each call, because the database can be closed and reopened while managers live
// on.
BudgetDao &budgetDao()
{
    return dbInstance().dao<BudgetDao>();
}

// The database is being closed for a file replace: its connection is going,
// and the reopen reloads every page anyway.
bool isBudgetDatabaseClosing()
{
    return dbInstance().changeListener().isClosed();
}

// The condition on the period column, its value appended to `args`.
QString dateCondition(const std::optional<QDateTime> &date, SqlArgs &args)
{
    if (!date)
        return QStringLiteral("date is NULL");
    // The placeholder takes its number from the list's size after the append, so the values for
    // the earlier placeholders must already be in `args`. With book, kind and category there, the
    // date becomes ?4. The NULL case above adds no value, since in SQL "date = NULL" matches no
    // row.
    args.append(date->toMSecsSinceEpoch());
    return QStringLiteral("date = ?%1").arg(args.size());
}

// The condition is spliced in before LIMIT, so it may end with its own ORDER BY, as
// createPeriodIfNeed uses it. Without one, which of several matching rows comes back is left to
// the database.
std::optional<BudgetBean> firstBudget(const QString &condition, const SqlArgs &args)
{
    return budgetDao().queryAdapter().query(QStringLiteral("SELECT * FROM budget WHERE ") + condition
                                                + QStringLiteral(" LIMIT 1"),
                                            args, &BudgetDao::fromRow);
}

QList<BudgetBean> budgetsWhere(const QString &condition, const SqlArgs &args)
{
    return budgetDao().queryAdapter().queryList(QStringLiteral("SELECT * FROM budget WHERE ") + condition, args,
                                                &BudgetDao::fromRow);
}

// The copy of an earlier period's row for the period starting at `date`.
BudgetBean copyIntoPeriod(BudgetBean budget, const QDateTime &date, const QDateTime &now)
{
    // Without an id the copy is inserted as a new row. If it kept the id, saveRow would rewrite
    // the source row and so move the earlier period's budget instead of copying it.
    budget.budgetId.reset();
    budget.date = date;
    budget.updateTime = now;
    budget.createTime = now;
    return budget;
}

// The message is taken by value because the coroutine is suspended while the dialog is open, and a
// reference could outlive the caller's string.
QCoro::Task<bool> askToLower(QString message)
{
    const std::optional<bool> answer
        = co_await showConfirmDialog(translate(QStringLiteral("温馨提示")), translate(message),
                                     translate(QStringLiteral("是")), translate(QStringLiteral("否")));
    // A dialog that yields no answer counts as a no, so the larger amount stays.
    co_return answer.value_or(false);
}

} // namespace

BudgetManager::BudgetManager(bool current, qint64 bid, qint64 type, const std::optional<QDateTime> &date)
    : bid_(bid)
    , type_(type)
{
    // A given date is kept as it is, not turned into a period key. The lookups compare exact
    // milliseconds, so for the dated kinds the caller has to pass a stored key to find its rows.
    date_ = current ? convertToBudgetDBDate(type, Clock::now(), book().startDay()) : date.value_or(Clock::now());
}

// Looked up on each call and not kept, so that the month start day used for the current period is
// the one the book manager holds now.
BillBookBean BudgetManager::book() const
{
    return BookManager::instance().bookOf(bid_);
}

void BudgetManager::clearCreatingStatesForTest()
{
    creatingStates().clear();
}

// For the total kind date_ still holds some moment, but its rows are stored without a date.
// Lookups of the manager's own period go through here so that this moment does not end up in the
// condition.
std::optional<QDateTime> BudgetManager::periodOrNone() const
{
    if (type_ == 0)
        return std::nullopt;
    return date_;
}

std::optional<BudgetBean> BudgetManager::getBookBudget(const std::optional<QDateTime> &date) const
{
    if (isBudgetDatabaseClosing())
        return std::nullopt;
    SqlArgs args {bid_, type_};
    const QString period = dateCondition(date, args);
    return firstBudget(QStringLiteral("bid = ?1 AND type = ?2 AND tid is NULL AND ") + period, args);
}

// Looks for the category's own row alone; the rows of its sub-categories are not considered.
std::optional<BudgetBean> BudgetManager::getBookTypeBudget(qint64 tid, const std::optional<QDateTime> &date) const
{
    if (isBudgetDatabaseClosing())
        return std::nullopt;
    SqlArgs args {bid_, type_, tid};
    const QString period = dateCondition(date, args);
    return firstBudget(QStringLiteral("bid = ?1 AND type = ?2 AND tid = ?3 AND ") + period, args);
}

QList<BudgetBean> BudgetManager::getBookTypeBudgets(const std::optional<QDateTime> &date) const
{
    if (isBudgetDatabaseClosing())
        return {};
    SqlArgs args {bid_, type_};
    const QString period = dateCondition(date, args);
    return budgetsWhere(QStringLiteral("bid = ?1 AND type = ?2 AND tid is not NULL AND ") + period, args);
}

QList<BudgetBean> BudgetManager::getBookTypeBudgetsOfFatherTid(const std::optional<QDateTime> &date,
                                                               qint64 fatherTid) const
{
    if (isBudgetDatabaseClosing())
        return {};
    QStringList tids;
    // The sub-categories come from the type manager, since a budget row holds just its own
    // category id. The ids are integers, so joining them into the SQL text needs no quoting.
    for (const BillTypeBean &type : BillTypeManager::instance().subTypesOf(fatherTid)) {
        if (type.tid)
            tids.append(QString::number(*type.tid));
    }
    if (tids.isEmpty())
        return {};
    SqlArgs args {bid_, type_};
    const QString period = dateCondition(date, args);
    return budgetsWhere(QStringLiteral("bid = ?1 AND type = ?2 AND ") + period + QStringLiteral(" AND tid IN (")
                            + tids.join(QLatin1Char(',')) + QLatin1Char(')'),
                        args);
}

std::optional<BudgetBean> BudgetManager::getCurrentBookBudget() const
{
    return getBookBudget(periodOrNone());
}

std::optional<BudgetBean> BudgetManager::getCurrentBookTypeBudget(qint64 tid) const
{
    return getBookTypeBudget(tid, periodOrNone());
}

std::unique_ptr<WatchedQuery<std::optional<BudgetBean>>> BudgetManager::bookBudget() const
{
    BudgetDao &dao = budgetDao();
    if (type_ == 0)
        return dao.bookTotalBudgetStream(bid_, 0);
    // Filling comes before the query is made, so that its first answer can already hold the copied
    // row.
    createBookBudgetIfNeed(date_);
    return dao.bookBudgetStream(bid_, type_, date_.toMSecsSinceEpoch());
}

std::unique_ptr<WatchedQuery<std::optional<BudgetBean>>> BudgetManager::bookTypeBudget(qint64 tid) const
{
    BudgetDao &dao = budgetDao();
    if (type_ == 0)
        return dao.bookTotalTypeBudgetStream(bid_, 0, tid);
    // One category's card fills the whole set of category budgets, not just its own. A single
    // copied category would make the period count as filled and keep the others from being copied.
    createBookTypeBudgetsIfNeed(date_);
    return dao.bookTypeBudgetStream(bid_, type_, tid, date_.toMSecsSinceEpoch());
}

std::unique_ptr<WatchedQuery<QList<BudgetBean>>> BudgetManager::typeBudgets() const
{
    BudgetDao &dao = budgetDao();
    if (type_ == 0)
        return dao.bookTypeTotalBudgetsStream(bid_, 0);
    createBookTypeBudgetsIfNeed(date_);
    return dao.bookTypeBudgetsStream(bid_, type_, date_.toMSecsSinceEpoch());
}

QList<BudgetBean> BudgetManager::allBudgets() const
{
    if (isBudgetDatabaseClosing())
        return {};
    return budgetDao().budgetsOfType(bid_, type_);
}

bool BudgetManager::isBookBudgetExist(const std::optional<QDateTime> &date) const
{
    return getBookBudget(date).has_value();
}

bool BudgetManager::isBookTypeBudgetsExist(const std::optional<QDateTime> &date) const
{
    return !getBookTypeBudgets(date).isEmpty();
}

// A sum follows the deletion only if it matched its parts beforehand. With sub-category budgets of
// 300 and 200 under a parent of 500, deleting the 200 leaves the parent at 300; a parent of 600
// was set apart from its parts and stays 600.
void BudgetManager::deleteBudget(const BudgetBean &budget) const
{
    BudgetDao &dao = budgetDao();
    // A row without a category is the book budget itself, which has no sum above it to adjust.
    if (!budget.tid) {
        dao.deleteFn(budget);
        return;
    }
    const qint64 father = BillTypeManager::instance().typeOfTid(*budget.tid).fatherTid.value_or(0);
    std::optional<BudgetBean> parent;
    if (father > 0) {
        parent = getBookTypeBudget(father, budget.date);
        // Both comparisons have to run before the row is deleted, while the sums still include its
        // amount. An emptied optional means that the row is left alone below.
        if (parent && !NumExtension::isZero(parent->amount - calcuateFatherTypeBudgetTotalFromBillType(father, budget.date)))
            parent.reset();
    }
    std::optional<BudgetBean> book = getBookBudget(budget.date);
    if (book && !NumExtension::isZero(book->amount - calcuateBudgetTotalFromBillType(budget.date)))
        book.reset();
    // The deletion and the reduced amounts belong together: one without the other would leave a
    // sum that no longer matches its parts, and later deletions would then stop adjusting it.
    dbInstance().database().transaction([&] {
        dao.deleteFn(budget);
        if (parent) {
            parent->amount -= budget.amount;
            if (NumExtension::isZero(parent->amount))
                dao.deleteFn(*parent);
            else
                saveRow(*parent);
        }
        if (book) {
            book->amount -= budget.amount;
            // Sums of doubles drift: what is within the tolerance of 0 is 0.
            if (NumExtension::isZero(book->amount))
                book->amount = 0;
            saveRow(*book);
        }
    });
}

void BudgetManager::updateBudgets(const QList<BudgetBean> &budgets) const
{
    if (budgets.isEmpty())
        return;
    dbInstance().database().transaction([&] { budgetDao().updatesFn(budgets); });
}

void BudgetManager::copyBudgets(const QDateTime &source) const
{
    if (type_ == 0)
        return;
    // The source is read before the DELETE below. If `source` is the manager's own period, its
    // rows are thus already in memory when they are removed and come back as copies.
    const std::optional<BudgetBean> sourceBook = getBookBudget(source);
    const QList<BudgetBean> sourceTypes = getBookTypeBudgets(source);
    const QDateTime now = Clock::now();
    dbInstance().database().transaction([&] {
        // This also runs when the source has no rows, which leaves the manager's period empty.
        budgetDao().queryAdapter().execute(
            QStringLiteral("DELETE FROM budget WHERE bid = ?1 AND type = ?2 AND date = ?3"),
            {bid_, type_, date_.toMSecsSinceEpoch()});
        if (sourceBook)
            saveRow(copyIntoPeriod(*sourceBook, date_, now));
        QList<BudgetBean> copies;
        for (const BudgetBean &budget : sourceTypes)
            copies.append(copyIntoPeriod(budget, date_, now));
        if (!copies.isEmpty())
            budgetDao().insertsFn(copies);
    });
}

void BudgetManager::deleteBudgets() const
{
    // Only this book's: the sheet that asks names one book's budgets.
    budgetDao().queryAdapter().execute(QStringLiteral("DELETE FROM budget WHERE bid = ?1 AND type = ?2"),
                                       {bid_, type_});
}

void BudgetManager::deleteCurrentBudgets() const
{
    // Rows of the total kind have a NULL date, which "date = ?3" would not match, so they need
    // their own statement.
    if (type_ == 0) {
        budgetDao().queryAdapter().execute(
            QStringLiteral("DELETE FROM budget WHERE bid = ?1 AND type = ?2 AND date is NULL"), {bid_, type_});
        return;
    }
    budgetDao().queryAdapter().execute(QStringLiteral("DELETE FROM budget WHERE bid = ?1 AND type = ?2 AND date = ?3"),
                                       {bid_, type_, date_.toMSecsSinceEpoch()});
}

// Compares period keys, not the calendar: with start day 25, on 10 April the current month period
// is the one keyed 1 March.
bool BudgetManager::isCurrentPeriod(const QDateTime &date) const
{
    return date.date() == convertToBudgetDBDate(type_, Clock::now(), book().startDay()).date();
}

void BudgetManager::createBookBudgetIfNeed(const QDateTime &date) const
{
    createPeriodIfNeed(false, date);
}

void BudgetManager::createBookTypeBudgetsIfNeed(const QDateTime &date) const
{
    createPeriodIfNeed(true, date);
}

// The outcome is kept per period and set: rows found or copied leave the mark in place, while a
// missing source or an exception removes it, so that a later opening tries again.
void BudgetManager::createPeriodIfNeed(bool categories, const QDateTime &date) const
{
    QHash<QString, bool> &states = creatingStates();
    const QString key = creatingKey(categories ? QStringLiteral("type_") : QStringLiteral("all_"), bid_, type_, date);
    // The test and the mark follow each other without a wait, so of several
    // cards opening the period at once only the first copies.
    try {
        // The lookups answer empty while the database is closing, which would look like a period
        // without rows. Testing for closing first keeps that from starting a copy.
        const bool exists
            = isBudgetDatabaseClosing() || (categories ? !getBookTypeBudgets(date).isEmpty() : getBookBudget(date).has_value());
        if (exists) {
            states.insert(key, true);
            return;
        }
        // A marked period is not filled again, so budgets the user deletes do not come back in the
        // same run. Past and future periods stay empty when they are opened.
        if (states.value(key) || !isCurrentPeriod(date))
            return;
        states.insert(key, true);
        // The latest row is the one updated last, with the higher id deciding a tie, and not the
        // one with the latest period. If February's budget was edited after March's, April is
        // filled from February.
        const std::optional<BudgetBean> latest
            = firstBudget(QStringLiteral("bid = ?1 AND type = ?2 AND tid is ")
                              + (categories ? QStringLiteral("not NULL") : QStringLiteral("NULL"))
                              + QStringLiteral(" AND date is not NULL ORDER BY updateTime DESC, budgetId DESC"),
                          {bid_, type_});
        if (latest && latest->budgetId) {
            const QDateTime now = Clock::now();
            if (!categories) {
                saveRow(copyIntoPeriod(*latest, date, now));
                return;
            }
            // The row found above only tells which period to take; all category rows of that
            // period are then copied.
            QList<BudgetBean> copies;
            for (const BudgetBean &budget : getBookTypeBudgets(latest->date))
                copies.append(copyIntoPeriod(budget, date, now));
            // Copied as they were: their sums were settled in their own period.
            budgetDao().insertsFn(copies);
            return;
        }
    } catch (const std::exception &error) {
        // The live query still answers; a later look may try again.
        logError(QStringLiteral("create budgets of the current period"), error);
    }
    states.remove(key);
}

// Writes one row without touching any sums. A budget with an id is updated directly; one without
// takes over the id of the row already stored for its category and period, so that saving again
// does not add a second row.
BudgetBean BudgetManager::saveRow(BudgetBean budget) const
{
    if (!budget.budgetId) {
        const std::optional<BudgetBean> replaced
            = budget.tid ? getBookTypeBudget(*budget.tid, budget.date) : getBookBudget(budget.date);
        if (replaced) {
            budget.budgetId = replaced->budgetId;
            // The row keeps the day it was first made.
            if (!budget.createTime)
                budget.createTime = replaced->createTime;
        }
    }
    BudgetDao &dao = budgetDao();
    const QDateTime now = Clock::now();
    budget.updateTime = now;
    // Still no id means that no stored row was found. The creation time is then set to now,
    // whatever the caller passed.
    if (!budget.budgetId) {
        budget.createTime = now;
        budget.budgetId = dao.insertFn(budget);
    } else {
        dao.updateFn(budget);
    }
    return budget;
}

QCoro::Task<BudgetBean> BudgetManager::createOrUpdateBudget(BudgetBean budget, bool onSelf) const
{
    // The rows of another book or kind would be looked up and summed in the
    // wrong place.
    if (budget.bid != bid_ || budget.type != type_)
        throw ArgumentError(QStringLiteral("The budget belongs to book %1, kind %2, not to book %3, kind %4")
                                .arg(budget.bid)
                                .arg(budget.type)
                                .arg(bid_)
                                .arg(type_));
    // The page that made this manager may close while a question is open.
    const BudgetManager self = *this;
    // The row is stored before any question is asked, so a no leaves the new category amount in
    // place and only keeps the sum above it.
    budget = self.saveRow(std::move(budget));
    // The two steps below save their sums with `onSelf` true, which ends here and keeps a sum from
    // setting off another round of summing.
    if (!budget.tid || onSelf)
        co_return budget;
    // The parent goes first because the book total counts the larger of a parent's own amount and
    // its sub-categories' sum. With a parent of 800 over parts of 600, the total is 800 until the
    // parent is lowered, and 600 after.
    co_await self.sumUpIntoFather(budget);
    co_await self.sumUpIntoBook(budget);
    co_return budget;
}

QCoro::Task<> BudgetManager::sumUpIntoFather(const BudgetBean &budget) const
{
    const qint64 father = BillTypeManager::instance().typeOfTid(*budget.tid).fatherTid.value_or(0);
    if (father < 1)
        co_return;
    std::optional<BudgetBean> parent = getBookTypeBudget(father, budget.date);
    const double sum = calcuateFatherTypeBudgetTotalFromBillType(father, budget.date);
    bool update = false;
    // The row just saved is counted too: a first sub-category budget of 200 creates nothing, and a
    // second of 300 creates a parent of 500.
    if (!parent) {
        // A single sub-category budget does not make its parent a budget.
        if (getBookTypeBudgetsOfFatherTid(budget.date, father).size() >= 2) {
            parent = BudgetBean {.type = budget.type, .bid = budget.bid, .tid = father, .date = budget.date};
            // Raising needs no question: a parent of 500 over parts of 600 becomes 600 at once.
            // The tolerance test keeps rounding differences between doubles from causing a write
            // or a question.
            update = true;
        }
    } else if (parent->amount < sum && !NumExtension::isZero(parent->amount - sum)) {
        update = true;
    } else if (parent->amount > sum && !NumExtension::isZero(parent->amount - sum)) {
        update = co_await askToLower(QStringLiteral("是否更新一级分类预算为二级分类预算的总和"));
    }
    if (!update)
        co_return;
    // Summed again because the rows may have changed while the question was open. This also gives
    // a newly made parent its amount, which was not set above.
    parent->amount = calcuateFatherTypeBudgetTotalFromBillType(father, budget.date);
    // A parent does not stay at 0: a stored row is deleted and a new one is not written.
    if (NumExtension::isZero(parent->amount)) {
        if (parent->budgetId)
            budgetDao().deleteFn(*parent);
        co_return;
    }
    co_await createOrUpdateBudget(*parent, true);
}

QCoro::Task<> BudgetManager::sumUpIntoBook(const BudgetBean &budget) const
{
    std::optional<BudgetBean> book = getBookBudget(budget.date);
    const double total = calcuateBudgetTotalFromBillType(budget.date);
    // Unlike a parent category, the book budget is created from a single category budget and
    // without a question.
    if (!book) {
        book = BudgetBean {.type = budget.type, .bid = budget.bid, .amount = total, .date = budget.date};
    } else {
        if (NumExtension::isZero(book->amount - total))
            co_return;
        // Only lowering asks. Against a category total of 700, a book budget of 500 becomes 700 at
        // once, while one of 900 becomes 700 after a yes and otherwise stays 900.
        if (book->amount > total) {
            const bool lower = co_await askToLower(QStringLiteral("是否更新总预算为分类预算的总和"));
            if (!lower)
                co_return;
        }
        book->amount = total;
    }
    co_await createOrUpdateBudget(*book, true);
}

double BudgetManager::calcuateBudgetTotalFromBillType(const std::optional<QDateTime> &date) const
{
    return categoryBudgetTotal(getBookTypeBudgets(date));
}

// For example, a category with its own 500 and sub-categories of 300 and 400 counts 700, one with
// 200 and no sub-categories counts 200, and a sub-category of 100 whose parent has no row counts
// 100, which makes 1000.
double categoryBudgetTotal(const QList<BudgetBean> &budgets)
{
    const BillTypeManager &types = BillTypeManager::instance();
    QMap<qint64, double> ownAmounts;
    QMap<qint64, double> subSums;
    for (const BudgetBean &budget : budgets) {
        if (!budget.tid)
            continue;
        const std::optional<BillTypeBean> type = types.typeOf(*budget.tid);
        if (!type)
            continue;
        const qint64 father = type->fatherTid.value_or(0);
        if (father > 0)
            subSums[father] += budget.amount;
        else
            ownAmounts.insert(*budget.tid, budget.amount);
    }
    double total = 0;
    for (auto own = ownAmounts.cbegin(); own != ownAmounts.cend(); ++own)
        total += std::max(own.value(), subSums.value(own.key(), 0));
    // This pass takes only parents without a row of their own; the sums of the others already went
    // into the comparison above and would count twice.
    for (auto sub = subSums.cbegin(); sub != subSums.cend(); ++sub) {
        if (!ownAmounts.contains(sub.key()))
            total += sub.value();
    }
    return total;
}

double BudgetManager::calcuateFatherTypeBudgetTotalFromBillType(qint64 fatherTid,
                                                                const std::optional<QDateTime> &date) const
{
    const BillTypeManager &types = BillTypeManager::instance();
    double sum = 0;
    for (const BudgetBean &budget : getBookTypeBudgets(date)) {
        // The category id can be read without a test because getBookTypeBudgets selects only rows
        // that have one.
        const std::optional<BillTypeBean> type = types.typeOf(*budget.tid);
        if (type && type->fatherTid == fatherTid)
            sum += budget.amount;
    }
    return sum;
}

// Rows are found by comparing this value exactly, so a change to how a key is derived would cut
// existing rows off from their periods.
QDateTime convertToBudgetDBDate(qint64 type, const QDateTime &date, int startDay)
{
    const QDate day = date.date();
    switch (type) {
    case 1:
        return roundDate(QDate(day.year(), 1, 1));
    case 2: {
        const QDate first(day.year(), day.month(), 1);
        // With start day 25, 25 April gives 1 April, 10 April gives 1 March, and 10 January 2024
        // gives 1 December 2023. With a start day of 0 or 1, no day falls into the month before.
        return roundDate(day.day() < startDay ? first.addMonths(-1) : first);
    }
    case 3:
        return mondayOfDate(date);
    default:
        return date;
    }
}

QString budgetTitle(qint64 type)
{
    static const char16_t *const words[] = {u"总", u"年", u"月", u"周"};
    // A kind outside 0 to 3 takes the total's word instead of reading past the array.
    const char16_t *word = type >= 0 && type <= 3 ? words[type] : words[0];
    return translateArgs(QStringLiteral("%s预算"), {translate(QString::fromUtf16(word))});
}

namespace {

// The first and last day of the period starting at `date`, as the budget
// cards' time choices reckon it for that start day.
std::pair<QDate, QDate> periodDays(qint64 type, const QDateTime &date, int startDay)
{
    if (type == 3) {
        const QDate monday = mondayOfDate(date).date();
        return {monday, monday.addDays(6)};
    }
    // The key is the 1st of a month, so the start day has to be put in to get the real first day.
    // The key 1 March 2024 with start day 25 gives 25 March, and the day before 25 April, 24
    // April, as the last.
    const QDateTime start = DateTimeUtils::copyWith(date, std::nullopt, std::nullopt, startDay);
    const QDateTime nextStart = DateTimeUtils::copyWith(date, std::nullopt, date.date().month() + 1, startDay);
    return {start.date(), nextStart.date().addDays(-1)};
}

// Numbers are not padded, so 5 March gives "3.5".
QString monthDay(const QDate &day)
{
    return QString::number(day.month()) + QLatin1Char('.') + QString::number(day.day());
}

} // namespace

// Gives an empty text without a date and for the total or an unknown kind. `year` affects only the
// labels that show a first and last day.
QString budgetDateDesc(qint64 type, const std::optional<QDateTime> &date, int startDay, bool year)
{
    if (!date || type < 1 || type > 3)
        return {};
    const QString language = currentDateTextContext().languageCode;
    if (type == 1)
        return formatDateSkeleton(date->date(), QStringLiteral("y"), language);
    // A start day below 2 makes the period a plain calendar month, so its name is enough; the year
    // is added when it is not the current one.
    if (type == 2 && startDay < 2) {
        const bool thisYear = date->date().year() == Clock::now().date().year();
        return formatDateSkeleton(date->date(), thisYear ? QStringLiteral("MMM") : QStringLiteral("yMMM"), language);
    }
    const auto [first, last] = periodDays(type, *date, startDay);
    if (year)
        return DateExt::dot(roundDate(first)) + QStringLiteral(" ~ ") + DateExt::dot(roundDate(last));
    return monthDay(first) + QStringLiteral(" ~ ") + monthDay(last);
}

// Only the kind is set on a blank budget, so the result does not depend on a stored row or on a
// book.
TimeParam budgetTimeParam(qint64 type)
{
    BudgetBean budget;
    budget.type = type;
    return budget.timeParam();
}
