#pragma once

#include "core/beans/profile/bill_setting.h"
#include "core/controllers/page_controller_registry.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The heat-map bounds of a month, overwritten on every delivery of the
// month's per-day rows. "Payout" is expense; "balance" is income minus
// expense.
struct IncomeRange
{
    double minPayout = 0;
    double maxPayout = 0;
    double minIncome = 0;
    double maxIncome = 0;
    double minBalance = 0;
    double maxBalance = 0;

    // The ranges of a month's rows (incomes, payouts and balances, one value
    // per day with bills), each without its outliers.
    static IncomeRange fromDays(const QList<double> &incomes, const QList<double> &payouts);

    bool operator==(const IncomeRange &) const = default;
};

// The opacity of a day's tint: `kind` 1 income, 2 expense, 0 balance. Days
// inside the month's range get 0.15 to 0.6 by their place in it, a day above
// it 0.8, a day below it about 0.1; at most 0.8, and 0 for a zero figure.
double getAlphaWithAmount(int kind, const IncomeRange &range, double amount);

// The calendar's page controller, registered under its type while a
// calendar is shown. It keeps nothing of its own: every answer reads the
// current profile, so all calendars agree.
class AppCalendarController : public PageController
{
    Q_OBJECT
public:
    using PageController::PageController;

    // The first day of the week of calendars, 1 Monday ... 7 Sunday, from the
    // profile's bill setting; a stored value outside that reads as Sunday.
    int startingDayOfWeek() const;
    // The same number, as the week selector shows it.
    int weekdayNumber() const { return startingDayOfWeek(); }
    // The grid's row height in a window `windowWidth` wide.
    double rowHeight(double windowWidth) const;
    // The calendar data mode; non-zero cells show one figure.
    int hotMap() const;
    // The data mode as the selector shows it, always 0 to 3.
    int hotMapValueName() const;
    // The translated short title of a weekday (1 Monday ... 7 Sunday).
    static QString weekdayShortTitle(int day);
    // The weekdays (1 Monday ... 7 Sunday) of the weekday row, left to right.
    QList<int> weekdayRow() const;

    // A choice equal to the current setting changes nothing; another one is
    // written into the profile and its upload started without waiting.
    void onHotMapTap(std::optional<int> mode);
    void onCalendarFormatTap(std::optional<CalendarFormat> format);
    void onStartingDayOfWeekTap(std::optional<int> day);
    void setLunar(bool on);
    void setHeatMap(bool on);

private:
    template<class Change> void changeBillSetting(Change change);
};

// The calendar's date steps, on calendar dates.
namespace CalendarDays {

// `day` moved by `delta` months; a day the target month lacks becomes that
// month's last day (31 January + 1 is 29 February in a leap year).
QDate addMonthsClamped(const QDate &day, int delta);
// The first instant of the month of `day` and of the month after: the
// month's half-open range.
QDateTime monthBegin(const QDate &day);
QDateTime nextMonthBegin(const QDate &day);
// The whole calendar days of the month of `focused` that the daily average
// divides by: all of them for a past month, the days up to today (today
// included) for the current month, 0 for a month after `today`.
int averageDayCount(const QDate &focused, const QDate &today);

} // namespace CalendarDays
