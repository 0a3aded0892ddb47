#pragma once

#include <QDate>

#include <optional>
#include <utility>

// The arithmetic behind the calendar's three endless grids. Every grid is two
// grids meeting at the scroll origin: a forward grid below it, numbered from
// its first cell on, and a backward grid growing upward, numbered from the
// origin outward (its cell i sits i div columns rows above the origin,
// i mod columns from the left). A grid row counts down from 0 at the origin:
// row r >= 0 is forward row r, row -1 - r is backward row r.

// The years the grids reach: from 1 January of `minYear` to 1 January of
// `maxYear`, both days included.
struct CalendarYearWindow
{
    int minYear = 0;
    int maxYear = 0;

    // A hundred years either side of `currentYear`.
    static CalendarYearWindow around(int currentYear);

    QDate firstDay() const { return QDate(minYear, 1, 1); }
    QDate lastDay() const { return QDate(maxYear, 1, 1); }
    bool containsDay(const QDate &day) const { return day >= firstDay() && day <= lastDay(); }
    // Moves an edge so that the grids of months and years reach `year`.
    void includeYear(int year);
    // Moves an edge so that the grid of days reaches `day`. A window that
    // left its anchor out would give the grids negative sizes.
    void includeDay(const QDate &day);
};

// Rounds to the nearest whole number, halves away from zero.
int nearestWhole(double value);

// Days around an anchor month, 7 columns, weeks from `firstDayOfWeek`
// (1 Monday ... 7 Sunday).
class MonthGrid
{
public:
    static constexpr int kColumns = 7;

    MonthGrid(const QDate &anchorMonth, int firstDayOfWeek, const CalendarYearWindow &window);

    // The cells in front of day 1 of the anchor month in the first row.
    int lead() const { return lead_; }
    int forwardRows() const { return forwardRows_; }
    int backwardRows() const { return backwardRows_; }

    // The day of forward cell i and backward cell i, whether or not the
    // window holds it.
    QDate forwardCell(int index) const;
    QDate backwardCell(int index) const;
    // The day of a grid row and column; none outside the window (an empty
    // cell) or outside the grids.
    std::optional<QDate> dayAt(int row, int column) const;
    // Grid row and column of a day.
    std::pair<int, int> cellOf(const QDate &day) const;

private:
    QDate anchor_;
    CalendarYearWindow window_;
    int lead_ = 0;
    int forwardRows_ = 0;
    int backwardRows_ = 0;
};

// Months around an anchor year, 4 columns, three rows a year.
class YearGrid
{
public:
    static constexpr int kColumns = 4;

    YearGrid(int anchorYear, const CalendarYearWindow &window);

    int forwardRows() const { return forwardRows_; }
    int backwardRows() const { return backwardRows_; }
    // Day 1 of the month of forward cell i and backward cell i.
    QDate forwardCell(int index) const;
    QDate backwardCell(int index) const;
    std::optional<QDate> monthAt(int row, int column) const;
    std::pair<int, int> cellOf(const QDate &month) const;

private:
    int anchorYear_;
    int forwardRows_ = 0;
    int backwardRows_ = 0;
};

// Years around an anchor decade, 4 columns, two and a half rows a decade.
class DecadeGrid
{
public:
    static constexpr int kColumns = 4;

    DecadeGrid(int decadeYear, const CalendarYearWindow &window);

    int forwardRows() const { return forwardRows_; }
    int backwardRows() const { return backwardRows_; }
    int forwardCell(int index) const { return decadeYear_ + index; }
    int backwardCell(int index) const;
    // The year of a cell; none for the placeholders beyond the window's
    // edges and outside the grids.
    std::optional<int> yearAt(int row, int column) const;
    std::pair<int, int> cellOf(int year) const;

private:
    int decadeYear_;
    CalendarYearWindow window_;
    int forwardRows_ = 0;
    int backwardRows_ = 0;
};

// The year a decade starts in: 2020 for 2020 to 2029.
int decadeOf(int year);

// What a scrolled list shows, from its offset (0 at the origin, negative
// above): the rows are 40 points high for days and 70 for months and years.
namespace CalendarScroll {

inline constexpr double kDayRowHeight = 40;
inline constexpr double kItemRowHeight = 70;

// The day whose row is near the top, ten days in: a day of the month that
// fills most of the list.
QDate monthListDate(const QDate &anchorMonth, double offset);
// Day 1 of the anchor's month in the year that fills the list.
QDate yearListDate(const QDate &anchorMonth, double offset);
// 1 January of the decade that fills the list.
QDate decadeListDate(int decadeYear, double offset);

} // namespace CalendarScroll
