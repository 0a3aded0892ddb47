#pragma once

#include "support/qt_printers.h"

#include <QList>
#include <QProcessEnvironment>
#include <QString>

#include <chrono>
#include <functional>
#include <utility>

class QProcess;

// The temporary home every test process runs in: HOME and the XDG data,
// cache and config homes point below it, so no test sees the user's files.
QString testHomePath();

// How long a test waits for a condition before it gives up. A passing test
// goes on as soon as the condition holds, so the margin costs nothing there;
// it only has to outlast a machine loaded with other test processes.
inline constexpr std::chrono::milliseconds kConditionTimeout {30000};

// Runs the event loop until `condition` holds or `timeout` passes; returns
// whether it held.
bool processEventsUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout = kConditionTimeout);

// Runs the event loop until it has nothing queued for a moment.
void drainEvents();

// Runs passes of the event loop until a few in a row find nothing to do,
// however many zero timers the handlers chain (a lock handed on through one
// waiter per pass), then drains what is left.
void runUntilQuiet();

// The environment for running this test program again as a child, for one
// case: this process's, less gtest's sharding, which would otherwise give
// the child's single case to another shard and leave the child nothing to run.
QProcessEnvironment childTestEnvironment();

// Starts this test program again as `child` for the cases `filter` names,
// with `variables` set beside childTestEnvironment(), and waits until the
// child prints `ready`. False when it ended or `patienceMs` passed first;
// `output` then holds what it printed, its errors included.
bool startTestChild(QProcess &child, const QString &filter, const QList<std::pair<QString, QString>> &variables,
                    const QByteArray &ready, int patienceMs, QByteArray &output);
