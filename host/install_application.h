#pragma once

class HostPlatformOperations;
class QWidget;

// Everything the program installs before its start-up runs: the host's
// channel and platform facilities for `window`, the routes and every screen's
// hooks into the screens that open from it. The wiring test installs through
// this same call, so what it finds unset is what the program leaves unset.
void installApplication(QWidget *window, HostPlatformOperations &hostOperations);
