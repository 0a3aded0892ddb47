#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

// How the managers are started.
struct ManagerStartOptions
{
    // The fonts load once per run; a rebinding leaves them as they are.
    bool withFonts = false;
    // Waits for every manager's first load, not only for the key-value
    // settings and the WebDAV store (tests start every case this way).
    bool awaitAll = true;
    // The WebDAV store's start, awaited before the account balances; none
    // skips it.
    std::function<QCoro::Task<>()> webDavInit;
    // Hears of a part that failed to start (its name translated); the parts
    // after it start all the same.
    std::function<void(const QString &part)> onFailure;
};

// Starts the process-wide managers on the open database, in the main
// window's order: the bill controller; the key-value settings (awaited:
// the books read their layout from them); books and bill types; the WebDAV
// store (awaited); then the accounts, groups, fonts, members, tags and
// target days. Each one drops what it followed of an earlier database. A
// manager that fails is logged and reported and does not hold back the
// ones after it.
QCoro::Task<> initManagers(ManagerStartOptions options = {});

// The database's managers rebinder, installed at start-up: once a restore
// replaced the database file, the managers start again on the open one and
// DataCenter reads its stored state again. Without an open database (tests
// start every case through it) the managers are emptied instead.
QCoro::Task<> rebindManagers();

// Replaces the rebinder's start of the managers (the main window installs
// its own, which also starts the parts installed above this layer).
void setManagersStarter(std::function<QCoro::Task<>()> starter);
