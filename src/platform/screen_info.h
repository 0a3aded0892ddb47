#pragma once

#include "platform/platform_plugin.h"

#include <QList>
#include <QRect>

#include <optional>

// One display, in logical (device-independent) pixels.
struct ScreenDetails
{
    QString name;
    QRect geometry;
    // The part that windows may use: without panels, docks and task bars.
    QRect visibleArea;
    qreal devicePixelRatio = 1.0;
    bool isPrimary = false;
};

// The displays attached to this computer.
class ScreenInfo : public PlatformPlugin
{
public:
    QString registrationKey() const override { return QStringLiteral("screen_info"); }

    virtual QList<ScreenDetails> screens() const = 0;
    // None when no display is attached (a headless session).
    virtual std::optional<ScreenDetails> primaryScreen() const = 0;
    // The display that holds `globalPoint`, none when no display does.
    virtual std::optional<ScreenDetails> screenAt(const QPoint &globalPoint) const = 0;
};

// QGuiApplication's screens.
class QtScreenInfo : public ScreenInfo
{
public:
    QList<ScreenDetails> screens() const override;
    std::optional<ScreenDetails> primaryScreen() const override;
    std::optional<ScreenDetails> screenAt(const QPoint &globalPoint) const override;
};
