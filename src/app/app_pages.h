#pragma once

#include "app/app_navigator.h"

// The named routes of the application, in order: "/welcome", "/login",
// "/home".
namespace AppPages {

inline const QString kWelcome = QStringLiteral("/welcome");
inline const QString kLogin = QStringLiteral("/login");
inline const QString kHome = QStringLiteral("/home");

// The pages behind the routes live above this layer: the screens register
// them before start-up.
void setRoutes(QList<AppRoute> routes);
QList<AppRoute> routes();

// Opens the login page on the global navigator unless it is already the
// page shown; false without a navigator that has the route.
bool openLoginUnlessShown();

} // namespace AppPages
