#pragma once

#include "platform/native_channel.h"

// The three things the host does for the application library's channel.
class HostPlatformOperations
{
public:
    virtual ~HostPlatformOperations() = default;
    // The system's current time-zone identifier (IANA, such as "Asia/Shanghai").
    virtual QString currentTimeZoneId() const = 0;
    virtual void hideOtherApplications() = 0;
    virtual void unhideAllApplications() = 0;
};

// Linux: the zone comes from the system settings; a desktop here has no
// notion of hiding every other application, so both of those calls do nothing
// and still answer as done.
class LinuxHostPlatformOperations : public HostPlatformOperations
{
public:
    QString currentTimeZoneId() const override;
    void hideOtherApplications() override { }
    void unhideAllApplications() override { }
};

// Answers one call on "com.fernquay/channel": method names compare exactly;
// arguments are ignored; every other name gets the not-implemented answer.
MethodResult handleHostChannelCall(const MethodCall &call, HostPlatformOperations &operations);

// Opens the host's channel with `operations` answering it.
void installHostChannel(HostPlatformOperations &operations);
