# Sourced by the window tests: a private virtual X server for one test, and the environment the
# window runs in there. The sourcing script sets `test_name` and `workdir` first; lumora's
# standard error is expected in "$workdir/stderr" and lumora_pid is set once lumora runs.

# xdotool matches the Chinese window titles only when it reads them in a UTF-8 locale.
export LC_ALL=C.UTF-8

xvfb_pid=
lumora_pid=
cleanup() {
  [ -n "$lumora_pid" ] && kill "$lumora_pid" 2>/dev/null
  # Waiting for the server matters: one still shutting down removes its socket, which can by
  # then belong to the next test's server that took the same display number.
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$workdir"
}
trap cleanup EXIT

fail() {
  echo "$test_name: $*" >&2
  [ -s "$workdir/stderr" ] && sed 's/^/  lumora: /' "$workdir/stderr" >&2
  exit 1
}

# A display number nobody uses; Xvfb writes it to the descriptor once it accepts connections.
# -noreset: by default the server resets when its last client leaves (the probe below), and a
# client connecting during that reset is turned away ("Failed to open display", about one start
# in eight here).
exec 3>"$workdir/display"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset >"$workdir/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do
  [ -s "$workdir/display" ] && break
  sleep 0.1
done
[ -s "$workdir/display" ] || fail "Xvfb did not start: $(cat "$workdir/xvfb.log")"
export DISPLAY=":$(head -n1 "$workdir/display")"
# Make sure the announced server is there to talk to.
for _ in $(seq 50); do
  xdotool getdisplaygeometry >/dev/null 2>&1 && break
  kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb ended: $(cat "$workdir/xvfb.log")"
  sleep 0.1
done
xdotool getdisplaygeometry >/dev/null 2>&1 || fail "no answer from Xvfb on $DISPLAY"

# Mesa's software renderer stands in for a graphics card.
export LIBGL_ALWAYS_SOFTWARE=1
# The window keeps its last design in the configuration folder; each test starts from none.
export XDG_CONFIG_HOME="$workdir/config"
# No session bus here: GTK keeps its settings in memory instead of warning about dconf.
export GSETTINGS_BACKEND=memory
# Under AddressSanitizer, the OpenGL driver (Mesa's JIT) leaves a few allocations at exit that
# the leak checker cannot attribute; the unit tests check Lumora's own memory for leaks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
