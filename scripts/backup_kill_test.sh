#!/usr/bin/env bash
# Kills a backup and a restore with SIGKILL at 20 random moments each, and a
# restore at 20 random moments inside its rebuild of the unpacked database on
# the restore's worker thread (the live data must then be the previous
# round's), and checks, at the next start, that the database is whole
# (integrity_check "ok"), holds the bills of one of the two versions exactly,
# and that no temporary or snapshot file is left behind.
#   scripts/backup_kill_test.sh [build folder] [kills per mode]
set -euo pipefail
build=${1:-build}
kills=${2:-20}
driver="$build/tests/pimo_backup_kill_driver"
[[ -x "$driver" ]] || { echo "build the target pimo_backup_kill_driver first" >&2; exit 2; }

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" XDG_CONFIG_HOME="$home/config"
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0

"$driver" prepare "$home/files" >/dev/null
failures=0
check() {
  local expected=$1 line
  if ! line=$("$driver" check); then
    echo "FAIL after $2: $line"; failures=$((failures + 1)); return
  fi
  local bills
  bills=$(sed -n 's/.*bills \([0-9]*\).*/\1/p' <<<"$line")
  if [[ " $expected " != *" $bills "* ]]; then
    echo "FAIL after $2: $bills bills, expected one of $expected"; failures=$((failures + 1))
  fi
}

for mode in restore backup rebuild; do
  for ((i = 1; i <= kills; i++)); do
    if [[ $mode == rebuild ]]; then
      # The driver kills itself inside its first round's rebuild: the live
      # data must stay those the start before found.
      before=$("$driver" check | sed -n 's/.*bills \([0-9]*\).*/\1/p')
      PIMO_KILL_IN_REBUILD=1 "$driver" restore "$home/files/new.zip.velnor" "$home/files/old.zip.velnor" \
        >"$home/out" 2>&1 || true
      done_rounds=$(grep -c "^restore" "$home/out" || true)
      if [[ $done_rounds -ne 0 ]]; then
        echo "FAIL: rebuild kill $i came after $done_rounds rounds"; failures=$((failures + 1))
      fi
      check "$before" "rebuild kill $i"
      continue
    fi
    if [[ $mode == restore ]]; then
      "$driver" restore "$home/files/new.zip.velnor" "$home/files/old.zip.velnor" >"$home/out" 2>&1 &
    else
      "$driver" backup >"$home/out" 2>&1 &
    fi
    pid=$!
    # A random moment between 0.3 and 2.3 s in: past the start, inside the loop.
    sleep "$(awk -v r="$RANDOM" 'BEGIN { printf "%.3f", 0.3 + r / 32768 * 2 }')"
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    done_rounds=$(grep -c "^$mode" "$home/out" || true)
    check "200 50" "$mode kill $i ($done_rounds rounds done)"
  done
done
echo "$((3 * kills)) kills, $failures failures"
[[ $failures -eq 0 ]]
