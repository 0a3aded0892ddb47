#pragma once

#include "platform/platform_plugin.h"

#include <QColor>

// The desktop's appearance: its accent colour and whether it is dark.
class SystemTheme : public PlatformPlugin
{
public:
    QString registrationKey() const override { return QStringLiteral("system_theme"); }

    virtual QColor accentColor() const = 0;
    virtual bool isDarkMode() const = 0;
};

// Read from the application palette, which Qt takes from the desktop's
// theme: the accent is the highlight colour, and the desktop counts as dark
// when the window background is darker than mid-grey.
class QtSystemTheme : public SystemTheme
{
public:
    QColor accentColor() const override;
    bool isDarkMode() const override;
};
