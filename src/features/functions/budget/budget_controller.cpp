/*
 * Holds the book, the budget kind and the date whose period is shown, as observables that budget
 * pages share. Kind 1 steps by year, 2 by month and 3 by week, while 0 has no period. Changing
 * kind or book sets a new date first where one is needed, so that listeners of the second change
 * already read the right period.
 */
#include "features/functions/budget/budget_controller.h"

#include "common/clock.h"
#include "common/date_time_utils.h"
#include "platform/key_value_store.h"

#include <nlohmann/json.hpp>

namespace {

const QString kStorageBudgetMangerTab = QStringLiteral("kStorageBudgetMangerTab");

// Takes the bid as an argument because callers need the start day of a book that the `bid` member
// may not hold yet.
int startDayOf(qint64 bid)
{
    return BudgetManager(false, bid, 0).book().startDay();
}

} // namespace

BudgetController::BudgetController(bool toPeriodStart, qint64 bid, qint64 type, const std::optional<QDateTime> &date,
                                   QObject *parent)
    : QObject(parent)
    , bid(bid)
    , type(type)
{
    const QDateTime when = date.value_or(Clock::now());
    // `this->` is needed since the parameter hides the member. Without toPeriodStart the date is
    // kept exactly as given.
    this->date.set(toPeriodStart ? convertToBudgetDBDate(type, when, startDayOf(bid)) : when);
}

BillBookBean BudgetController::book() const
{
    return rows().book();
}

// Built from the values of the moment, so ask again after a change.
BudgetManager BudgetController::rows() const
{
    return BudgetManager(false, bid.get(), type.get(), date.get());
}

QString BudgetController::dateDescription() const
{
    if (type.get() == 0)
        return {};
    return budgetDateDesc(type.get(), date.get(), book().startDay());
}

std::optional<QDateTime> BudgetController::periodOrNone() const
{
    if (type.get() == 0)
        return std::nullopt;
    return date.get();
}

// Compares days only, ignoring the time; kind 0 is always current.
bool BudgetController::isCurrentPeriod() const
{
    return type.get() == 0
        || convertToBudgetDBDate(type.get(), Clock::now(), book().startDay()).date() == date.get().date();
}

void BudgetController::onNextDate(bool forward)
{
    const int step = forward ? 1 : -1;
    const QDateTime current = date.get();
    switch (type.get()) {
    case 3:
        date.set(DateTimeUtils::addDays(current, 7 * step));
        break;
    case 2:
        date.set(DateTimeUtils::addMonths(current, step));
        break;
    case 1:
        // Lands on 1 January whatever day was shown, while a week step keeps the weekday: 6 May
        // back one week is 29 April.
        date.set(roundDate(QDate(current.date().year() + step, 1, 1)));
        break;
    default:
        break;
    }
}

// Always jumps to the period containing now, not to the one shown before.
void BudgetController::onBudgetTypeChanged(qint64 newType)
{
    if (newType < 0 || newType > 3)
        return;
    const QDateTime key = convertToBudgetDBDate(newType, Clock::now(), startDayOf(bid.get()));
    // The date first: listeners of the kind read the new period.
    date.set(key);
    type.set(newType);
    KeyValueStore::instance().write(kStorageBudgetMangerTab, static_cast<int>(newType));
}

void BudgetController::onBookChanged(qint64 newBid)
{
    // Only the monthly kind is moved to the new book's current period; the others keep their date.
    if (type.get() == 2)
        date.set(convertToBudgetDBDate(2, Clock::now(), startDayOf(newBid)));
    bid.set(newBid);
}

qint64 BudgetController::storedType()
{
    const KeyValueStore::Json stored = KeyValueStore::instance().read(kStorageBudgetMangerTab);
    if (stored.is_number_integer()) {
        const qint64 value = stored.get<qint64>();
        if (value >= 0 && value <= 3)
            return value;
    }
    // A missing, non-integer or out-of-range value falls back to the monthly kind.
    return 2;
}
