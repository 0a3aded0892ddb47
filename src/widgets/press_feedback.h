#pragma once

#include <functional>

// The feedback every common control gives when pressed: the user's click
// sound starts (it is never waited for, so the action runs at once), then the
// control's action runs. A long press adds a light haptic tick in between.
namespace PressFeedback {

void tap(const std::function<void()> &action);
void longPress(const std::function<void()> &action);
// Starts the click sound alone (silent when no sound is chosen).
void playClickSound();

// Replaces what starts the click sound; an empty function restores the sound
// manager. Tests count presses through it.
void setClickSoundStarter(std::function<void()> starter);

} // namespace PressFeedback
