#include "platform/audio_session.h"

#include <algorithm>
#include <cmath>

void LinuxAudioSession::setVolume(double volume)
{
    // A NaN would pass the clamp and silence or break every player.
    if (std::isnan(volume))
        return;
    const double clamped = std::clamp(volume, 0.0, 1.0);
    if (clamped == volume_)
        return;
    volume_ = clamped;
    Q_EMIT volumeChanged(volume_);
}
