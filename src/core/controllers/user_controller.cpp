#include "core/controllers/user_controller.h"

#include "common/clock.h"
#include "core/managers/book_manager.h"

#include <cstdlib>

UserController &UserController::instance()
{
    static UserController controller;
    return controller;
}

int UserController::bookingkeepDays(const QDate &today, const QDate &firstBook, std::optional<QDate> registered)
{
    const int sinceBook = int(std::llabs(firstBook.daysTo(today))) + 1;
    if (!registered || !registered->isValid())
        return sinceBook;
    return std::max(sinceBook, int(std::llabs(registered->daysTo(today))) + 1);
}

int UserController::bookingkeepDays() const
{
    const QDate today = Clock::now().date();
    QDateTime firstBook = BookManager::instance().firstBookCreateTime();
    if (!firstBook.isValid())
        firstBook = Clock::now();
    std::optional<QDate> registered;
    if (logined() && registerDate_)
        registered = registerDate_->date();
    return bookingkeepDays(today, firstBook.date(), registered);
}
