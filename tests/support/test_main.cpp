// The main of every test executable: a private temporary home, an offscreen
// application, the Linux platform facilities that need no window, and the
// reset of the process-wide state around every case.
#include "support/process_state_reset.h"
#include "support/test_environment.h"

#include "features/app_routes.h"
#include "support/private_home.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

namespace {
QString g_homePath;
}

#ifdef PIMO_ASAN_OPTIONS
namespace {

// The suppression files lie in "sanitizers" next to the test programs
// (tests/CMakeLists.txt copies them there), so that no unit carries the
// checkout's path and another checkout compiles the tests from ccache. This
// runs while the sanitizers start, before their interceptors work: a raw
// system call and plain loops, no library calls.
// Appends `text` (at most `count` characters of it) at `at`.
__attribute__((no_sanitize("address", "undefined"))) long appendText(char *buffer, long size, long at,
                                                                     const char *text, long count = 1L << 30)
{
    for (long i = 0; i < count && text[i] != '\0' && at < size - 1; ++i)
        buffer[at++] = text[i];
    buffer[at] = '\0';
    return at;
}

__attribute__((no_sanitize("address", "undefined"))) const char *withSuppressions(const char *file,
                                                                                  const char *options,
                                                                                  char *buffer, long size)
{
    char program[4096];
    const long length = syscall(SYS_readlink, "/proc/self/exe", program, sizeof program - 1);
    if (length <= 0)
        return options;
    long folderEnd = length;
    while (folderEnd > 0 && program[folderEnd - 1] != '/')
        --folderEnd;
    long at = appendText(buffer, size, 0, "suppressions=");
    at = appendText(buffer, size, at, program, folderEnd);
    at = appendText(buffer, size, at, "sanitizers/");
    at = appendText(buffer, size, at, file);
    at = appendText(buffer, size, at, ":");
    appendText(buffer, size, at, options);
    return buffer;
}

} // namespace

// The sanitizers' options of the test builds (tests/CMakeLists.txt), as their
// defaults: the variables ASAN_OPTIONS and so on still override them.
extern "C" const char *__asan_default_options()
{
    return PIMO_ASAN_OPTIONS;
}
extern "C" const char *__lsan_default_options()
{
    static char buffer[8192];
    return withSuppressions("lsan.supp", PIMO_LSAN_OPTIONS, buffer, sizeof buffer);
}
extern "C" const char *__ubsan_default_options()
{
    static char buffer[8192];
    return withSuppressions("ubsan.supp", PIMO_UBSAN_OPTIONS, buffer, sizeof buffer);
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
    usePrivateHome(home.path());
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
