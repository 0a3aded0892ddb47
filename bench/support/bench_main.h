#pragma once

// The main of every benchmark program: a private temporary home (the XDG
// folders point below it), an offscreen application, the platform
// directories registered, then the registered benchmarks.
int runBenchmarks(int argc, char **argv);

#define PIMO_BENCHMARK_MAIN()                                                                                          \
    int main(int argc, char **argv) { return runBenchmarks(argc, argv); }
