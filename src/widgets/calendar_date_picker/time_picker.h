#pragma once

#include <QTime>
#include <QWidget>

#include <functional>

class NumberWheel;
class PickerWheelRow;

// A time of day on two looping wheels, hours 00-23 and minutes 00-59, with
// a ":" between them; every turn of either wheel reports the new time at
// once. The arrow keys, Page Up/Down, Home and End turn the wheel that has
// the keyboard, Tab goes to the other.
class TimePicker : public QWidget
{
    Q_OBJECT
public:
    // `start` must be a valid time; its seconds are dropped.
    explicit TimePicker(QTime start, std::function<void(QTime time)> onChanged = {}, QWidget *parent = nullptr);

    QTime time() const { return time_; }
    NumberWheel *hourWheel() const { return hours_; }
    NumberWheel *minuteWheel() const { return minutes_; }
    PickerWheelRow *wheelRow() const { return row_; }

    static constexpr int kWheelBlockHeight = 200;
    static constexpr int kBottomGap = 20;
    static constexpr int kItemHeight = 36;

private:
    void report();

    QTime time_;
    std::function<void(QTime)> onChanged_;
    NumberWheel *hours_ = nullptr;
    NumberWheel *minutes_ = nullptr;
    PickerWheelRow *row_ = nullptr;
};
