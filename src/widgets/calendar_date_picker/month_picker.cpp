/*
 * Builds two wheels that share one PickerWheelRow and turns their two values into a single date. A
 * turn of either wheel goes through report, which reads both wheels again through month and hands
 * the result to the callback. The wheels hold the only copy of the choice, so there is no separate
 * field to keep in step.
 */
#include "widgets/calendar_date_picker/month_picker.h"

#include "app/data_center.h"
#include "common/date_time_utils.h"
#include "widgets/calendar_date_picker/picker_wheel_row.h"
#include "widgets/calendar_date_picker/wheel_picker_style.h"
#include "widgets/number_wheel.h"

#include <QVBoxLayout>

MonthPicker::MonthPicker(const QDateTime &date, std::function<void(QDateTime)> onChanged, QWidget *parent)
    : QWidget(parent)
    , onChanged_(std::move(onChanged))
{
    setObjectName(QStringLiteral("MonthPicker"));
    const QString language = DataCenter::instance().languageCode();
    NumberWheelOptions years = pickerWheelOptions(kFirstYear, kLastYear, kItemHeight, kWheelBlockHeight);
    years.textMapper
        = [language](int year) { return formatDateSkeleton(QDate(year, 1, 1), QStringLiteral("y"), language); };
    NumberWheelOptions months = pickerWheelOptions(1, 12, kItemHeight, kWheelBlockHeight);
    months.textMapper = [language](int month) {
        return formatDateSkeleton(QDate(kFirstYear, month, 1), QStringLiteral("MMM"), language);
    };
    // An invalid date starts the wheels on today's month.
    const QDate day = date.isValid() ? date.date() : DateTimeUtils::now().date();
    years_ = new NumberWheel(day.year(), years);
    years_->setObjectName(QStringLiteral("MonthPickerYears"));
    months_ = new NumberWheel(day.month(), months);
    months_->setObjectName(QStringLiteral("MonthPickerMonths"));
    // Connected after both wheels exist, because report reads both; the starting values are
    // therefore not reported.
    for (NumberWheel *wheel : {years_, months_}) {
        wheel->setFixedHeight(kWheelBlockHeight);
        connect(wheel, &NumberWheel::valueChanged, this, &MonthPicker::report);
    }

    row_ = new PickerWheelRow({years_, months_});
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, kBottomGap);
    column->setSpacing(0);
    column->addWidget(row_);
    setFocusProxy(years_);
}

QDateTime MonthPicker::month() const
{
    // Day 1 exists in every month, so no pairing of the wheels gives an invalid date, as day 31
    // would with February.
    return roundDate(QDate(years_->value(), months_->value(), 1));
}

void MonthPicker::report()
{
    if (onChanged_)
        onChanged_(month());
}
