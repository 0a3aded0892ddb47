#pragma once

#include "common/observable.h"

#include <QDate>
#include <QDateTime>

#include <optional>

// The signed-in user as the rest of the application sees it: the user id,
// 0 while nobody is signed in, and the registration date.
class UserController
{
public:
    static UserController &instance();

    Observable<qint64> &uidObservable() { return uid_; }
    qint64 uid() const { return uid_.get(); }
    bool logined() const { return uid_.get() > 0; }

    // When the signed-in user registered, in local time; none when not known.
    std::optional<QDateTime> registerDate() const { return registerDate_; }
    void setRegisterDate(std::optional<QDateTime> date) { registerDate_ = std::move(date); }

    // Days of bookkeeping, today included: the larger of the whole days
    // since the default book was created and since the user registered,
    // each plus one.
    int bookingkeepDays() const;
    // The same reckoned for `today`, from the default book's date and the
    // registration date.
    static int bookingkeepDays(const QDate &today, const QDate &firstBook, std::optional<QDate> registered);

private:
    UserController() = default;
    Observable<qint64> uid_ {0};
    std::optional<QDateTime> registerDate_;
};
