#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
bash scripts/install-deps.sh
# The tests run under AddressSanitizer, UndefinedBehaviorSanitizer and the
# library's assertions; the application build (scripts/run.sh) has none.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPIMO_BUILD_TESTS=ON -DPIMO_SANITIZE=ON
cmake --build build
# The same options as the tests' own environment (tests/CMakeLists.txt), for
# the test discovery that runs each program before its tests.
sanitizers="$top/tests/sanitizers"
# new_delete_type_mismatch: see tests/CMakeLists.txt (QtWebEngine's own frees).
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:new_delete_type_mismatch=0"
export LSAN_OPTIONS="suppressions=$sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="suppressions=$sanitizers/ubsan.supp:print_stacktrace=1:halt_on_error=1"
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j "$(nproc)"
# ctest gives every case a process of its own, which hides a case that leans
# on what another left behind: run each suite once more whole, shuffled. The
# seed is printed so a failing order can be run again (PIMO_TEST_SEED=N).
seed=${PIMO_TEST_SEED:-$((RANDOM % 100000 + 1))}
echo "Whole-suite shuffled runs, --gtest_random_seed=$seed"
for suite in build/tests/*_tests; do
    echo "== $suite"
    QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu \
        "$suite" --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1
done
