#pragma once

// A click and a short shake of the window, when a row is grabbed to be
// moved; runs after the caller's step and swallows every failure.
void playReorderGrabFeedback();
