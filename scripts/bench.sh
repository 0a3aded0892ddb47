#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs them; extra arguments go to
# every benchmark program (for example --benchmark_filter=Log).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
bash scripts/install-deps.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPIMO_BUILD_TESTS=OFF -DPIMO_BUILD_BENCH=ON
cmake --build build-bench
for program in build-bench/bench/bench_*; do
  # The glob also matches the build's own folders (bench_x_autogen), which
  # are executable too.
  [ -f "$program" ] && [ -x "$program" ] || continue
  QT_QPA_PLATFORM=offscreen "$program" "$@"
done
