#pragma once

#include "platform/platform_plugin.h"

#include <optional>

// This computer as the network client and the backups describe it.
struct DeviceInformation
{
    // The name the user gave the computer (the pretty host name when one is
    // set), else its host name.
    QString computerName;
    QString hostName;
    // The hardware model, none where the firmware does not tell it.
    std::optional<QString> modelName;
    // The operating system's pretty name, its identifier and its version.
    QString osName;
    QString osId;
    QString osVersion;
    QString kernelVersion;
    QString cpuArchitecture;
    // The system's persistent machine id, none where it cannot be read.
    std::optional<QString> machineId;
};

// Device information of this computer; read from local system files.
class DeviceInfo : public PlatformPlugin
{
public:
    QString registrationKey() const override { return QStringLiteral("device_info"); }

    virtual DeviceInformation deviceInformation() const = 0;
};

// Linux: QSysInfo, the DMI product name and /etc/machine-info.
class QtDeviceInfo : public DeviceInfo
{
public:
    DeviceInformation deviceInformation() const override;
};
