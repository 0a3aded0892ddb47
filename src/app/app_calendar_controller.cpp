/*
 * Backs the calendar with heat-map opacities, layout values, its settings and month arithmetic.
 * IncomeRange condenses the days' totals into maxima and minima, and getAlphaWithAmount() places
 * one day's amount within them. The controller keeps no copy of the settings: getters read the
 * profile in DataCenter each time, and setters go through changeBillSetting(), which stores the
 * changed profile and starts a sync. CalendarDays holds pure date functions that depend on their
 * arguments and the local time zone.
 */
#include "app/app_calendar_controller.h"

#include "app/data_center.h"
#include "app/profile_sync.h"
#include "common/color_scale.h"
#include "common/translation_service.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kCalendarZero = 0.000001;

} // namespace

// The two lists are matched by index, one entry per day. Balances stop at the shorter list, while
// the income and payout ranges use their whole lists.
IncomeRange IncomeRange::fromDays(const QList<double> &incomes, const QList<double> &payouts)
{
    QList<double> incomeValues = incomes;
    QList<double> payoutValues = payouts;
    QList<double> balanceValues;
    for (qsizetype i = 0; i < std::min(incomes.size(), payouts.size()); ++i)
        balanceValues.append(incomes.at(i) - payouts.at(i));
    const QList<double> income = calculateMaxMin(incomeValues);
    const QList<double> payout = calculateMaxMin(payoutValues);
    const QList<double> balance = calculateMaxMin(balanceValues);
    IncomeRange range;
    range.maxIncome = income.at(0);
    range.minIncome = income.at(1);
    range.maxPayout = payout.at(0);
    range.minPayout = payout.at(1);
    range.maxBalance = balance.at(0);
    range.minBalance = balance.at(1);
    return range;
}

// Kind 1 is income, kind 2 payout, anything else balance. With incomes from 100 to 500, an amount
// of 300 gives 0.15 + 0.45 * 200 / 400 = 0.375; 600 gives 0.8 and 50 gives 0.1. Amounts within
// 0.000001 of zero get 0, no colour at all.
double getAlphaWithAmount(int kind, const IncomeRange &range, double amount)
{
    if (std::abs(amount) <= kCalendarZero)
        return 0;
    double alpha = 0;
    if (kind == 1 || kind == 2) {
        const double high = kind == 1 ? range.maxIncome : range.maxPayout;
        const double low = kind == 1 ? range.minIncome : range.minPayout;
        // A day below the kept range (a dropped bottom outlier) stays faint
        // even when the kept days all have one value.
        if (amount > high)
            alpha = 0.8;
        else if (amount < low)
            alpha = 0.15 - 0.05;
        else if (high == low && low > 0)
            alpha = 0.8;
        else
            alpha = 0.15 + 0.45 * (amount - low) / (high - low);
    } else if (amount >= 0) {
        // Balances scale from zero, not from the lowest day: 200 against a maximum of 400 gives
        // 0.375.
        alpha = 0.15 + 0.45 * std::abs(amount / range.maxBalance);
    } else if (-range.minBalance < 0) {
        // Here minBalance is above zero while the amount is negative, so the day lies below the
        // range and stays faint.
        alpha = 0.15;
    } else {
        alpha = 0.15 + 0.45 * std::abs(amount / -range.minBalance);
    }
    // A range of one value divides by zero: infinity, so the cap.
    if (std::isnan(alpha))
        return 0.8;
    // The NaN test must come before this: std::min(NaN, 0.8) would return NaN.
    return std::min(alpha, 0.8);
}

int AppCalendarController::startingDayOfWeek() const
{
    const int day = DataCenter::instance().profile().get().bill_setting.calendarStartDay;
    // 1 is Monday and 7 Sunday; a stored value outside that range reads as Sunday.
    return day >= 1 && day <= 7 ? day : 7;
}

double AppCalendarController::rowHeight(double windowWidth) const
{
    // A width of 724 gives cells of 100: the row is 60 high with a heat map, otherwise 80 - 10 =
    // 70. Without a heat map the result stays between 58 and 70.
    const double w = (windowWidth - 24) / 7;
    if (hotMap() != 0)
        return std::min(w, 60.0);
    return std::max(std::min(w, 80.0), 68.0) - 10;
}

int AppCalendarController::hotMap() const
{
    return DataCenter::instance().profile().get().bill_setting.showHotmap;
}

int AppCalendarController::hotMapValueName() const
{
    // C++ keeps the sign of the dividend in %, so 4 is added to bring negatives into 0 to 3: -1
    // becomes 3, and 5 becomes 1.
    return ((hotMap() % 4) + 4) % 4;
}

QString AppCalendarController::weekdayShortTitle(int day)
{
    static const char16_t *const titles[] = {u"一", u"二", u"三", u"四", u"五", u"六", u"日"};
    const int index = std::clamp(day, 1, 7) - 1;
    return translate(QString::fromUtf16(titles[index]));
}

QList<int> AppCalendarController::weekdayRow() const
{
    QList<int> row;
    const int start = startingDayOfWeek();
    // Starting on 7 gives 7, 1, 2, 3, 4, 5, 6.
    for (int i = 0; i < 7; ++i)
        row.append((i + start - 1) % 7 + 1);
    return row;
}

template<class Change> void AppCalendarController::changeBillSetting(Change change)
{
    // The change is made on a copy, and the whole profile is set back before the sync starts, so
    // the new setting applies locally at once.
    DataCenter &center = DataCenter::instance();
    ProfileBean profile = center.profile().get();
    change(profile.bill_setting);
    center.profile().set(profile);
    // Not waited for: a failed upload tells itself and the setting stays.
    QCoro::Task<bool> syncing = center.profileSync().syncProfile();
    Q_UNUSED(syncing);
}

void AppCalendarController::onHotMapTap(std::optional<int> mode)
{
    if (!mode || *mode == hotMap())
        return;
    changeBillSetting([&](BillSetting &setting) { setting.showHotmap = *mode; });
}

void AppCalendarController::onCalendarFormatTap(std::optional<CalendarFormat> format)
{
    if (!format || *format == DataCenter::instance().profile().get().bill_setting.calendarFormat)
        return;
    changeBillSetting([&](BillSetting &setting) { setting.calendarFormat = *format; });
}

void AppCalendarController::onStartingDayOfWeekTap(std::optional<int> day)
{
    // The comparison uses the effective day: with an invalid value stored, choosing Sunday counts
    // as no change and writes nothing.
    if (!day || *day < 1 || *day > 7 || *day == startingDayOfWeek())
        return;
    changeBillSetting([&](BillSetting &setting) { setting.calendarStartDay = *day; });
}

void AppCalendarController::setLunar(bool on)
{
    changeBillSetting([&](BillSetting &setting) { setting.lunar = on; });
}

void AppCalendarController::setHeatMap(bool on)
{
    // hotmap is a separate field from showHotmap, which hotMap() reads and onHotMapTap() writes;
    // switching this one leaves the chosen mode alone.
    changeBillSetting([&](BillSetting &setting) { setting.hotmap = on ? 1 : 0; });
}

namespace CalendarDays {

QDate addMonthsClamped(const QDate &day, int delta)
{
    // Counting from the 1st keeps the month right, and the day is then cut to its length: 31
    // January 2023 plus 1 gives 28 February.
    const QDate first = QDate(day.year(), day.month(), 1).addMonths(delta);
    return QDate(first.year(), first.month(), std::min(day.day(), first.daysInMonth()));
}

QDateTime monthBegin(const QDate &day)
{
    // startOfDay() is the day's first valid local moment, which is later than 00:00 where a clock
    // change skips midnight.
    return QDate(day.year(), day.month(), 1).startOfDay();
}

QDateTime nextMonthBegin(const QDate &day)
{
    return QDate(day.year(), day.month(), 1).addMonths(1).startOfDay();
}

int averageDayCount(const QDate &focused, const QDate &today)
{
    const QDate first(focused.year(), focused.month(), 1);
    const QDate todayMonth(today.year(), today.month(), 1);
    // A future month has no days to average over; a caller that divides by this count must handle
    // 0.
    if (first > todayMonth)
        return 0;
    if (first == todayMonth)
        return int(first.daysTo(today)) + 1;
    return first.daysInMonth();
}

} // namespace CalendarDays
