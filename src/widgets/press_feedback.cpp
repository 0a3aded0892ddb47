#include "widgets/press_feedback.h"

#include "core/managers/sound_manager.h"
#include "platform/haptics.h"

namespace {

std::function<void()> &starter()
{
    static std::function<void()> custom;
    return custom;
}

} // namespace

void PressFeedback::setClickSoundStarter(std::function<void()> custom)
{
    starter() = std::move(custom);
}

void PressFeedback::playClickSound()
{
    if (starter()) {
        starter()();
        return;
    }
    // The task runs on by itself; the press does not wait for the sound.
    SoundManager::instance().play();
}

void PressFeedback::tap(const std::function<void()> &action)
{
    playClickSound();
    if (action)
        action();
}

void PressFeedback::longPress(const std::function<void()> &action)
{
    playClickSound();
    Haptics::current().lightImpact();
    if (action)
        action();
}
