/*
 * Reads the profile at each call and rounds to the nearest pixel: 15 at scale 1.5 gives 23.
 */
#include "features/auth/auth_text_scale.h"

#include "app/data_center.h"

#include <algorithm>
#include <cmath>

double authTextScale()
{
    const auto &desktop = DataCenter::instance().profile().get().ext_setting.pcSetting;
    return desktop && desktop->fontScale > 0 ? desktop->fontScale : 1.0;
}

int authScaledPixels(int pixels)
{
    return std::max(8, int(std::lround(pixels * authTextScale())));
}
