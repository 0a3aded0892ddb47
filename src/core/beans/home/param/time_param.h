#pragma once

#include "core/beans/bill_query_filter.h"
#include "core/beans/home/param/base_param.h"

#include <QDateTime>

#include <optional>

// The time ranges a dashboard card can cover, in declaration order.
enum class TimeEnum { nearly3, nearly7, nearly30, today, yesterday, weekly, month, lastMonth, quarter, year, all };

// "TimeEnum." + the value's name.
QString timeEnumText(TimeEnum value);
// The value whose qualified text is exactly `text`.
std::optional<TimeEnum> timeEnumOf(const QString &text);

// A card parameter holding one time-range choice.
class TimeParam : public TypedParam<TimeEnum>
{
public:
    explicit TimeParam(TimeEnum value)
        : TypedParam(value)
    {
    }

    QString toString() const override;
    // The translated label; "unknow" for a value without one.
    QString displayName() const override;

    // The period code of budget records: week 3, month 2, year 1, else 0.
    int budgetType() const;

    // The half-open range [start, end) of the value around `now`: `end` is
    // the first instant after its last day, which is the day shown. Months begin on
    // `startDay`; without `now` the current time is taken, and a day before
    // the start day still belongs to the month that began in the previous
    // calendar month. Both ends are none for all time.
    BillDateRange dateRange(const std::optional<QDateTime> &now = std::nullopt, int startDay = 1) const;
};
