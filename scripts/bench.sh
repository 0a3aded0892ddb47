#!/usr/bin/env bash
# Builds the benchmarks optimised (as the application is, so the two builds
# share their compiled objects through ccache) and runs them; extra arguments go to
# every benchmark program (for example --benchmark_filter=Log).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
bash scripts/install-deps.sh
# The balance benchmark compares the account balances with the ledger
# program's over the same bills.
if ! dpkg-query -W -f='${Status}' ledger 2>/dev/null | grep -q "install ok installed"; then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
  fi
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends ledger
fi
source scripts/lib/toolchain.sh
cmake -S . -B build-bench -G Ninja "${pimo_compilers[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPIMO_BUILD_TESTS=OFF -DPIMO_BUILD_BENCH=ON
cmake --build build-bench
for program in build-bench/bench/bench_*; do
  # The glob also matches the build's own folders (bench_x_autogen), which
  # are executable too.
  [ -f "$program" ] && [ -x "$program" ] || continue
  QT_QPA_PLATFORM=offscreen "$program" "$@"
done
