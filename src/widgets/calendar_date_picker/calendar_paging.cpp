/*
 * Turns scroll positions into dates and dates into grid cells for the day, month and year grids,
 * with no widget involved. The constructors work out how many rows lie on each side of the origin;
 * the lookups then bound a row by those counts and convert it through the forward or backward cell
 * formula, while `cellOf` does the reverse with floor division. The scroll functions at the end
 * estimate from an offset alone which month, year or decade is in view.
 */
#include "widgets/calendar_date_picker/calendar_paging.h"

#include <algorithm>
#include <cmath>

namespace {

// Division and remainder rounding towards minus infinity: the backward grid
// counts negative offsets, and a row above the origin must stay above it.
int floorDiv(int value, int divisor)
{
    // C++ division truncates towards zero, so -1 / 7 gives 0 and must be lowered to -1 for the day
    // before the origin to land in row -1.
    const int quotient = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

int floorMod(int value, int divisor)
{
    // The result lies in 0 to divisor - 1 for a positive divisor: -1 mod 7 is 6, the last column.
    return value - divisor * floorDiv(value, divisor);
}

int ceilDiv(int value, int divisor)
{
    // Rounding up counts a partly filled row as a row: 8 days in 7 columns need 2.
    return -floorDiv(-value, divisor);
}

} // namespace

CalendarYearWindow CalendarYearWindow::around(int currentYear)
{
    return {currentYear - 100, currentYear + 100};
}

void CalendarYearWindow::includeYear(int year)
{
    minYear = std::min(minYear, year);
    maxYear = std::max(maxYear, year);
}

void CalendarYearWindow::includeDay(const QDate &day)
{
    if (day < firstDay())
        minYear = day.year();
    // The days end on 1 January of the last year, so a later day of that
    // year needs the year after it.
    if (day > lastDay())
        maxYear = day.year() + 1;
}

int nearestWhole(double value)
{
    return int(std::round(value));
}

int decadeOf(int year)
{
    // 2026 gives 2020, and flooring keeps years below zero in order too: -5 gives -10.
    return year - floorMod(year, 10);
}

MonthGrid::MonthGrid(const QDate &anchorMonth, int firstDayOfWeek, const CalendarYearWindow &window)
    : anchor_(anchorMonth)
    , window_(window)
    , lead_((anchorMonth.dayOfWeek() - firstDayOfWeek + 7) % 7)
{
    // The index of the last day counts the lead cells as well, so dividing it by 7 gives the last
    // row and one more gives the row count.
    const int lastIndex = int(anchor_.daysTo(window_.lastDay())) + lead_;
    forwardRows_ = lastIndex >= 0 ? lastIndex / kColumns + 1 : 0;
    // The lead cells of row 0 already hold that many days before the anchor, so backward rows are
    // counted for the remaining days alone.
    const int daysBefore = -int(anchor_.daysTo(window_.firstDay())) - lead_;
    backwardRows_ = daysBefore > 0 ? ceilDiv(daysBefore, kColumns) : 0;
}

QDate MonthGrid::forwardCell(int index) const
{
    return anchor_.addDays(index - lead_);
}

QDate MonthGrid::backwardCell(int index) const
{
    const int row = index / kColumns;
    const int column = index % kColumns;
    // Backward cell 0 is exactly one week before forward cell 0, so columns keep their weekday
    // across the origin.
    return anchor_.addDays(column - kColumns * (row + 1) - lead_);
}

std::optional<QDate> MonthGrid::dayAt(int row, int column) const
{
    if (column < 0 || column >= kColumns)
        return std::nullopt;
    QDate day;
    if (row >= 0) {
        if (row >= forwardRows_)
            return std::nullopt;
        day = forwardCell(row * kColumns + column);
    } else {
        const int backwardRow = -row - 1;
        if (backwardRow >= backwardRows_)
            return std::nullopt;
        day = backwardCell(backwardRow * kColumns + column);
    }
    // The row counts are whole weeks, so the outermost rows can reach past the window; those cells
    // are emptied here.
    if (!window_.containsDay(day))
        return std::nullopt;
    return day;
}

std::pair<int, int> MonthGrid::cellOf(const QDate &day) const
{
    const int index = int(anchor_.daysTo(day)) + lead_;
    return {floorDiv(index, kColumns), floorMod(index, kColumns)};
}

YearGrid::YearGrid(int anchorYear, const CalendarYearWindow &window)
    : anchorYear_(anchorYear)
    , forwardRows_(std::max(0, (window.maxYear - anchorYear + 1) * 3))
    , backwardRows_(std::max(0, (anchorYear - window.minYear) * 3))
{
}

QDate YearGrid::forwardCell(int index) const
{
    return QDate(anchorYear_ + index / 12, index % 12 + 1, 1);
}

QDate YearGrid::backwardCell(int index) const
{
    // Cell 0 gives -4 months, which floors to the previous year and month index 8: September, the
    // first of that year's last four.
    const int months = index % kColumns - kColumns * (index / kColumns + 1);
    return QDate(anchorYear_ + floorDiv(months, 12), floorMod(months, 12) + 1, 1);
}

std::optional<QDate> YearGrid::monthAt(int row, int column) const
{
    if (column < 0 || column >= kColumns)
        return std::nullopt;
    // No window check is needed, because a year fills exactly three rows and the row counts
    // therefore end on whole years.
    if (row >= 0)
        return row < forwardRows_ ? std::optional(forwardCell(row * kColumns + column)) : std::nullopt;
    const int backwardRow = -row - 1;
    if (backwardRow >= backwardRows_)
        return std::nullopt;
    return backwardCell(backwardRow * kColumns + column);
}

std::pair<int, int> YearGrid::cellOf(const QDate &month) const
{
    const int index = (month.year() - anchorYear_) * 12 + month.month() - 1;
    return {floorDiv(index, kColumns), floorMod(index, kColumns)};
}

DecadeGrid::DecadeGrid(int decadeYear, const CalendarYearWindow &window)
    : decadeYear_(decadeYear)
    , window_(window)
{
    // The grid starts at the decade's first year, so this counts the years up to and including the
    // window's last.
    const int forwardCells = window.maxYear - decadeYear + 1;
    forwardRows_ = forwardCells > 0 ? ceilDiv(forwardCells, kColumns) : 0;
    // A backward row lasts while any of its years reaches the window; the
    // years before the window's first in it stay empty.
    backwardRows_ = std::max(0, floorDiv(decadeYear + 3 - window.minYear, kColumns));
}

int DecadeGrid::backwardCell(int index) const
{
    return decadeYear_ + index % kColumns - kColumns * (index / kColumns + 1);
}

std::optional<int> DecadeGrid::yearAt(int row, int column) const
{
    if (column < 0 || column >= kColumns)
        return std::nullopt;
    int year = 0;
    if (row >= 0) {
        if (row >= forwardRows_)
            return std::nullopt;
        year = forwardCell(row * kColumns + column);
    } else {
        const int backwardRow = -row - 1;
        if (backwardRow >= backwardRows_)
            return std::nullopt;
        year = backwardCell(backwardRow * kColumns + column);
    }
    if (year < window_.minYear || year > window_.maxYear)
        return std::nullopt;
    return year;
}

std::pair<int, int> DecadeGrid::cellOf(int year) const
{
    // For the 2020 decade, 2019 has index -1 and lands in row -1, column 3.
    const int index = year - decadeYear_;
    return {floorDiv(index, kColumns), floorMod(index, kColumns)};
}

namespace CalendarScroll {

QDate monthListDate(const QDate &anchorMonth, double offset)
{
    const int rows = nearestWhole(offset / kDayRowHeight);
    // From 1 January, an offset of 200 is 5 rows, so 35 + 10 days lead to 15 February.
    return anchorMonth.addDays(rows * MonthGrid::kColumns + 10);
}

QDate yearListDate(const QDate &anchorMonth, double offset)
{
    const int rows = nearestWhole(offset / kItemRowHeight);
    // Three rows make a year, so the answer changes once two of them have passed: 1 row rounds to
    // 0, 2 rows to 1.
    const int page = nearestWhole(rows / 3.0);
    return QDate(anchorMonth.year() + page, anchorMonth.month(), 1);
}

QDate decadeListDate(int decadeYear, double offset)
{
    const int rows = nearestWhole(offset / kItemRowHeight);
    // 1 row gives 0.4 and stays in the decade, 2 rows give 0.8 and move to the next.
    const int page = nearestWhole(rows / 2.5);
    return QDate(decadeYear + 10 * page, 1, 1);
}

} // namespace CalendarScroll
