#pragma once

#include "platform/platform_plugin.h"

// Haptic feedback: the short tick that a long press gives, and the firmer
// knock that a completed code entry gives.
class Haptics : public PlatformPlugin
{
public:
    QString registrationKey() const override { return QStringLiteral("haptics"); }

    virtual void lightImpact() = 0;
    virtual void mediumImpact() = 0;
    // A buzz of the given length, where the device has a vibration motor.
    virtual void vibrate(int milliseconds) { Q_UNUSED(milliseconds); }

    // The facility in use: the registered one, else the desktop's.
    static Haptics &current();
};

// Desktop machines have no vibration motor: the tick is felt nowhere, and a
// request does nothing.
class UnavailableHaptics : public Haptics
{
public:
    bool isAvailable() const override { return false; }
    void lightImpact() override { }
    void mediumImpact() override { }
};
