#include "app/app_calendar_controller.h"

#include "app/data_center.h"

#include <gtest/gtest.h>

namespace {

TEST(AppCalendarController, TheWeekStartsOnTheProfilesDaySundayOutsideOneToSeven)
{
    const struct
    {
        int stored;
        int start;
    } cases[] = {{1, 1}, {3, 3}, {6, 6}, {7, 7}, {0, 7}, {8, 7}, {-1, 7}};
    const AppCalendarController controller;
    for (const auto &c : cases) {
        ProfileBean profile = DataCenter::instance().profile().get();
        profile.bill_setting.calendarStartDay = c.stored;
        DataCenter::instance().profile().set(profile);
        EXPECT_EQ(controller.startingDayOfWeek(), c.start) << c.stored;
    }
}

} // namespace
