/*
 * Runs ChannelPlugin against a host channel whose answers come from a handler set by the test.
 * Ordinary calls hand back the host's value or throw when there is no handler or it answers with
 * an error. Text recognition instead turns the failures tried here into an empty optional and one
 * debug line. To see that line, the fixture installs a Qt message handler that fills a global
 * list, and it restores the previous handler after the test.
 */
#include "platform/native_channel.h"
#include "widgets/channel_plugin.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Global because Qt takes a plain function pointer as message handler, which cannot carry any
// state of the fixture.
QStringList g_debugLines;

void recordDebug(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg)
        g_debugLines.append(message);
}

// The host channel answered by the case's handler, removed afterwards.
class ChannelPluginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The list outlives a single test, so lines of an earlier one are dropped first.
        g_debugLines.clear();
        previous = qInstallMessageHandler(recordDebug);
    }
    void TearDown() override
    {
        qInstallMessageHandler(previous);
        // The channel registry is shared by the whole process; a handler left behind would answer
        // in the next test, where a missing host may be expected.
        NativeChannels::instance().removeHandler(kHostChannelName);
    }
    // Can be called again within a test, and the new handler then takes the place of the earlier
    // one.
    void answer(std::function<MethodResult(const MethodCall &)> handler)
    {
        NativeChannels::instance().setHandler(kHostChannelName, std::move(handler));
    }

    QtMessageHandler previous = nullptr;
};

TEST_F(ChannelPluginTest, TheHostsAnswersComeBackAndItsFailuresReachTheCaller)
{
    // No handler has been set yet, so the call must report the missing host instead of returning
    // an empty name.
    EXPECT_THROW(ChannelPlugin::getTimeZoneName(), MissingPluginError);
    QStringList calls;
    answer([&](const MethodCall &call) {
        calls.append(call.method);
        if (call.method == QLatin1String("getTimeZoneName"))
            return MethodResult::success(QStringLiteral("Asia/Shanghai"));
        if (call.method == QLatin1String("recognizeText"))
            return MethodResult::notImplemented();
        return MethodResult::success();
    });
    EXPECT_EQ(ChannelPlugin::getTimeZoneName(), QStringLiteral("Asia/Shanghai"));
    ChannelPlugin::hideOtherApplications();
    ChannelPlugin::unhideAllApplications();
    // The two application calls give nothing back, so the recorded method names and their order
    // are the proof that they reached the host.
    EXPECT_EQ(calls, (QStringList {QStringLiteral("getTimeZoneName"), QStringLiteral("hideOtherApplications"),
                                   QStringLiteral("unhideAllApplications")}));
    answer([](const MethodCall &) { return MethodResult::error(QStringLiteral("E"), QStringLiteral("down")); });
    EXPECT_THROW(ChannelPlugin::hideOtherApplications(), PlatformCallError);
}

// Any failure of text recognition gives none and says so on the console.
TEST_F(ChannelPluginTest, TextRecognitionGivesNoneOnAnyFailure)
{
    const struct
    {
        const char *name;
        std::optional<MethodResult> result; // none: no host handler at all
        // No value here also means that exactly one debug line is expected.
        std::optional<QStringList> lines;
    } cases[] = {
        {"no host", std::nullopt, std::nullopt},
        {"no handler for the method", MethodResult::notImplemented(), std::nullopt},
        {"an error answer", MethodResult::error(QStringLiteral("E")), std::nullopt},
        {"not a list", MethodResult::success(QStringLiteral("a line")), std::nullopt},
        {"a list of other things", MethodResult::success(QVariantList {1, 2}), std::nullopt},
        {"the lines", MethodResult::success(QVariantList {QStringLiteral("合计"), QStringLiteral("12.50")}),
         QStringList {QStringLiteral("合计"), QStringLiteral("12.50")}},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        g_debugLines.clear();
        // Takes away the previous round's handler, which keeps a reference to that round's path.
        // It also makes sure that the case without a host really has none.
        NativeChannels::instance().removeHandler(kHostChannelName);
        QString path;
        if (testCase.result) {
            const MethodResult result = *testCase.result;
            answer([&path, result](const MethodCall &call) {
                path = call.arguments.toString();
                return result;
            });
        }
        // Compares optionals, so a failure has to give no value; an empty list would not match.
        EXPECT_EQ(ChannelPlugin::recognizeText(QStringLiteral("/tmp/picture.png")), testCase.lines);
        if (testCase.result)
            EXPECT_EQ(path, QStringLiteral("/tmp/picture.png"));
        EXPECT_EQ(g_debugLines.size(), testCase.lines ? 0 : 1);
        if (!testCase.lines && !g_debugLines.isEmpty())
            EXPECT_TRUE(g_debugLines.first().startsWith(QStringLiteral("Error recognizing text: ")));
    }
}

} // namespace
