#pragma once

#include "common/observable.h"

// The signed-in user as the rest of the application sees it: the user id,
// 0 while nobody is signed in.
class UserController
{
public:
    static UserController &instance();

    Observable<qint64> &uidObservable() { return uid_; }
    qint64 uid() const { return uid_.get(); }
    bool logined() const { return uid_.get() > 0; }

private:
    UserController() = default;
    Observable<qint64> uid_ {0};
};
