/*
 * Tests the host channel at two levels. The first test calls the handler function directly with a
 * fake, and the second goes through the process-wide channel table with the real Linux operations,
 * where an unanswered method surfaces as an exception. The last asks the real operations for the
 * time zone.
 */
#include "platform/native_channel.h"

#include "host_channel_handler.h"
#include "support/scoped_time_zone.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// The fixed zone shows that the answer comes from the operations passed in, and the counters show
// that each call arrived once.
class FakeHostOperations : public HostPlatformOperations
{
public:
    QString currentTimeZoneId() const override { return QStringLiteral("Asia/Shanghai"); }
    void hideOtherApplications() override { ++hides; }
    void unhideAllApplications() override { ++unhides; }
    int hides = 0;
    int unhides = 0;
};

} // namespace

TEST(HostChannelTest, AnswersItsThreeMethodsAndNothingElse)
{
    FakeHostOperations operations;
    const MethodResult zone = handleHostChannelCall({QStringLiteral("getTimeZoneName"), {}}, operations);
    EXPECT_EQ(zone.kind, MethodResult::Kind::Value);
    EXPECT_EQ(zone.value.toString(), QStringLiteral("Asia/Shanghai"));

    // The argument 42 is ignored. These methods have nothing to return, so the result is a Value
    // holding an invalid QVariant, which differs from NotImplemented.
    for (const char *method : {"hideOtherApplications", "unhideAllApplications"}) {
        const MethodResult result = handleHostChannelCall({QString::fromLatin1(method), QVariant(42)}, operations);
        EXPECT_EQ(result.kind, MethodResult::Kind::Value) << method;
        EXPECT_FALSE(result.value.isValid()) << method;
    }
    EXPECT_EQ(operations.hides, 1);
    EXPECT_EQ(operations.unhides, 1);

    // Names match exactly: another case, a trailing space or an empty name is not recognised.
    for (const char *method : {"recognizeText", "gettimezonename", "", "getTimeZoneName "}) {
        EXPECT_EQ(handleHostChannelCall({QString::fromLatin1(method), {}}, operations).kind,
                  MethodResult::Kind::NotImplemented)
            << '"' << method << '"';
    }
}

TEST(HostChannelTest, LibrarySideSeesValuesAndTheMissingImplementationError)
{
    LinuxHostPlatformOperations operations;
    installHostChannel(operations);
    const QString zone
        = NativeChannels::instance().invokeMethod(kHostChannelName, QStringLiteral("getTimeZoneName")).toString();
    // The zone depends on the machine, so only its presence can be checked here.
    EXPECT_FALSE(zone.isEmpty());
    EXPECT_TRUE(
        NativeChannels::instance().invokeMethod(kHostChannelName, QStringLiteral("hideOtherApplications")).isNull());
    EXPECT_THROW(NativeChannels::instance().invokeMethod(kHostChannelName, QStringLiteral("recognizeText")),
                 MissingImplementationError);

    // With no handler left the error changes to MissingPluginError, which tells an absent channel
    // from an unknown method. Later tests also find the channel removed.
    NativeChannels::instance().removeHandler(kHostChannelName);
    EXPECT_THROW(NativeChannels::instance().invokeMethod(kHostChannelName, QStringLiteral("getTimeZoneName")),
                 MissingPluginError);
}

TEST(HostChannelTest, TimeZoneFollowsTheSystemSetting)
{
    const ScopedTimeZone zone("America/New_York");
    LinuxHostPlatformOperations operations;
    EXPECT_EQ(operations.currentTimeZoneId(), QStringLiteral("America/New_York"));
}
