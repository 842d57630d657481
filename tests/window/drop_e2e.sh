#!/usr/bin/env bash
# Drags a file from a source window onto the main window under a real X
# server, through Qt's own drop routing: the window, its panels and "LIST"
# take the drop as a copy although the source proposes a move; "EXIT" and
# "DEL" refuse it and the window beneath them does not take it either.
# Usage: drop_e2e.sh PROBE
set -euo pipefail
probe=$1
source "$(dirname "$0")/e2e_common.sh"
start_xvfb
export SDL_AUDIODRIVER=dummy

for name in one two three four five six; do
  printf '%s' "$name" >"$work/$name.txt"
done

start_drag_source "$probe" "$work/probe.out"

results=1
has_lines() { [ "$(wc -l <"$work/probe.out")" -ge "$1" ]; }
# drop NAME FILE X Y EXPECTED: drags FILE from the source to X, Y on the
# main window and expects the line "ACTION SHOWN-NAME".
drop() {
  local name=$1 file=$2 tx=$3 ty=$4 expected=$5
  echo "$work/$file" >&4
  drag_from_source "$tx" "$ty"
  results=$((results + 1))
  wait_for 10 has_lines "$results" || fail "$name: the drag did not end"
  local got
  got=$(sed -n "${results}p" "$work/probe.out")
  [ "$got" = "$expected" ] || fail "$name: got '$got', expected '$expected'"
  echo "ok: $name"
}

# Client coordinates equal screen coordinates: the window opens at 0, 0.
drop "EXIT caption refuses" one.txt 40 360 "ignore "
drop "bare background takes a copy" one.txt 50 200 "copy one.txt"
drop "DEL caption refuses" two.txt 40 104 "ignore one.txt"
drop "memo takes a copy" two.txt 250 185 "copy two.txt"
drop "detail label takes a copy" three.txt 300 75 "copy three.txt"
drop "LIST caption takes a copy" four.txt 40 72 "copy four.txt"
drop "EXIT box refuses" five.txt 12 358 "ignore four.txt"
echo "all drops passed"
