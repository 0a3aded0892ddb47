#pragma once

#include "widgets/number_wheel.h"

#include <algorithm>

// The wheels of the date and time pickers: rows of `itemHeight`, as many as
// a block of `blockHeight` shows, the middle one's text grown by 47/42, no
// band of their own (the picker draws one across its wheels).
inline NumberWheelOptions pickerWheelOptions(int minimum, int maximum, int itemHeight, int blockHeight,
                                             double magnification = 47.0 / 42.0)
{
    NumberWheelOptions options;
    options.minimum = minimum;
    options.maximum = maximum;
    options.rowHeight = itemHeight;
    options.visibleRows = std::max(1, blockHeight / itemHeight);
    options.textSize = 18;
    options.magnification = magnification;
    options.paintBand = false;
    return options;
}
