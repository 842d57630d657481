#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks optimised and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DNUVIK_BUILD_BENCH=ON
cmake --build build-bench -j "$(nproc)" --target nuvik_bench nuvik_bench_window Nuvik \
  nuvik_startup_probe nuvik_bare_window nuvik_write_fixture
build-bench/bench/nuvik_bench "$@"
build-bench/bench/window/nuvik_bench_window "$@"
# The shipped program's start-up and memory under Xvfb, beside a bare Qt window.
bench/window/startup.sh build-bench
