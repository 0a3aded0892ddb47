#include "core/managers/sound_manager.h"

SoundManager &SoundManager::instance()
{
    static SoundManager manager;
    return manager;
}

void SoundManager::loadSound(const QString &name)
{
    current_ = name;
}
