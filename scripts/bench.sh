#!/usr/bin/env bash
# Builds the benchmarks optimised (Release) in build-bench/ and runs every
# program at each database size of PIMO_BENCH_SIZES (bills; 100,000 and
# 1,000,000 unless set), so that the growth of each cost shows. The generated
# databases are kept in build-bench/bench/bench-data and made once. Extra
# arguments go to every benchmark program (for example --benchmark_filter=Log).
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
cmake -S . -B build-bench -G Ninja "${pimo_compilers[@]}" -DCMAKE_BUILD_TYPE=Release -DPIMO_BUILD_TESTS=OFF -DPIMO_BUILD_BENCH=ON
nice cmake --build build-bench -- -j 4 -l 20
for bills in ${PIMO_BENCH_SIZES:-100000 1000000}; do
  for program in build-bench/bench/bench_*; do
    # The glob also matches the build's own folders (bench_x_autogen), which
    # are executable too.
    [ -f "$program" ] && [ -x "$program" ] || continue
    echo "== $(basename "$program") at $bills bills"
    PIMO_BENCH_BILLS=$bills QT_QPA_PLATFORM=offscreen nice "$program" "$@"
  done
done
