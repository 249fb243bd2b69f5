#!/usr/bin/env bash
# Starts the window on a virtual X server, waits until it is mapped with its title, asks it to
# close as a window manager would and expects a clean exit (status 0, nothing on stderr).
#
#   window_smoke.sh <lumora executable> <app_wm_delete executable> [screenshot.png]
set -u

lumora=$(realpath "$1")
close_tool=$(realpath "$2")
screenshot=${3:-}
title='Lumora 白光合成总控'

test_name="window smoke test"
workdir=$(mktemp -d)
source "$(dirname "$0")/virtual_display.sh"

"$lumora" >"$workdir/stdout" 2>"$workdir/stderr" &
lumora_pid=$!

window=
for _ in $(seq 300); do
  window=$(xdotool search --name "^${title}\$" 2>/dev/null | head -n1)
  [ -n "$window" ] && break
  kill -0 "$lumora_pid" 2>/dev/null || fail "lumora ended before its window appeared"
  sleep 0.1
done
[ -n "$window" ] || fail "no window titled \"$title\" within 30 s"

geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
[ "$geometry" = "1280x840" ] || fail "window is $geometry, expected 1280x840"

if [ -n "$screenshot" ]; then
  sleep 5  # the default design is computed in the background
  import -window root -crop 1280x840+0+0 "$screenshot" || fail "screenshot failed"
fi

"$close_tool" "$window" || fail "could not ask the window to close"
for _ in $(seq 100); do
  kill -0 "$lumora_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$lumora_pid" 2>/dev/null && fail "lumora still running 10 s after its window was closed"
wait "$lumora_pid"
status=$?
lumora_pid=
[ "$status" -eq 0 ] || fail "lumora exited with status $status"
[ -s "$workdir/stderr" ] && fail "lumora wrote to standard error"
echo "window smoke test: window \"$title\" opened at $geometry and closed cleanly"
