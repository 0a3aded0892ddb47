#pragma once

#include "screen/screen_grab.h"
#include "support/main_window_test.h"

#include <gtest/gtest.h>

#include <QString>

// A case of the main window on a real display, run in the light (false)
// and the dark (true) appearance; skipped without an X display.
class AppearanceScreenTest : public MainWindowTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override;

    // "<what>-light-1x" and the like, for keepPicture.
    QString pictureName(const QString &what) const;
};
