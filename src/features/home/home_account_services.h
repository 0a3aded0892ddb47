#pragma once

#include <QCoro/QCoroTask>

// The main window's part of the session: installs the account duties of
// the shell's checks (refreshing the profile, rebuilding the pages, signing
// out while keeping the data).
void installHomeAccountServices();

// The title bar's sign-out: signs out (`clearLocalData` also empties the
// database and the device-local store) and puts "/login" in place of the
// whole route stack.
QCoro::Task<> signOutFromMainWindow(bool clearLocalData);
