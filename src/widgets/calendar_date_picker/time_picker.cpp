/*
 * Keeps one time of day and two wheels that each change a part of it. A turned wheel replaces its
 * own part in time_, keeps the other, and then calls report; the callback gets the stored time, so
 * the field must be updated first.
 */
#include "widgets/calendar_date_picker/time_picker.h"

#include "widgets/calendar_date_picker/picker_wheel_row.h"
#include "widgets/calendar_date_picker/wheel_picker_style.h"
#include "widgets/number_wheel.h"

#include <QVBoxLayout>

// A start of 08:45:30 is stored as 08:45, and an invalid one as 00:00, so time_ is valid from the
// outset.
TimePicker::TimePicker(QTime start, std::function<void(QTime)> onChanged, QWidget *parent)
    : QWidget(parent)
    , time_(start.isValid() ? QTime(start.hour(), start.minute()) : QTime(0, 0))
    , onChanged_(std::move(onChanged))
{
    setObjectName(QStringLiteral("TimePicker"));
    NumberWheelOptions hours = pickerWheelOptions(0, 23, kItemHeight, kWheelBlockHeight);
    hours.wrapAround = true;
    hours.zeroPad = true;
    // The copy carries over wrap-around and zero padding, so only the top value differs.
    NumberWheelOptions minutes = hours;
    minutes.maximum = 59;
    hours_ = new NumberWheel(time_.hour(), hours);
    hours_->setObjectName(QStringLiteral("TimePickerHours"));
    minutes_ = new NumberWheel(time_.minute(), minutes);
    minutes_->setObjectName(QStringLiteral("TimePickerMinutes"));
    for (NumberWheel *wheel : {hours_, minutes_})
        wheel->setFixedHeight(kWheelBlockHeight);
    connect(hours_, &NumberWheel::valueChanged, this, [this](int hour) {
        time_ = QTime(hour, time_.minute());
        report();
    });
    connect(minutes_, &NumberWheel::valueChanged, this, [this](int minute) {
        time_ = QTime(time_.hour(), minute);
        report();
    });

    row_ = new PickerWheelRow({hours_, minutes_}, QStringLiteral(":"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 0, 10, kBottomGap);
    column->setSpacing(0);
    column->addWidget(row_);
    setFocusProxy(hours_);
}

void TimePicker::report()
{
    if (onChanged_)
        onChanged_(time_);
}
