#!/usr/bin/env bash
# Runs a command against a fresh Xvfb display of 1280 x 800 pixels, with Qt
# pointed at it, and ends the server afterwards.
# Usage: on_xvfb.sh COMMAND [ARGUMENT...]
set -euo pipefail
source "$(dirname "$0")/e2e_common.sh"
start_xvfb
"$@"
