#include "app/app_calendar_controller.h"

#include "app/data_center.h"

int AppCalendarController::startingDayOfWeek() const
{
    const int day = DataCenter::instance().profile().get().bill_setting.calendarStartDay;
    return day >= 1 && day <= 7 ? day : 7;
}
