#!/usr/bin/env bash
# Drives the real window on a virtual X server the way a user would: waits for the default
# design, types a new blue peak into its field, imports a replacement CF_G through the open
# dialog, exports through the save dialog, and checks the exported file against the report that
# the command line computes for the same inputs. Closes the window and expects a clean exit.
#
#   window_e2e.sh <lumora executable> <app_wm_delete executable> [screenshot folder]
#
# The click positions are those of the side panel's layout with the 15 px interface font.
set -u

lumora=$(realpath "$1")
close_tool=$(realpath "$2")
shots=${3:-}
title='Lumora 白光合成总控'

test_name="window end-to-end test"
workdir=$(mktemp -d)
source "$(dirname "$0")/virtual_display.sh"

shot() {
  [ -n "$shots" ] && import -window root -crop 1280x840+0+0 "$shots/$1.png"
}

# Waits up to $1 tenths of a second for the command after it to succeed.
wait_for() {
  local tries=$1
  shift
  for _ in $(seq "$tries"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

window_named() { xdotool search --name "^$1\$" >/dev/null 2>&1; }
no_window_named() { ! window_named "$1"; }
# GTK's dialogs carry the class "Lumora"; the save dialog is the only large one.
gtk_dialog_window() {
  xwininfo -root -tree | grep -E '\("lumora" "Lumora"\) +[0-9]{3,}x[0-9]{3,}' | awk '{print $1}'
}
gtk_dialog_open() { [ -n "$(gtk_dialog_window)" ]; }

# A flat replacement filter, 401 samples on the grid.
cf_g="$workdir/cf_g_flat.json"
values=$(printf '0.05,%.0s' $(seq 401))
values=${values%,}
wavelengths=$(seq -s, 380 780)
printf '{"name":"flat","description":"test","wavelengths":[%s],"intensities":[%s]}' \
  "$wavelengths" "$values" >"$cf_g"

cd "$workdir"
"$lumora" >"$workdir/stdout" 2>"$workdir/stderr" &
lumora_pid=$!
wait_for 300 window_named "$title" || fail "no window titled \"$title\""
window=$(xdotool search --name "^${title}\$" | head -n1)
sleep 4  # the default design
shot 1-default

# Blue peak: Ctrl+click turns the drag value into a text field with its content selected.
xdotool windowfocus "$window"
xdotool mousemove 173 47
sleep 0.3
xdotool keydown ctrl click 1 keyup ctrl
sleep 0.3
xdotool type --delay 30 '450'
xdotool key Return
sleep 3
shot 2-blue-450

# Import a replacement CF_G through the open dialog, typing the path into its location field.
xdotool mousemove 142 394
sleep 0.3
xdotool click 1
wait_for 100 window_named '导入替换CF_G（绿屏）' || fail "the open dialog did not appear"
sleep 1
dialog=$(xdotool search --name '^导入替换CF_G（绿屏）$' | head -n1)
xdotool windowfocus "$dialog"
xdotool mousemove 500 300
xdotool key ctrl+l
sleep 0.3
xdotool type --delay 20 "$cf_g"
sleep 0.3
xdotool key Return
wait_for 100 no_window_named '导入替换CF_G（绿屏）' || fail "the open dialog did not close"
sleep 3
shot 3-cf-g-imported

# Export through the save dialog: its name field holds the proposed name, replaced by a path.
xdotool mousemove 52 505
sleep 0.3
xdotool click 1
wait_for 100 gtk_dialog_open || { shot 9-no-save-dialog; fail "the save dialog did not appear"; }
sleep 1
exported="$workdir/export/white_spectrum.json"
mkdir -p "$workdir/export"
xdotool windowfocus "$(gtk_dialog_window | head -n1)"
xdotool mousemove 500 300
xdotool key ctrl+a
xdotool type --delay 20 "$exported"
sleep 0.3
xdotool key Return
wait_for 100 test -s "$exported" || fail "no exported file"
sleep 0.5
shot 4-exported

# The report the command line gives for the same inputs.
request=$(printf '{"blue_peak_nm":450,"overrides":{"cf_g":[%s]}}' "$values")
"$lumora" --json "$request" >"$workdir/reference.json" || fail "the command line failed"

check() {
  jq -e --slurpfile ref "$workdir/reference.json" "$1" "$exported" >/dev/null ||
    fail "exported file: $2"
}
check '$ref[0].report.white_spectrum == .white_spectrum' "white spectrum differs from the report"
check '$ref[0].report.white_xy == .white_xy' "white point differs from the report"
check '$ref[0].report.channels.g1.xy == .channels.G1' "G1 is not that of the imported CF_G"
check '$ref[0].report.channels.b1.xy == .channels.B1' "B1 differs from the report"
check '(.wavelengths | length == 401 and .[0] == 380 and .[400] == 780)' "wavelengths"
check '(.white_spectrum[40:121] | to_entries | max_by(.value) | .key + 420) as $p | ($p >= 446 and $p <= 454)' \
  "white spectrum does not peak near the typed blue peak"
[ "$(sed -n 2p "$exported")" = '  "channels": {' ] || fail "first key is not channels"
grep -qx '    380,' "$exported" || fail "wavelengths are not written as integers"

"$close_tool" "$window" || fail "could not ask the window to close"
wait_for 100 sh -c "! kill -0 $lumora_pid 2>/dev/null" || fail "lumora did not exit"
wait "$lumora_pid"
status=$?
lumora_pid=
[ "$status" -eq 0 ] || fail "lumora exited with status $status"
echo "window end-to-end test: typed peak, imported CF_G and exported file match the command line"
