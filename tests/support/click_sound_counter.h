#pragma once

#include "widgets/press_feedback.h"

// Counts the click sounds that presses start while it lives, in place of
// the sound manager, and gives the sound back when it goes.
struct ClickSoundCounter
{
    ClickSoundCounter()
    {
        PressFeedback::setClickSoundStarter([this] { ++count; });
    }
    ~ClickSoundCounter() { PressFeedback::setClickSoundStarter({}); }
    ClickSoundCounter(const ClickSoundCounter &) = delete;
    ClickSoundCounter &operator=(const ClickSoundCounter &) = delete;

    int count = 0;
};
