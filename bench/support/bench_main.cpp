#include "support/bench_main.h"
#include "support/data_generator.h"

#include "platform/platform_registry.h"
#include "platform/process_time_zone.h"
#include "platform/standard_directories.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

int runBenchmarks(int argc, char **argv)
{
    // --bills=N sets the generated database's size for this run, as
    // PIMO_BENCH_BILLS does; Google Benchmark never sees the flag.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--bills=", 8) == 0)
            qputenv("PIMO_BENCH_BILLS", QByteArray(argv[i] + 8));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/pimo-bench-XXXXXX"));
    if (!home.isValid())
        return 2;
    // PIMO_KEEP_BENCH_HOME=1 keeps the generated data, to open the program
    // on it (XDG_DATA_HOME and XDG_CACHE_HOME below the printed folder).
    if (qEnvironmentVariableIsSet("PIMO_KEEP_BENCH_HOME")) {
        home.setAutoRemove(false);
        std::fprintf(stderr, "bench home: %s\n", qPrintable(home.path()));
    }
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The web chart benchmarks start Chromium, which will not run its
    // sandbox as root (the build machines run as root) nor find a GPU
    // offscreen; the tests start it the same way.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    pinProcessTimeZone();
    QApplication application(argc, argv);
    PlatformRegistry::instance().registerPlugin(std::make_shared<XdgStandardDirectories>());

    benchmark::Initialize(&argc, argv);
    // Printed in the header of every run, so that figures at two sizes are told apart.
    benchmark::AddCustomContext("bills", std::to_string(benchBillCount()));
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
