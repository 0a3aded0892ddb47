#pragma once

#include "support/qt_printers.h"

#include <QString>

#include <chrono>
#include <functional>

// The temporary home every test process runs in: HOME and the XDG data,
// cache and config homes point below it, so no test sees the user's files.
QString testHomePath();

// Runs the event loop until `condition` holds or `timeout` passes; returns
// whether it held.
bool processEventsUntil(const std::function<bool()> &condition,
                        std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

// Runs the event loop until it has nothing queued for a moment.
void drainEvents();
