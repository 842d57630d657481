#!/usr/bin/env bash
# Drags the probe window by its background under a real X server: first with
# no window manager (the layer moves the window itself), then under openbox
# (the window manager's move). A left-button drag moves the window by the
# pointer's travel; a right or middle one leaves it where it is.
# Usage: drag_e2e.sh PROBE [SCREENSHOT.png]
set -euo pipefail
probe=$1
screenshot=${2:-}
source "$(dirname "$0")/e2e_common.sh"
start_xvfb

probe_pid=
window=

start_probe() {
  : >"$work/probe.out"
  "$probe" >"$work/probe.out" 2>"$work/probe.log" &
  probe_pid=$!
  pids+=("$probe_pid")
  wait_for 20 grep -q ready "$work/probe.out" || fail "probe did not start"
  window=$(x xdotool search --sync --onlyvisible --name '^NuvikDragProbe$' | head -n 1)
  [ -n "$window" ] || fail "probe window not found"
}

stop_probe() {
  kill "$probe_pid" 2>/dev/null || true
  timeout 5 tail --pid="$probe_pid" -f /dev/null || kill -9 "$probe_pid" 2>/dev/null || true
}

position() {
  local X Y WINDOW WIDTH HEIGHT SCREEN
  eval "$(x xdotool getwindowgeometry --shell "$window")"
  echo "$X $Y"
}

at_position() {
  [ "$(position)" = "$1" ]
}

# drag BUTTON DX DY [KEY]: presses BUTTON on the black field of the
# background (with KEY held, if given), moves the pointer by DX, DY in steps
# and releases it.
drag() {
  local button=$1 dx=$2 dy=$3 key=${4:-}
  local px py
  read -r px py <<<"$(position)"
  local sx=$((px + 400)) sy=$((py + 200))
  x xdotool mousemove "$sx" "$sy"
  sleep 0.2
  [ -z "$key" ] || x xdotool keydown "$key"
  x xdotool mousedown "$button"
  sleep 0.2
  for step in 1 2 3 4 5 6 7 8 9 10; do
    x xdotool mousemove $((sx + dx * step / 10)) $((sy + dy * step / 10))
    sleep 0.05
  done
  sleep 0.2
  x xdotool mouseup "$button"
  [ -z "$key" ] || x xdotool keyup "$key"
}

# check NAME BUTTON DX DY MOVES [KEY]
check() {
  local name=$1 button=$2 dx=$3 dy=$4 moves=$5 key=${6:-}
  local px py
  read -r px py <<<"$(position)"
  drag "$button" "$dx" "$dy" "$key"
  if [ "$moves" = yes ]; then
    local expected="$((px + dx)) $((py + dy))"
    wait_for 5 at_position "$expected" || fail "$name: at $(position), expected $expected"
  else
    sleep 0.5
    at_position "$px $py" || fail "$name: moved from $px $py to $(position)"
  fi
  echo "ok: $name"
}

run_cases() {
  local manager=$1
  check "$manager, left button" 1 120 70 yes
  check "$manager, left button back" 1 -90 -40 yes
  check "$manager, left button with Shift held" 1 30 -20 yes shift
  check "$manager, left button with Ctrl held" 1 -25 15 yes ctrl
  check "$manager, right button" 3 100 60 no
  check "$manager, middle button" 2 100 60 no
}

start_probe
if [ -n "$screenshot" ]; then
  x xwd -root -silent | x convert xwd:- "$screenshot"
fi
run_cases "no window manager"
stop_probe

openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
wait_for 15 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' \
  || fail "openbox did not start"
start_probe
run_cases "openbox"
stop_probe
echo "all drags passed"
