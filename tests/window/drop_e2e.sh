#!/usr/bin/env bash
# Drags files onto the main window under a real X server. First through Qt's
# own routing, from a source window in the window's process: the window, its
# panels and "LIST" take the drop as a copy although the source proposes a
# move; "EXIT" and "DEL" refuse it and the window beneath them does not take
# it either; a drag that offers no copy is refused. Then from a source in
# another process that speaks XDND itself, whose status and finished answers
# are checked: a copy wherever copy is offered, a refusal where it is not,
# and nothing recorded for a refused drop.
# Usage: drop_e2e.sh PROBE SOURCE
set -euo pipefail
probe=$1
source_tool=$2
source "$(dirname "$0")/e2e_common.sh"
start_xvfb
export SDL_AUDIODRIVER=dummy

for name in one two three four five six seven eight nine ten eleven; do
  printf '%s' "$name" >"$work/$name.txt"
done

start_drag_source "$probe" "$work/probe.out"
form=$(x xdotool search --sync --onlyvisible --name '^Nuvik [0-9]' | head -n 1)
[ -n "$form" ] || fail "main window not found"
profile() { cat "$work"/nuvik-drop-*/Nuvik.ini 2>/dev/null || true; }
recorded() { profile | grep -qF "[$1]"; }

results=1
has_lines() { [ "$(wc -l <"$work/probe.out")" -ge "$1" ]; }
# drop NAME ACTIONS PROPOSED FILE X Y EXPECTED: drags FILE from the source in
# the window's process to X, Y on the main window, offering ACTIONS with
# PROPOSED proposed, and expects the line "ACTION SHOWN-NAME".
drop() {
  local name=$1 actions=$2 proposed=$3 file=$4 tx=$5 ty=$6 expected=$7
  echo "$actions $proposed $work/$file" >&4
  drag_from_source "$tx" "$ty"
  results=$((results + 1))
  wait_for 10 has_lines "$results" || fail "$name: the drag did not end"
  local got
  got=$(sed -n "${results}p" "$work/probe.out")
  [ "$got" = "$expected" ] || fail "$name: got '$got', expected '$expected'"
  echo "ok: $name"
}

# Client coordinates equal screen coordinates: the window opens at 0, 0.
drop "EXIT caption refuses" copy,move move one.txt 40 360 "ignore "
drop "bare background takes a copy" copy,move move one.txt 50 200 "copy one.txt"
drop "DEL caption refuses" copy,move move two.txt 40 104 "ignore one.txt"
drop "memo takes a copy" copy,move move two.txt 250 185 "copy two.txt"
drop "detail label takes a copy" copy,move move three.txt 300 75 "copy three.txt"
drop "LIST caption takes a copy" copy,move move four.txt 40 72 "copy four.txt"
drop "EXIT box refuses" copy,move move five.txt 12 358 "ignore four.txt"
drop "a move alone is refused on the memo" move move six.txt 250 185 "ignore four.txt"
drop "a move alone is refused on the background" move move six.txt 50 200 "ignore four.txt"
recorded six.txt && fail "a drop offered as a move alone was recorded"

# xdnd NAME ACTIONS PROPOSED FILE X Y STATUS FINISHED: the other process's
# drag and the two answers it expects.
xdnd() {
  local name=$1 actions=$2 proposed=$3 file=$4 tx=$5 ty=$6 status=$7 finished=$8
  local got
  got=$(x "$source_tool" "$form" "$tx" "$ty" "$actions" "$proposed" "file://$work/$file" 2>>"$work/source.log") \
    || fail "$name: the drag did not end ($got)"
  [ "$got" = "status $status"$'\n'"finished $finished" ] \
    || fail "$name: got '${got//$'\n'/ / }', expected 'status $status / finished $finished'"
  echo "ok: $name"
}

xdnd "XDND: a move alone is refused on the background" move move seven.txt 50 200 "0 none" "0 none"
xdnd "XDND: a move alone is refused on the memo" move move seven.txt 250 185 "0 none" "0 none"
xdnd "XDND: a move alone is refused on a detail label" move move seven.txt 300 75 "0 none" "0 none"
xdnd "XDND: move or link is refused on LIST" move,link link seven.txt 40 72 "0 none" "0 none"
recorded seven.txt && fail "a drop offered without a copy was recorded"
xdnd "XDND: copy or move with move proposed is a copy" copy,move move eight.txt 50 200 "1 copy" "1 copy"
recorded eight.txt || fail "a copied drop was not recorded"
xdnd "XDND: copy alone is a copy on the memo" copy copy nine.txt 250 185 "1 copy" "1 copy"
xdnd "XDND: copy offered, link proposed, is a copy" copy,link link ten.txt 300 75 "1 copy" "1 copy"
recorded ten.txt || fail "a copied drop was not recorded"
xdnd "XDND: EXIT refuses a copy" copy copy eleven.txt 40 360 "0 none" "0 none"
recorded eleven.txt && fail "a drop on EXIT was recorded"
echo "all drops passed"
