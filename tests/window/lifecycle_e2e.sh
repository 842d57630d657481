#!/usr/bin/env bash
# The real program runs EXIT's shut-down (the place, then the list file)
# however its run ends: SIGTERM, SIGHUP and SIGINT on the offscreen platform
# and under a real X server, after a name was added by a drop from another
# process, and the loss of the X server, where the place last seen is written.
# The in-process session ends of LIFECYCLE_TEST (signals, the session
# manager's request) run under the X server too.
# Usage: lifecycle_e2e.sh NUVIK DROP_SOURCE LIFECYCLE_TEST
set -euo pipefail
nuvik=$1
source_probe=$2
lifecycle_test=$3
source "$(dirname "$0")/e2e_common.sh"
export SDL_AUDIODRIVER=dummy
# A sanitizer build checks for leaks when the program ends by itself.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/xcb_lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
crlf() { printf '%s\r\n' "$@"; }

# A folder of its own per run, holding a copy of the program: the profile
# and the list file lie beside the executable.
new_app() {
  app="$work/$1"
  mkdir -p "$app"
  cp "$nuvik" "$app/Nuvik"
}

# Starts the program in $app with the three signals at their defaults (a
# background job of a script is started with SIGINT ignored).
start_app() {
  env --default-signal=INT,HUP,TERM "$app/Nuvik" >"$app.log" 2>&1 &
  app_pid=$!
  pids+=("$app_pid")
}

# Waits for the program to end and checks its exit status.
expect_exit() {
  local want=$1 got=0
  timeout 20 tail --pid="$app_pid" -f /dev/null || fail "$case: still running"
  wait "$app_pid" || got=$?
  [ "$got" = "$want" ] || fail "$case: exit status $got, expected $want"
}

# expect_file FILE LINE...: FILE holds exactly these lines, each ended by CR LF.
expect_file() {
  local file=$1
  shift
  cmp -s "$file" <(crlf "$@") || fail "$case: $(basename "$file") holds '$(cat -A "$file")'"
}

has_place() { grep -q "x=$1"$'\r' "$app/Nuvik.ini" && grep -q "y=$2"$'\r' "$app/Nuvik.ini"; }

# Offscreen: no drop reaches the window, so the shut-down's writes are told
# apart from the start-up's by what they change. The start-up of a first run
# writes the place, which shows it is running; that profile is then removed,
# and only the shut-down writes it again. The list file's unquoted lines come
# back quoted only from a save.
for sig in TERM HUP INT; do
  case="offscreen SIG$sig"
  new_app "offscreen-$sig"
  crlf b.txt a.txt >"$app/Nuvik.dat"
  QT_QPA_PLATFORM=offscreen start_app
  wait_for 20 test -s "$app/Nuvik.ini" || fail "$case: no start-up"
  rm "$app/Nuvik.ini"
  kill -"$sig" "$app_pid"
  expect_exit 0
  expect_file "$app/Nuvik.ini" '[Locate]' 'x=0' 'y=0'
  expect_file "$app/Nuvik.dat" '"b.txt"' '"a.txt"'
  echo "ok: $case"
done

# A signal the program was started with ignored stays ignored (nohup).
case="offscreen SIGHUP ignored"
new_app "offscreen-nohup"
(trap '' HUP; QT_QPA_PLATFORM=offscreen exec "$app/Nuvik" >"$app.log" 2>&1) &
app_pid=$!
pids+=("$app_pid")
wait_for 20 test -s "$app/Nuvik.ini" || fail "$case: no start-up"
kill -HUP "$app_pid"
sleep 0.5
kill -0 "$app_pid" 2>/dev/null || fail "$case: ended by an ignored SIGHUP"
kill -TERM "$app_pid"
expect_exit 0
echo "ok: $case"

# A folder the program may not write: it runs and ends as ever, and says once
# on standard error that the profile cannot be written. Root writes anyway,
# so the program then runs as the ordinary user "nobody".
case="offscreen read-only folder"
new_app "offscreen-readonly"
chmod 755 "$work" "$app"
chmod 555 "$app"
as_user=()
[ "$(id -u)" -ne 0 ] || as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR= "${as_user[@]}" env --default-signal=TERM \
  "$app/Nuvik" >"$app.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")
wait_for 20 grep -q 'cannot write' "$app.log" || fail "$case: nothing said"
kill -TERM "$app_pid"
expect_exit 0
[ "$(grep -c 'cannot write' "$app.log")" = 1 ] || fail "$case: said more than once"
grep -qx "Nuvik: cannot write the profile $app/Nuvik.ini: records, memos and the window's place are not kept" \
  "$app.log" || fail "$case: unexpected message"
[ ! -e "$app/Nuvik.ini" ] || fail "$case: a profile was written"
chmod 755 "$app"
echo "ok: $case"

start_xvfb
xvfb_pid=${pids[-1]}
case="in-process session ends under X"
TMPDIR="$work" "$lifecycle_test" endRunsShutDownOnce saveRequestWritesAndKeepsRunning >"$work/lifecycle-test.log" 2>&1 \
  || fail "$case: $(grep -m 3 FAIL "$work/lifecycle-test.log")"
echo "ok: $case"

mkdir -p "$work/files"
for name in one two three four; do
  printf '%s' "$name" >"$work/files/$name.txt"
done
start_drag_source "$source_probe" "$work/source.out"
drags=1
has_lines() { [ "$(wc -l <"$work/source.out")" -ge "$1" ]; }

# Drags FILE from the source onto the window's background (the window
# stands at 0, 0) and waits for its record.
drop() {
  local file=$1
  echo "copy,move move $work/files/$file" >&4
  drag_from_source 50 200
  drags=$((drags + 1))
  wait_for 10 has_lines "$drags" || fail "$case: the drag of $file did not end"
  [ "$(sed -n "${drags}p" "$work/source.out")" = copy ] || fail "$case: $file was not taken"
  wait_for 10 grep -q "^\[$file\]" "$app/Nuvik.ini" || fail "$case: no record of $file"
}

# Starts the program under X, waits for its window and moves it to X, Y.
start_x_app() {
  start_app
  wid=$(x xdotool search --sync --onlyvisible --name '^Nuvik 1\.00$' | head -n 1) \
    || fail "$case: no window"
}
move_window() {
  x xdotool windowmove "$wid" "$1" "$2"
  wait_for 10 sh -c "xdotool getwindowgeometry $wid | grep -q 'Position: $1,$2 '" \
    || fail "$case: the window did not move"
  # Qt learns the new place from the server's notification, a moment later.
  sleep 0.5
}

# Under X: each signal after a drop added a name and the window was moved.
place=0
for sig in TERM HUP INT; do
  case="X SIG$sig"
  new_app "x-$sig"
  crlf '[kept.txt]' 'Name=kept.txt' >"$app/Nuvik.ini"
  crlf '"kept.txt"' >"$app/Nuvik.dat"
  start_x_app
  drop one.txt
  place=$((place + 1))
  move_window $((100 * place)) $((40 * place))
  kill -"$sig" "$app_pid"
  expect_exit 0
  has_place $((1500 * place)) $((600 * place)) || fail "$case: place not written: $(cat -A "$app/Nuvik.ini")"
  expect_file "$app/Nuvik.dat" '"kept.txt"' '"one.txt"'
  echo "ok: $case"
done

# SIGKILL runs no shut-down: the list file is kept current by the drop and by
# "DEL" themselves.
list_is() { cmp -s "$app/Nuvik.dat" <(crlf "$@"); }
case="SIGKILL after a drop"
new_app "x-kill"
start_x_app
drop three.txt
kill -KILL "$app_pid"
expect_exit 137
expect_file "$app/Nuvik.dat" '"three.txt"'
echo "ok: $case"

case="SIGKILL after DEL"
start_x_app
drop four.txt
wait_for 10 list_is '"three.txt"' '"four.txt"' || fail "$case: the drop's name was not saved"
# "DEL" removes the record shown, four.txt.
x xdotool mousemove 40 104 click 1
wait_for 10 list_is '"three.txt"' || fail "$case: the list file still holds four.txt"
kill -KILL "$app_pid"
expect_exit 137
expect_file "$app/Nuvik.dat" '"three.txt"'
! grep -q '^\[four.txt\]' "$app/Nuvik.ini" || fail "$case: the record of four.txt is left"
echo "ok: $case"

case="restart after SIGKILL"
start_x_app
kill -TERM "$app_pid"
expect_exit 0
expect_file "$app/Nuvik.dat" '"three.txt"'
echo "ok: $case"

# The X server goes away: Qt ends the program from its event loop, and the
# place last seen and the list file are written on the way out.
case="X server lost"
new_app "x-lost"
# Qt's exit() leaves what Qt holds allocated: no leak check in a sanitizer build.
ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" start_x_app
drop two.txt
move_window 250 130
kill "$xvfb_pid"
expect_exit 1
has_place 3750 1950 || fail "$case: place not written: $(cat -A "$app/Nuvik.ini")"
expect_file "$app/Nuvik.dat" '"two.txt"'
echo "ok: $case"
echo "all session ends passed"
