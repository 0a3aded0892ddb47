#pragma once

#include "core/controllers/page_controller_registry.h"

// The calendar's page controller, registered under its type while a
// calendar is shown: it answers what the calendars of the application read
// from the profile.
class AppCalendarController : public PageController
{
    Q_OBJECT
public:
    using PageController::PageController;

    // The first day of the week of calendars, 1 Monday ... 7 Sunday, from the
    // profile's bill setting; a stored value outside that reads as Sunday.
    int startingDayOfWeek() const;
};
