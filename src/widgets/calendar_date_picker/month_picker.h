#pragma once

#include <QDateTime>
#include <QWidget>

#include <functional>

class NumberWheel;
class PickerWheelRow;

// A month on two wheels that stop at their ends: the years 1900 to 2099 and
// the months of the year, both named in the application's language ("2024年"
// and "5月", "2024" and "May"). Every turn reports day 1 of the month shown,
// at midnight; callers keep or adjust the day themselves. The arrow keys,
// Page Up/Down, Home and End turn the wheel that has the keyboard, Tab goes
// to the other.
class MonthPicker : public QWidget
{
    Q_OBJECT
public:
    // Only the year and month of `date` are read; a year outside the wheel
    // starts at its nearest end.
    explicit MonthPicker(const QDateTime &date, std::function<void(QDateTime month)> onChanged = {},
                         QWidget *parent = nullptr);

    // Day 1, midnight, of the month the wheels show.
    QDateTime month() const;
    NumberWheel *yearWheel() const { return years_; }
    NumberWheel *monthWheel() const { return months_; }
    PickerWheelRow *wheelRow() const { return row_; }

    static constexpr int kFirstYear = 1900;
    static constexpr int kLastYear = 2099;
    static constexpr int kWheelBlockHeight = 180;
    static constexpr int kBottomGap = 20;
    static constexpr int kItemHeight = 36;

private:
    void report();

    std::function<void(QDateTime)> onChanged_;
    NumberWheel *years_ = nullptr;
    NumberWheel *months_ = nullptr;
    PickerWheelRow *row_ = nullptr;
};
