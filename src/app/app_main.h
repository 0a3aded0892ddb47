#pragma once

#include <QCoro/QCoroTask>
#include <QSize>
#include <QString>

// The application library's start-up entry (a library cannot export `main`),
// run once by the host after it registered the platform facilities.
QCoro::Task<> appMain();

// Creates the application folder and opens the key-value store in it.
void configureKeyValueStorePath();

// The route the root view starts on: "/home" once the main shell has run
// before ("launch_completed" is true), "/welcome" otherwise.
QString initialRoute();

inline constexpr QSize kStartupWindowSize {1237, 800};
inline constexpr QSize kMinimumWindowSize {800, 600};
