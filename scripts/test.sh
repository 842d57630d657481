#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors, runs
# every test, then the core tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, then each fuzz target for a short bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs=$(nproc)
fuzz_seconds=${NUVIK_FUZZ_SECONDS:-20}

echo "== build and test"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUVIK_BUILD_BENCH=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== sanitizers"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNUVIK_SANITIZE=ON \
  -DNUVIK_BUILD_BENCH=OFF
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "== fuzz (${fuzz_seconds}s per target)"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DNUVIK_BUILD_FUZZ=ON -DBUILD_TESTING=OFF -DNUVIK_BUILD_BENCH=OFF
cmake --build build-fuzz -j "$jobs"
shopt -s nullglob
for src in fuzz/fuzz_*.cpp; do
  stem=$(basename "$src" .cpp)
  [ -x "build-fuzz/fuzz/$stem" ] || continue
  work=$(mktemp -d)
  [ -d "fuzz/corpus/$stem" ] && cp -r "fuzz/corpus/$stem/." "$work/"
  echo "-- $stem"
  "build-fuzz/fuzz/$stem" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 "$work" \
    > "build-fuzz/$stem.log" 2>&1 || { tail -n 40 "build-fuzz/$stem.log"; exit 1; }
  tail -n 1 "build-fuzz/$stem.log"
  rm -rf "$work"
done
echo "all tests passed"
