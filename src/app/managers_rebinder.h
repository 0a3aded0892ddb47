#pragma once

#include <QCoro/QCoroTask>

// The database's managers rebinder, installed at start-up: once a restore
// replaced the database file, the process-wide managers forget what they
// cached of the old file (whoever needs them loads them again from the open
// one) and DataCenter reads its stored state again. Tests start every case
// through it as well, on an emptied key-value store.
QCoro::Task<> rebindManagers();
