#pragma once

#include <QCoro/QCoroTask>

#include <functional>

class QWidget;

// Where views outside the account screens open the signed-in user's pages.
// Until the profile opener is installed, the user head view's avatar only
// logs its tap.
struct UserPageOpeners
{
    // The account page of the signed-in user, pushed as a page.
    std::function<QCoro::Task<>(QWidget *context)> profile;
};
UserPageOpeners &userPageOpeners();
