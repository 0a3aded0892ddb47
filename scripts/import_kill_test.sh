#!/usr/bin/env bash
# Kills an import loop with SIGKILL at 20 seeded moments and checks, at each
# next start, that every import is there whole with its history entry or not
# at all: every bill named by an entry, every entry's bills present, and no
# category, tag or member of an import left without a bill.
#   scripts/import_kill_test.sh [build folder] [kills] [seed]
set -euo pipefail
build=${1:-build}
kills=${2:-20}
RANDOM=${3:-115}
driver="$build/tests/pimo_import_kill_driver"
[[ -x "$driver" ]] || { echo "build the target pimo_import_kill_driver first" >&2; exit 2; }

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" XDG_CONFIG_HOME="$home/config"
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0

failures=0
for ((i = 1; i <= kills; i++)); do
  "$driver" import >"$home/out" 2>&1 &
  pid=$!
  # A seeded moment between 0.5 and 3 s in: past the start, inside an import.
  sleep "$(awk -v r="$RANDOM" 'BEGIN { printf "%.3f", 0.5 + r / 32768 * 2.5 }')"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  rounds=$(grep -c "^import" "$home/out" || true)
  if ! line=$("$driver" check 2>&1); then
    echo "FAIL after kill $i ($rounds imports done): $line"; failures=$((failures + 1))
  else
    echo "kill $i ($rounds imports done): $line"
  fi
done
echo "$kills kills, $failures failures"
[[ $failures -eq 0 ]]
