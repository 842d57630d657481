# Sourced by the end-to-end scripts: a work folder, processes stopped and the
# folder removed on exit, failure with the logs, waiting, and an Xvfb display.
work=$(mktemp -d)
pids=()

cleanup() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${pids[@]}"; do
    timeout 5 tail --pid="$pid" -f /dev/null 2>/dev/null || kill -9 "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  for log in "$work"/*.log; do
    echo "--- $log" >&2
    tail -n 20 "$log" >&2 || true
  done
  exit 1
}

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local seconds=$1
  shift
  local tries=$((seconds * 10))
  while ! "$@" >/dev/null 2>&1; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}

x() { timeout 10 "$@"; }

# Starts Xvfb on a free display (it writes the number to descriptor 3) and
# points DISPLAY and Qt at it.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  pids+=($!)
  wait_for 15 test -s "$work/display" || fail "Xvfb did not start"
  export DISPLAY=":$(head -n 1 "$work/display")"
  export QT_QPA_PLATFORM=xcb
  wait_for 15 xdpyinfo || fail "display $DISPLAY does not answer"
}

# Starts a drag source, PROBE, writing to OUT: its window "NuvikDropSource"
# lies at 700, 100, 200 x 200; a press there drags the file whose path was
# written to descriptor 4, and it prints "ready" once shown and a line per
# drag.
start_drag_source() {
  local probe=$1 out=$2
  mkfifo "$work/in"
  TMPDIR="$work" "$probe" <"$work/in" >"$out" 2>"$work/probe.log" &
  pids+=($!)
  exec 4>"$work/in"
  wait_for 20 grep -q ready "$out" || fail "probe did not start"
  x xdotool search --sync --onlyvisible --name '^NuvikDropSource$' >/dev/null || fail "no drag source"
}

# Drags from the source to X, Y on the screen in ten steps and releases.
drag_from_source() {
  local tx=$1 ty=$2
  x xdotool mousemove 800 200
  sleep 0.2
  x xdotool mousedown 1
  sleep 0.3
  for step in 1 2 3 4 5 6 7 8 9 10; do
    x xdotool mousemove $((800 + (tx - 800) * step / 10)) $((200 + (ty - 200) * step / 10))
    sleep 0.05
  done
  sleep 0.3
  x xdotool mouseup 1
}
