#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPIMO_BUILD_TESTS=ON
cmake --build build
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
