#include "platform/device_info.h"

#include <QSysInfo>

#include <gtest/gtest.h>

TEST(DeviceInfoTest, DescribesThisComputer)
{
    const DeviceInformation info = QtDeviceInfo().deviceInformation();

    EXPECT_EQ(info.hostName, QSysInfo::machineHostName());
    // The computer name falls back to the host name, so it is never empty
    // where the host has a name.
    if (!info.hostName.isEmpty()) {
        EXPECT_FALSE(info.computerName.isEmpty());
    }
    EXPECT_FALSE(info.osName.isEmpty());
    EXPECT_FALSE(info.kernelVersion.isEmpty());
    EXPECT_FALSE(info.cpuArchitecture.isEmpty());
    // Absent values are none, never empty texts.
    if (info.modelName) {
        EXPECT_FALSE(info.modelName->isEmpty());
    }
    if (info.machineId) {
        EXPECT_FALSE(info.machineId->isEmpty());
    }
}
