#!/usr/bin/env bash
# The Windows build: cross-compiles lumora.exe (GUI subsystem, with the window: Dear ImGui and
# GLFW from Debian's source packages, tools/windows/build_window_deps.sh) with MinGW-w64 into
# build-windows, packs it with cpack into lumora-<version>-setup.exe (NSIS) and a zip, installs
# that silently under wine and runs the installed programs: every example request against its
# stored report byte for byte, a sweep of requests against the Linux build byte for byte, the
# Windows-specific paths (line feeds, UTF-8 file names, NUL) and error paths of the command line,
# and the window itself on a virtual X server (opens, computes, draws, closes cleanly), with a
# Chinese font placed in the prefix's Fonts folder as Windows ships one; and lumora-batch.exe
# (zlib, minizip and libxlsxwriter from Debian's source packages too) on a small table against the
# Linux lumora-batch. Then uninstalls silently and checks that nothing is left. Ends with
# "N passed, N failed".
# Usage: tools/ci/30-windows.sh [PATH/TO/LINUX/lumora]   (default build/lumora/lumora)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
linux_exe=$(realpath -m "${1:-build/lumora/lumora}")

packages=(g++-mingw-w64-x86-64-posix wine64 dpkg-dev nsis imagemagick xvfb xdotool fonts-noto-cjk)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

deps=$root/build-windows-deps
bash tools/windows/build_window_deps.sh "$deps" 2>&1 | grep -v 'warning\|gpgv\|^ *|\|~~~\|memset' || true
[ -f "$deps/.complete" ] && [ -f "$deps/.complete-batch" ] ||
  { echo "the libraries for Windows (the window's, lumora-batch's) did not build"; exit 1; }
export LUMORA_WINDOWS_DEPS=$deps PKG_CONFIG_LIBDIR=$deps/lib/pkgconfig
# Through ccache where there is one, with paths relative to the checkout: a later run in another
# clone on the same machine recompiles only what changed.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR=$root
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMORA_BUILD_GUI=ON -DLUMORA_BUILD_TESTS=OFF \
  -DLUMORA_IMGUI_BACKENDS_DIR="$deps/src/imgui/backends" "${launcher[@]}" >/dev/null
cmake --build build-windows --target lumora lumora_batch -j "$(nproc)"
exe=$root/build-windows/lumora/lumora.exe
batch_exe=$root/build-windows/lumora/lumora-batch.exe
(cd build-windows && cpack -G "NSIS;ZIP" >cpack.log 2>&1) ||
  { tail -20 build-windows/cpack.log; echo "cpack failed"; exit 1; }

# A fresh wine prefix per run. wine takes file names and arguments from the Unix side as UTF-8
# only under a UTF-8 locale. No display is needed: the program never opens a window here.
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
work=$(mktemp -d /tmp/lumora-windows.XXXXXX)
# No menu entries: winemenubuilder would copy the installer's Start-menu entry into the desktop's.
export WINEPREFIX=$work/prefix WINEDEBUG=-all LC_ALL=C.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  "$(dirname "$wine")/wineserver" -k 2>/dev/null || wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
echo "Starting wine ($("$wine" --version)) in $WINEPREFIX"
timeout 300 "$wine" wineboot -i >/dev/null 2>&1 || { echo "wineboot failed"; exit 1; }
# A Chinese font where Windows keeps Microsoft YaHei: the window looks for one in that folder.
cp /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc "$WINEPREFIX/drive_c/windows/Fonts/"

passed=0
failed=0
pass() { passed=$((passed + 1)); }
fail() {
  echo "FAIL $1"
  failed=$((failed + 1))
}

# run OUT_PREFIX ARGS...: lumora.exe with the given arguments in $work/cases, standard input from
# $stdin_file; leaves OUT_PREFIX.out, OUT_PREFIX.err and OUT_PREFIX.status.
stdin_file=/dev/null
run() {
  local prefix=$1
  shift
  local status=0
  (cd "$work/cases" && timeout 120 "$wine" "$exe" "$@") <"$stdin_file" >"$prefix.out" \
    2>"$prefix.err" || status=$?
  echo "$status" >"$prefix.status"
}
# run_linux OUT_PREFIX ARGS...: the same with the Linux build.
run_linux() {
  local prefix=$1
  shift
  local status=0
  (cd "$work/cases" && "$linux_exe" "$@") <"$stdin_file" >"$prefix.out" 2>"$prefix.err" ||
    status=$?
  echo "$status" >"$prefix.status"
}
status_of() { cat "$1.status"; }
starts_with() { [ "$(head -c "$(printf %s "$2" | wc -c)" "$1")" = "$2" ]; }

mkdir -p "$work/cases" "$work/got"
cd "$work/cases"

# The installer, named after the version the program prints, installed silently into a folder of
# our choosing (/D= takes the rest of the command line, unquoted: a path without spaces here).
# Every check after this one runs the installed programs.
version=$("$linux_exe" --version | awk '{print $NF}')
setup=$root/build-windows/lumora-$version-setup.exe
zip=$root/build-windows/lumora-$version-win64.zip
installed=$WINEPREFIX/drive_c/Apps/Lumora
start_menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Lumora"
installed_files=(bin/lumora.exe bin/lumora-batch.exe README.md examples/default.request.json
                 examples/default.report.json examples/explore/sweep.json Uninstall.exe)
install_status=0
[ -f "$setup" ] &&
  timeout 120 "$wine" "$setup" /S '/D=C:\Apps\Lumora' >"$work/got/setup.out" 2>&1 ||
  install_status=$?
missing_files=()
for file in "${installed_files[@]}"; do [ -f "$installed/$file" ] || missing_files+=("$file"); done
if [ "$install_status" = 0 ] && [ ${#missing_files[@]} -eq 0 ] && [ -f "$start_menu/Lumora.lnk" ] &&
  [ "$(ls "$installed/examples" | wc -l)" = "$(ls "$root/examples" | grep -vc '^check\.sh$')" ]
then
  pass
  exe=$installed/bin/lumora.exe
  batch_exe=$installed/bin/lumora-batch.exe
else
  fail "installing $(basename "$setup") (exit $install_status; missing: ${missing_files[*]:-none}; \
Start-menu entry: $(ls "$start_menu" 2>&1 | tr '\n' ' '))"
fi
# The zip holds the same files in one folder, less the uninstaller.
if python3 - "$zip" "$installed" "lumora-$version-win64" <<'PY'
import os, sys, zipfile
archive, installed, top = sys.argv[1:]
in_zip = {n[len(top) + 1:] for n in zipfile.ZipFile(archive).namelist()
          if n.startswith(top + "/") and not n.endswith("/")}
on_disk = {os.path.relpath(os.path.join(d, f), installed).replace(os.sep, "/")
           for d, _, files in os.walk(installed) for f in files} - {"Uninstall.exe"}
sys.exit(0 if in_zip and in_zip == on_disk else 1)
PY
then pass; else fail "$(basename "$zip") does not hold the installed files"; fi

subsystem=$(x86_64-w64-mingw32-objdump -p "$exe" | grep '^Subsystem' || true)
if [[ "$subsystem" == *"Windows GUI"* ]]; then pass; else fail "lumora.exe subsystem: $subsystem"; fi

# The stored examples: the same bytes as on Linux, through --output and through standard output
# (where the only addition is one line feed, no CR). The panel analysis computes Planck's law and
# powers, where MinGW's exp and pow may differ from glibc's in the last bit: a report with a panel
# must hold the same text but for numbers within 1e-9 of each other, relatively.
same_report() {  # got expected
  cmp -s "$1" "$2" && return 0
  grep -q '"panel": {' "$2" || return 1
  python3 - "$1" "$2" <<'PY'
import json, math, sys
def near(a, b):
    if isinstance(a, dict):
        return isinstance(b, dict) and a.keys() == b.keys() and all(near(a[k], b[k]) for k in a)
    if isinstance(a, list):
        return isinstance(b, list) and len(a) == len(b) and all(map(near, a, b))
    if isinstance(a, float) and isinstance(b, float):
        return math.isclose(a, b, rel_tol=1e-9, abs_tol=1e-300)
    return a == b
with open(sys.argv[1], "rb") as f: got = f.read()
with open(sys.argv[2], "rb") as f: want = f.read()
sys.exit(0 if got.count(b"\n") == want.count(b"\n") and near(json.loads(got), json.loads(want)) else 1)
PY
}
for request in "$root"/examples/*.request.json; do
  name=$(basename "$request" .request.json)
  report=$root/examples/$name.report.json
  expected_status=1
  grep -q '"ok": true' "$report" && expected_status=0
  cp "$request" "$work/cases/$name.request.json"
  run "$work/got/$name-file" --json --input "$name.request.json" --output "$name.json"
  if same_report "$name.json" "$report" && [ "$(status_of "$work/got/$name-file")" = "$expected_status" ]
  then pass; else fail "example $name through --output (exit $(status_of "$work/got/$name-file"))"; fi
  stdin_file=$name.request.json
  run "$work/got/$name-stdin" --json
  stdin_file=/dev/null
  cat "$report" >"$work/got/$name-expected.out"
  printf '\n' >>"$work/got/$name-expected.out"
  if same_report "$work/got/$name-stdin.out" "$work/got/$name-expected.out" &&
    [ "$(status_of "$work/got/$name-stdin")" = "$expected_status" ]
  then pass; else fail "example $name from standard input to standard output"; fi
done

# A sweep over the model's range and the modes, compared with the Linux build byte for byte.
sweep=(
  '{"blue_peak_nm": 440, "green_peak_nm": 500, "current_ma": 1}'
  '{"blue_peak_nm": 447.5, "green_peak_nm": 515, "current_ma": 3.7}'
  '{"blue_peak_nm": 452, "green_peak_nm": 525, "current_ma": 120}'
  '{"blue_peak_nm": 465, "green_peak_nm": 535, "current_ma": 350}'
  '{"blue_peak_nm": 470, "green_peak_nm": 540, "current_ma": 500}'
  '{"blue_peak_nm": 455, "green_peak_nm": 528, "mode": {"manual": [0.8, 1.3, 2.1]}}'
  '{"mode": {"manual": [1e-9, 1, 1]}, "current_ma": 0.5}'
  '{"target": {"x": 0.31, "y": 0.33, "tolerance": 0.001}}'
  '{"target": {"x": 0.25, "y": 0.22, "tolerance": 0}, "current_ma": 75}'
  '{"target": {"x": 0.9, "y": 0.05, "tolerance": 0.005}}'
  '{"blue_peak_nm": 600}'
  '{"mode": "fast"}'
  '{"a": 1, "a": 2}'
  '{"overrides": {"red": [1, 2]}}'
)
if [ -x "$linux_exe" ]; then
  for i in "${!sweep[@]}"; do
    run "$work/got/sweep-$i" --json "${sweep[$i]}"
    run_linux "$work/got/sweep-$i-linux" --json "${sweep[$i]}"
    if cmp -s "$work/got/sweep-$i.out" "$work/got/sweep-$i-linux.out" &&
      [ "$(status_of "$work/got/sweep-$i")" = "$(status_of "$work/got/sweep-$i-linux")" ]
    then pass; else fail "sweep request ${sweep[$i]} differs from the Linux build"; fi
  done
else
  echo "no Linux build at $linux_exe: the sweep against it is skipped"
fi

# Standard input carried unchanged: CR LF line ends parse, and a Ctrl-Z (0x1A) is a byte like any
# other (text mode would end the input there and let the trailing garbage pass unseen).
printf '{\r\n  "current_ma": 30\r\n}\r\n' >crlf.json
stdin_file=crlf.json
run "$work/got/crlf" --json
stdin_file=/dev/null
if [ "$(status_of "$work/got/crlf")" = 0 ] && starts_with "$work/got/crlf.out" $'{\n  "api_version"'
then pass; else fail "a request with CR LF line ends on standard input"; fi
printf '{}\x1a{' >ctrl_z.json
stdin_file=ctrl_z.json
run "$work/got/ctrl_z" --json
stdin_file=/dev/null
if [ "$(status_of "$work/got/ctrl_z")" = 1 ] &&
  starts_with "$work/got/ctrl_z.out" '{"api_version":"1.0","error":"输入 JSON 解析失败: '
then pass; else fail "a Ctrl-Z in standard input ended the request early"; fi

# File names outside the ANSI code page, for --input and --output.
cp "$root/examples/default.request.json" "白光 请求.json"
run "$work/got/unicode" --json --input "白光 请求.json" --output "报告 ✓.json"
if [ "$(status_of "$work/got/unicode")" = 0 ] && cmp -s "报告 ✓.json" "$root/examples/default.report.json"
then pass; else fail "UTF-8 file names for --input and --output"; fi

# Replacing an existing output file leaves the new content and no temporary file beside it.
mkdir -p replace
printf 'old content' >replace/out.json
run "$work/got/replace" --json --output replace/out.json '{}'
if [ "$(status_of "$work/got/replace")" = 0 ] &&
  cmp -s replace/out.json "$root/examples/default.report.json" && [ "$(ls -A replace)" = out.json ]
then pass; else fail "replacing an existing output file"; fi

# The NUL device is written directly, as /dev/null is on Linux.
run "$work/got/nul" --json --output NUL '{}'
if [ "$(status_of "$work/got/nul")" = 0 ] && [ ! -s "$work/got/nul.out" ] && [ ! -s "$work/got/nul.err" ]
then pass; else fail "--output NUL (exit $(status_of "$work/got/nul"): $(head -c 200 "$work/got/nul.err"))"; fi

# Error paths of the command line.
run "$work/got/empty" --json
if [ "$(status_of "$work/got/empty")" = 1 ] &&
  starts_with "$work/got/empty.out" '{"api_version":"1.0","error":"输入 JSON 解析失败: ' &&
  [ "$(tail -c 3 "$work/got/empty.out" | od -An -c | tr -d ' ')" = 'e}\n' ]
then pass; else fail "empty standard input"; fi

run "$work/got/missing" --json --input missing.json --output missing-out.json
if [ "$(status_of "$work/got/missing")" = 1 ] &&
  starts_with "$work/got/missing.out" '{"api_version":"1.0","error":"读取输入文件失败: ' &&
  [ ! -e missing-out.json ]
then pass; else fail "--input of a missing file"; fi

run "$work/got/missing-late" --json --output late.json --input missing.json
if [ "$(status_of "$work/got/missing-late")" = 1 ] && [ ! -s "$work/got/missing-late.out" ] &&
  starts_with late.json '{"api_version":"1.0","error":"读取输入文件失败: ' && [ "$(tail -c 1 late.json | od -An -c | tr -d ' ')" != '\n' ]
then pass; else fail "read failure into an --output named before --input"; fi

run "$work/got/nofolder" --json --output no-such-folder/out.json '{}'
if [ "$(status_of "$work/got/nofolder")" = 1 ] && [ ! -s "$work/got/nofolder.out" ] &&
  starts_with "$work/got/nofolder.err" "写入输出文件失败: " &&
  [ "$(tail -c 1 "$work/got/nofolder.err" | od -An -c | tr -d ' ')" = '\n' ]
then pass; else fail "--output into a missing folder"; fi

# The window: opens with its title under a virtual X server, computes the default design and
# draws it (a screenshot with many colours), and closes with status 0 when asked to as a window
# manager would.
close_tool=$root/build/lumora/app_wm_delete
if [ -x "$close_tool" ]; then
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(head -n1 "$work/display")"
  # The wine server started without a display; a new one (with the X driver) must serve the window.
  "$(dirname "$wine")/wineserver" -k 2>/dev/null || wineserver -k 2>/dev/null || true
  (cd "$work/cases" && timeout 180 "$wine" "$exe" >"$work/got/window.out" 2>"$work/got/window.err") &
  window_pid=$!
  window=
  for _ in $(seq 600); do
    window=$(xdotool search --name '^Lumora 白光合成总控$' 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && break
    sleep 0.1
  done
  if [ -n "$window" ]; then
    pass
    sleep 8  # the first computation, debounced, on software GL
    mkdir -p "$root/build-windows/screenshots"
    shot=$root/build-windows/screenshots/window-windows.png
    import -window root -crop 1280x840+0+0 "$shot" 2>/dev/null || true
    colours=$(identify -format %k "$shot" 2>/dev/null || echo 0)
    if [ "${colours:-0}" -ge 200 ]; then pass; else fail "window screenshot has $colours colours"; fi
    "$close_tool" "$window"
    status=0
    wait "$window_pid" || status=$?
    if [ "$status" = 0 ]; then pass; else fail "the window exited with status $status"; fi
  else
    fail "no window titled 'Lumora 白光合成总控' ($(head -c 300 "$work/got/window.err"))"
    kill "$window_pid" 2>/dev/null || true
  fi
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  unset DISPLAY
else
  fail "no $close_tool: build the Linux tree first"
fi

# lumora-batch.exe on a small table against the Linux lumora-batch: the same CSV report, numbers
# within 1e-9 of each other relatively (MinGW's exp and pow may round the last bit otherwise).
linux_batch=$(dirname "$linux_exe")/lumora-batch
printf 'wavelength_nm,CF_G,LED 450,白光 white\n380,0.02,0,0.1\n450,0.1,1,1\n530,0.9,0.01,0.8\n630,0.05,0,0.9\n780,0.02,0,0.05\n' \
  >batch.csv
batch_status=0
(cd "$work/cases" && timeout 120 "$wine" "$batch_exe" batch.csv --illuminant backlight \
  --output batch-windows.csv --output batch-windows.xlsx) >"$work/got/batch.out" 2>&1 || batch_status=$?
if [ "$batch_status" = 0 ] && [ -s batch-windows.xlsx ]; then pass; else
  fail "lumora-batch.exe (exit $batch_status: $(head -c 300 "$work/got/batch.out"))"; fi
if [ -x "$linux_batch" ]; then
  "$linux_batch" batch.csv --illuminant backlight --output batch-linux.csv
  if python3 - batch-windows.csv batch-linux.csv <<'PY'
import csv, math, sys
def rows(path):
    with open(path, newline="", encoding="utf-8") as f:
        return list(csv.reader(f))
got, want = rows(sys.argv[1]), rows(sys.argv[2])
def same(a, b):
    if a == b:
        return True
    try:
        return math.isclose(float(a), float(b), rel_tol=1e-9)
    except ValueError:
        return False
sys.exit(0 if len(got) == len(want) and all(
    len(g) == len(w) and all(map(same, g, w)) for g, w in zip(got, want)) else 1)
PY
  then pass; else fail "lumora-batch.exe's CSV report differs from the Linux one"; fi
else
  fail "no Linux lumora-batch at $linux_batch: build the Linux tree first"
fi

# The uninstaller, silently: it runs from a copy in the temporary folder, so wait for every wine
# process to end. Nothing of the installation stays: no folder, no Start-menu entry, no uninstall
# key in the registry.
if [ -f "$installed/Uninstall.exe" ]; then
  timeout 120 "$wine" "$installed/Uninstall.exe" /S >"$work/got/uninstall.out" 2>&1 || true
  timeout 120 "$(dirname "$wine")/wineserver" -w 2>/dev/null || timeout 120 wineserver -w || true
  if [ ! -e "$installed" ] && [ ! -e "$start_menu" ] &&
    ! grep -qi 'CurrentVersion\\\\Uninstall\\\\Lumora\]' "$WINEPREFIX/system.reg"
  then pass; else
    fail "uninstalling left: $(find "$installed" "$start_menu" 2>/dev/null | head -5 | tr '\n' ' ')"
  fi
else
  fail "no uninstaller at $installed/Uninstall.exe"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
