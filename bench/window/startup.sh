#!/usr/bin/env bash
# Start-up and memory of the real program under Xvfb (no window manager), on
# the 10,000-record profile and 10,000-name list file, beside a bare Qt window
# that paints the same background and one caption, in the same run.
# Both are timed the same way, from outside: nuvik_startup_probe starts the
# program and waits for a mapped top-level window whose pixel (120, 150)
# shows the background's lilac, read back from the X server.
# usage: startup.sh BUILD_DIR [RUNS]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$1
runs=${2:-7}
tools=$build/bench/window
source tests/window/e2e_common.sh
start_xvfb

app=$work/app
mkdir -p "$app"
cp "$build/Nuvik" "$app/Nuvik"

# A first run each time: the profile and the list file as the fixture writes
# them. With "placed", the profile also holds a place stored by an earlier
# run (one pixel right of and below the origin), as on every later start.
fresh_files() {
  rm -f "$app"/Nuvik.* "$app"/.Nuvik.*
  "$tools/nuvik_write_fixture" "$app/Nuvik"
  if [ "${1:-}" = placed ]; then
    printf '[Locate]\r\nx=15\r\ny=15\r\n' >>"$app/Nuvik.ini"
  fi
}

# Starts the program given, waits for its first frame, prints "<ms> <pid>".
first_frame() {
  local out
  out=$("$tools/nuvik_startup_probe" 120 150 ce9cce "$@" 2>>"$work/programs.log") \
    || fail "no first frame from $1"
  local ms=${out%% *}
  echo "${ms#first_frame_ms=} ${out##*pid=}"
}

stop() {
  kill "$1" 2>/dev/null || true
  timeout 5 tail --pid="$1" -f /dev/null || kill -9 "$1" 2>/dev/null || true
}

peak_mb() {
  awk '/^VmHWM:/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"
}

median() {
  tr ' ' '\n' | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

real=()
bare=()
for _ in $(seq "$runs"); do
  fresh_files
  read -r ms pid < <(first_frame "$app/Nuvik")
  real+=("$ms")
  stop "$pid"
  read -r ms pid < <(first_frame "$tools/nuvik_bare_window")
  bare+=("$ms")
  stop "$pid"
done
real_ms=$(echo "${real[*]}" | median)
bare_ms=$(echo "${bare[*]}" | median)
echo "start-up to the first painted frame, median of $runs (ms): Nuvik $real_ms (${real[*]}), bare Qt window $bare_ms (${bare[*]})"
awk -v r="$real_ms" -v b="$bare_ms" 'BEGIN { printf "start-up ratio: %.2f x the bare window (target <= 1.2)\n", r / b }'

# Peak resident memory: the bare window after its first frame; the program
# after its first frame and after a click on "LIST" has filled the list, on a
# first run (which stores the place right after the first frame) and on a
# start with a stored place.
read -r _ pid < <(first_frame "$tools/nuvik_bare_window")
sleep 1
bare_peak=$(peak_mb "$pid")
stop "$pid"

# The list shows its names in the accent colour once it is filled.
listed() {
  xwd -id "$1" | convert xwd:- -crop 401x244+200+64 -format %c histogram:info:- | grep -qi 'FF9C00'
}

for start in first-run placed; do
  fresh_files "$start"
  read -r _ pid < <(first_frame "$app/Nuvik")
  sleep 1
  before_peak=$(peak_mb "$pid")
  wid=$(xwininfo -root -children | awk '/"Nuvik 1.00"/ { print $1 }')
  [ -n "$wid" ] || fail "no window of Nuvik"
  x xdotool mousemove 56 70 click 1
  wait_for 10 listed "$wid" || fail "the list was not filled"
  sleep 1
  after_peak=$(peak_mb "$pid")
  stop "$pid"
  echo "peak resident memory, $start (MB): Nuvik after LIST of 10,000 names $after_peak (before LIST $before_peak), bare Qt window $bare_peak (target <= 40)"
done
