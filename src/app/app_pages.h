#pragma once

#include "app/app_navigator.h"

// The named routes of the application, in order: "/welcome", "/login",
// "/home".
namespace AppPages {

inline const QString kWelcome = QStringLiteral("/welcome");
inline const QString kLogin = QStringLiteral("/login");
inline const QString kHome = QStringLiteral("/home");

QList<AppRoute> routes();

} // namespace AppPages
