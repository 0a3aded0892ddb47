#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
source scripts/lib/build_stats.sh
source scripts/lib/toolchain.sh
started=$SECONDS
bash scripts/install-deps.sh
packages_done=$SECONDS
# The tests run under AddressSanitizer, UndefinedBehaviorSanitizer and the
# library's assertions; the application build (scripts/run.sh) has none.
cmake -S . -B build -G Ninja "${pimo_compilers[@]}" -DCMAKE_BUILD_TYPE=Debug -DPIMO_BUILD_TESTS=ON -DPIMO_SANITIZE=ON >/dev/null
configured=$SECONDS
build_stats_begin build
cmake --build build
build_summary=$(build_stats_end build "build")
built=$SECONDS
# Each test program runs whole in a few shards at once, every shard in a
# shuffled order (tests/CMakeLists.txt). The seed is printed so that a failing
# order can be run again: PIMO_TEST_SEED=N scripts/test.sh, or one program
# alone with --gtest_shuffle --gtest_random_seed=N.
seed=${PIMO_TEST_SEED:-$((RANDOM % 100000 + 1))}
echo "Shuffle seed: $seed"
export GTEST_RANDOM_SEED=$seed
status=0
# A shard that fails is run once more before the run counts as failed: the
# screen tests on a real X display still fail now and then on where the
# keyboard focus or a fading sheet stands when they look (printed above the
# second run); a test that fails twice fails the run.
ctest --test-dir build --output-on-failure --repeat until-pass:2 -j "$(nproc)" || status=$?
tested=$SECONDS
minutes() { awk -v s="$1" 'BEGIN { printf "%d min %02d s", s / 60, s % 60 }'; }
echo "Phases: packages $(minutes $((packages_done - started))), configure $(minutes $((configured - packages_done))), build $(minutes $((built - configured))), tests $(minutes $((tested - built))); total $(minutes $((tested - started)))"
echo "$build_summary"
[ "$status" -eq 0 ] || echo "Shuffle seed of the failing run: $seed"
exit "$status"
