#!/usr/bin/env bash
# Starts the program as on a Wayland desktop whose compositor runs no
# XWayland (DISPLAY unset), here with no compositor at all: it must try the
# native Wayland platform, never X11, and end on its own, however it ends.
# Usage: wayland_e2e.sh PROGRAM
set -euo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 700 "$work"

status=0
env -u DISPLAY -u QT_QPA_PLATFORM WAYLAND_DISPLAY=nuvik-no-compositor XDG_SESSION_TYPE=wayland \
  XDG_RUNTIME_DIR="$work" SDL_AUDIODRIVER=dummy timeout 20 "$program" >"$work/out" 2>"$work/err" || status=$?
cat "$work/err"
[ "$status" -ne 124 ] || { echo "FAIL: the program did not end"; exit 1; }
[ "$status" -ne 0 ] || { echo "FAIL: the program ran without a display"; exit 1; }
if grep -q 'platform plugin "xcb"' "$work/err"; then
  echo "FAIL: the program asked for the X11 platform"
  exit 1
fi
# The Wayland platform itself looked for the compositor.
grep -q 'wl_display' "$work/err" || { echo "FAIL: the native Wayland platform was not tried"; exit 1; }
echo "ok: no XWayland: the native Wayland platform is chosen (exit status $status)"
