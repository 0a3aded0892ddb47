#pragma once

#include <QCoro/QCoroTask>

// Starts the process-wide managers on the open database, in the order the
// main shell needs them: the books (which read their layout from the
// key-value settings, so those come first), bill types, accounts, groups,
// members, tags and, last, the target days. Each one drops what it followed
// of an earlier database.
QCoro::Task<> initManagers();

// The database's managers rebinder, installed at start-up: once a restore
// replaced the database file, the managers start again on the open one and
// DataCenter reads its stored state again. Without an open database (tests
// start every case through it) the managers are emptied instead.
QCoro::Task<> rebindManagers();
