// The main of every test executable: a private temporary home, an offscreen
// application, the Linux platform facilities that need no window, and the
// reset of the process-wide state around every case.
#include "support/process_state_reset.h"
#include "support/test_environment.h"

#include "features/app_routes.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {
QString g_homePath;
}

#ifdef PIMO_ASAN_OPTIONS
// The sanitizers' options of the test builds (tests/CMakeLists.txt), as their
// defaults: the variables ASAN_OPTIONS and so on still override them.
extern "C" const char *__asan_default_options()
{
    return PIMO_ASAN_OPTIONS;
}
extern "C" const char *__lsan_default_options()
{
    return PIMO_LSAN_OPTIONS;
}
extern "C" const char *__ubsan_default_options()
{
    return PIMO_UBSAN_OPTIONS;
}
#endif

QString testHomePath()
{
    return g_homePath;
}

int main(int argc, char **argv)
{
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/pimo-test-XXXXXX"));
    if (!home.isValid())
        return 2;
    g_homePath = home.path();
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("PIMO_TEST_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    else
        qputenv("QT_QPA_PLATFORM", qgetenv("PIMO_TEST_PLATFORM"));
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PimoDesktop"));
    registerTestPlatform();
    registerAppRoutes();

    ::testing::InitGoogleMock(&argc, argv);
    // gtest owns the listener from here on.
    ::testing::UnitTest::GetInstance()->listeners().Append(new ProcessStateReset);
    return RUN_ALL_TESTS();
}
