#pragma once

#include "widgets/bill_form/bill_template_mixin.h"

#include <QTime>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class TimePicker;

// A time of day on the hour and minute wheels, titled "时分": "确定" gives
// the time shown, "不选择" gives no time, closing it gives nothing.
class TimeOfDayDialog : public QWidget
{
    Q_OBJECT
public:
    explicit TimeOfDayDialog(QTime start, QWidget *parent = nullptr);

    static QCoro::Task<std::optional<TimeOfDayChoice>> show(QWidget *context, QTime start);

    TimePicker *picker() const { return picker_; }
    void confirm();
    void clear();

private:
    TimePicker *picker_ = nullptr;
};
