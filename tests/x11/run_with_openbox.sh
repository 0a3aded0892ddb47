#!/usr/bin/env bash
# Runs a program on the current X display under the openbox window manager:
# starts openbox, waits (bounded) until it has taken the display, runs the
# program and ends openbox again. The program's exit status is the script's.
set -u
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
for _ in $(seq 1 100); do
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    break
  fi
  sleep 0.1
done
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
  echo "openbox did not start" >&2
  kill "$wm" 2>/dev/null
  exit 2
fi
"$@"
status=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
exit "$status"
