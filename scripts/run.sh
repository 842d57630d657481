#!/usr/bin/env bash
# Installs what is missing, builds the program optimised and runs it. The
# profile (Nuvik.ini) and the list file (Nuvik.dat) live beside the
# executable, in build-run/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DNUVIK_BUILD_BENCH=OFF
cmake --build build-run -j "$(nproc)" --target Nuvik
exec build-run/Nuvik
