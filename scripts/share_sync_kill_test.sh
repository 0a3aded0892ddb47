#!/usr/bin/env bash
# Two installations keep one shared book through the development server; one
# of them is killed with SIGKILL at seeded moments while it records bills and
# syncs (pushing and pulling). After each kill both installations sync, and
# then every bill must exist exactly once on the server and in both
# databases, nothing may be left unsent, and every shared bill must have its
# member links.
#   scripts/share_sync_kill_test.sh <pimo_dev_server> <pimo_share_sync_kill_driver> [kills] [seed]
set -euo pipefail
server=$1
driver=$2
kills=${3:-20}
seed=${4:-115}
RANDOM=$seed

home=$(mktemp -d)
server_pid=
cleanup() {
  local status=$?
  if [[ -n $server_pid ]]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$home"
  exit "$status"
}
trap cleanup EXIT
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0

"$server" --state "$home/server" >"$home/server.out" 2>"$home/server.err" &
server_pid=$!
for _ in $(seq 200); do [[ -s $home/server.out ]] && break; sleep 0.05; done
base=$(head -1 "$home/server.out")
[[ $base == http://127.0.0.1:* ]] || { echo "the server did not start"; cat "$home/server.err"; exit 1; }
printf '{"server_base_url": "%s"}\n' "$base" >"$home/settings.json"
export PIMO_APP_SETTINGS=$home/settings.json

# An installation: its own data, cache and configuration folders. `env`
# becomes the driver, so that a background run's $! is the driver itself.
as() {
  local who=$1
  shift
  env XDG_DATA_HOME="$home/$who/data" XDG_CACHE_HOME="$home/$who/cache" XDG_CONFIG_HOME="$home/$who/config" \
    "$driver" "$@"
}

as a signin alice >/dev/null
as b signin bob >/dev/null
as a create "Household" >/dev/null
code=$(as a invite)
as b join "$code" >/dev/null
as a record 3 a0 >>"$home/a.recorded"
as b record 3 b0 >>"$home/b.recorded"

failures=0
check() {
  as a check >"$home/a.json"
  as b check >"$home/b.json"
  python3 - "$home/server/server_state.json" "$home/a.json" "$home/b.json" "$home/a.recorded" "$home/b.recorded" "$1" <<'PY' || failures=$((failures + 1))
import collections, json, re, sys
state, a, b, a_log, b_log, after = sys.argv[1:]
server = [bill for bill in json.load(open(state))["share_books"]["bills"] if not bill.get("is_del")]
problems = []
by_remark = collections.Counter(bill.get("remark") for bill in server)
problems += [f"{remark} is {n} times on the server" for remark, n in by_remark.items() if n != 1]
ids = {bill["id"] for bill in server}
# A line cut by the kill is no record of a bill.
recorded = [m.group(1) for path in (a_log, b_log) for line in open(path)
            if (m := re.fullmatch(r"recorded (\S+)\n", line))]
problems += [f"{remark} never reached the server" for remark in recorded if by_remark[remark] == 0]
for name, path in (("a", a), ("b", b)):
    local = json.load(open(path))
    if local["integrity"] != "ok":
        problems.append(f"{name}: integrity {local['integrity']}")
    rows = local["bills"]
    counts = collections.Counter(row["sRid"] for row in rows)
    problems += [f"{name}: {sRid or 'a bill without server id'} is {n} times here" for sRid, n in counts.items() if n != 1 or not sRid]
    problems += [f"{name}: {sRid} is missing" for sRid in ids - set(counts)]
    problems += [f"{name}: {sRid} is not on the server" for sRid in set(counts) - ids]
    problems += [f"{name}: {row['remark']} is still unsent" for row in rows if row["unsync"] == 1]
    problems += [f"{name}: {row['remark']} has no member links" for row in rows if row["split"] and row["links"] == 0]
if problems:
    print(f"FAIL after {after}: " + "; ".join(problems[:10]))
    sys.exit(1)
PY
}

sync_all() {
  as a sync >/dev/null
  as b sync >/dev/null
  as a sync >/dev/null
}

sync_all
check "the first sync"
for ((i = 1; i <= kills; i++)); do
  as b record 1 "b$i" >>"$home/b.recorded"
  env XDG_DATA_HOME="$home/a/data" XDG_CACHE_HOME="$home/a/cache" XDG_CONFIG_HOME="$home/a/config" \
    "$driver" churn "a$i" "$RANDOM" >>"$home/a.recorded" 2>"$home/a.err" &
  pid=$!
  # A seeded moment between 0.4 and 1.9 s in: past the start, inside the
  # rounds of recording, pushing and pulling.
  sleep "$(awk -v r="$RANDOM" 'BEGIN { printf "%.3f", 0.4 + r / 32768 * 1.5 }')"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  sync_all
  check "kill $i"
done
bills=$(python3 -c 'import json,sys; print(sum(1 for b in json.load(open(sys.argv[1]))["share_books"]["bills"] if not b.get("is_del")))' "$home/server/server_state.json")
echo "$kills kills, $bills shared bills, $failures failures"
[[ $failures -eq 0 ]]
