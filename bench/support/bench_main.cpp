#include "support/bench_main.h"

#include "platform/platform_registry.h"
#include "platform/process_time_zone.h"
#include "platform/standard_directories.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

int runBenchmarks(int argc, char **argv)
{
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
    pinProcessTimeZone();
    QApplication application(argc, argv);
    PlatformRegistry::instance().registerPlugin(std::make_shared<XdgStandardDirectories>());

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
