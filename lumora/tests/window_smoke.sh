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

workdir=$(mktemp -d)
xvfb_pid=
lumora_pid=
cleanup() {
  [ -n "$lumora_pid" ] && kill "$lumora_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$workdir"
}
trap cleanup EXIT

fail() {
  echo "window smoke test: $*" >&2
  [ -s "$workdir/stderr" ] && sed 's/^/  lumora: /' "$workdir/stderr" >&2
  exit 1
}

# A display number nobody uses; Xvfb writes it to the descriptor once it accepts connections.
exec 3>"$workdir/display"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp >"$workdir/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do
  [ -s "$workdir/display" ] && break
  sleep 0.1
done
[ -s "$workdir/display" ] || fail "Xvfb did not start: $(cat "$workdir/xvfb.log")"
export DISPLAY=":$(head -n1 "$workdir/display")"
# The server announces its number once it listens; make sure it is still there to talk to.
for _ in $(seq 50); do
  xdotool getdisplaygeometry >/dev/null 2>&1 && break
  kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb ended: $(cat "$workdir/xvfb.log")"
  sleep 0.1
done

# Mesa's software renderer stands in for a graphics card.
export LIBGL_ALWAYS_SOFTWARE=1
export GSETTINGS_BACKEND=memory
# Under AddressSanitizer, the OpenGL driver (Mesa's JIT) leaves a few allocations at exit that
# the leak checker cannot attribute; the unit tests check Lumora's own memory for leaks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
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
