#pragma once

#include "support/recording_toasts.h"

// What every test of the gold pages starts from, on a fresh database: the
// settings and books read, `toasts` the presenter, and a known gold price.
void startGoldPages(RecordingToasts &toasts);
