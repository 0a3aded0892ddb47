#pragma once

#include "support/recording_toasts.h"
#include "support/test_database.h"

#include <memory>

class PimoApp;

// The main window as the host builds it, over a fresh database: the routes
// and row hooks installed first (other cases may have left their own), the
// window shown and active, its shell started. A test puts its data in place
// before it opens the window, so the window starts on that data.
class MainWindowTest : public FreshDatabaseTest
{
protected:
    MainWindowTest();
    ~MainWindowTest() override;

    void SetUp() override;
    void TearDown() override;

    // Opens the window at 1400 × 900 and waits for its shell to start; a
    // fatal failure when it does not.
    void openMainWindow();

    // The window shows its toasts itself; these are kept.
    RecordingToasts toasts;
    std::unique_ptr<PimoApp> app;
};
