#include "core/managers/font_manager.h"

FontManager &FontManager::instance()
{
    static FontManager manager;
    return manager;
}

void FontManager::init()
{
    initialized_ = true;
}
