#pragma once

#include "app/app_theme.h"

// Installs the light or the dark theme for the rest of the test; the process
// reset puts the default theme back after it.
inline void useDarkAppearance(bool dark)
{
    AppTheme::instance().setInputsProvider([dark] {
        ThemeInputs inputs;
        inputs.appearance = dark ? ThemeInputs::Appearance::dark : ThemeInputs::Appearance::light;
        return inputs;
    });
    AppTheme::instance().refreshThemeForAppSettingMode();
}
