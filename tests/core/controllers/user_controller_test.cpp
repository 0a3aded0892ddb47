#include "core/controllers/user_controller.h"

#include <gtest/gtest.h>

namespace {

struct DaysCase
{
    const char *name;
    QDate firstBook;
    std::optional<QDate> registered;
    int expected;
};

TEST(UserController, BookkeepingDaysCountTodayAndTakeTheEarlierStart)
{
    const QDate today(2026, 12, 16);
    const DaysCase cases[] = {
        {"book made today, registered today", today, today, 1},
        {"book made today, registered 100 days ago", today, today.addDays(-100), 101},
        {"book older than the registration", today.addDays(-30), today.addDays(-5), 31},
        {"no registration date: the book alone", today.addDays(-9), std::nullopt, 10},
        {"an unreadable registration date counts as none", today.addDays(-9), QDate(), 10},
        // A clock set back before the book's day still counts whole days.
        {"book dated after today", today.addDays(3), std::nullopt, 4},
    };
    for (const DaysCase &test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(UserController::bookingkeepDays(today, test.firstBook, test.registered), test.expected);
    }
}

} // namespace
