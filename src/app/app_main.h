#pragma once

#include <QCoro/QCoroTask>
#include <QSize>
#include <QString>

#include <functional>

class QWidget;

// The application library's start-up entry (a library cannot export `main`),
// run once by the host after it registered the platform facilities.
// `wrapRoot`, when given, puts the root view inside a view of the host's
// layers (the desktop menus) and answers that view.
QCoro::Task<> appMain(std::function<QWidget *(QWidget *root)> wrapRoot = {});

// Creates the application folder and opens the key-value store in it.
void configureKeyValueStorePath();

// The local preparation before the first frame: folders, the key-value store,
// the database-opened hook and, for a returning user, the process-wide state
// with the database and the profile's locale. Returns the start route:
// "/home" once the main shell has run before ("launch_completed" is true),
// "/welcome" otherwise. Throws what the steps throw.
QCoro::Task<QString> prepareStartup();

inline constexpr QSize kStartupWindowSize {1237, 800};
inline constexpr QSize kMinimumWindowSize {800, 600};
